// Runs a game folder through the real session on the headless kit, without
// frame pacing and with its output lines dropped: what benchmarks time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/headless/headless_kit.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/game_folder.h"

namespace lantern::testing {

// Plays `frames` frames of the game in `files`; `opening(rt)` runs where the
// title would choose between a new game (true) and a loaded one. Returns
// RunGame's status.
template <typename Opening>
int RunHeadlessSession(FileLayer files, int64_t frames, Opening opening) {
  HeadlessKit kit;
  kit.SetLineSink([](std::string_view) {});
  Runtime rt;
  rt.kit = kit.Interfaces();
  rt.files = std::move(files);
  RuntimeReporter reporter(rt.kit);
  rt.reporter = &reporter;
  Scene scene;
  SessionOptions options;
  options.frameLimit = frames;
  options.pacing = false;
  return RunGame(rt, scene, options, [&] { return opening(rt); });
}

}  // namespace lantern::testing
