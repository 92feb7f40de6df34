// What the fuzz targets that play a whole game share: a reporter that keeps
// quiet, a place for game folders that costs little to write, and a headless
// run of the game in a folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz_limits.h"
#include "platform/headless/headless_kit.h"
#include "platform/reporter.h"
#include "runtime/runtime.h"
#include "shell/game_session.h"
#include "shell/scene.h"

namespace lantern::fuzzing {

class QuietReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

// Inputs write files and the game writes Game.ini with a sync three times a
// run: in memory (where the system offers a memory file system) that costs
// little, on a disk it was most of an input's time.
inline std::filesystem::path GameFolderParent() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Plays the game in `root` headless for `frames` frames, drawing only the
// last one: the runs check for faults, not pictures.
inline void PlayHeadless(const std::filesystem::path& root, int64_t frames) {
  QuietReporter reporter;
  HeadlessKit kit;
  kit.SetLineSink([](std::string_view) {});
  Runtime rt;
  LowerTurnCosts(rt);
  rt.kit = kit.Interfaces();
  rt.files = FileLayer(root);
  rt.reporter = &reporter;
  Scene scene;
  SessionOptions options;
  options.frameLimit = frames;
  options.pacing = false;
  options.drawOnlyLastFrame = true;
  RunGame(rt, scene, options, [] { return true; });
}

}  // namespace lantern::fuzzing
