// Runs a game folder through the real session on the headless kit: what
// session tests drive and benchmarks time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/headless_kit.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/game_folder.h"

namespace lantern::testing {

// The real session on the headless kit, fed by an input script, with its
// output lines dropped. Set `rt.files` before running.
struct HeadlessSession {
  explicit HeadlessSession(const std::string& input = {}) {
    std::string error;
    if (!kit.LoadInputScriptText(input, error)) {  // a broken fixture, not a test result
      std::fprintf(stderr, "input script: %s\n", error.c_str());
      std::abort();
    }
    kit.SetLineSink([](std::string_view) {});
    rt.kit = kit.Interfaces();
    rt.reporter = &reporter;
  }
  // Plays `frames` frames from a new game; returns RunGame's status.
  int Run(int64_t frames, bool pacing = true) {
    SessionOptions options;
    options.frameLimit = frames;
    options.pacing = pacing;
    return RunGame(rt, scene, options, [] { return true; });
  }
  HeadlessKit kit;
  Runtime rt;
  RuntimeReporter reporter{rt.kit};
  Scene scene;
};

// Plays `frames` frames of the game in `files` without frame pacing;
// `opening(rt)` runs where the title would choose between a new game (true)
// and a loaded one. Returns RunGame's status.
template <typename Opening>
int RunHeadlessSession(FileLayer files, int64_t frames, Opening opening) {
  HeadlessSession s;
  s.rt.files = std::move(files);
  SessionOptions options;
  options.frameLimit = frames;
  options.pacing = false;
  return RunGame(s.rt, s.scene, options, [&] { return opening(s.rt); });
}

}  // namespace lantern::testing
