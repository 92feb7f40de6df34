// The program's outermost control: start-up, game cycles and shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace lantern {

struct Runtime;
struct Scene;

struct SessionOptions {
  std::optional<int64_t> frameLimit;  // end after this many logic frames
  bool pacing = true;                 // false: run frames without waiting
  // Draws only the frame the limit ends on, for runs that look at the game's
  // state, not its pictures (the end-to-end fuzz target): drawing is most of
  // a headless frame's time.
  bool drawOnlyLastFrame = false;
};

// Runs the game in `rt` (its kit, reporter and file layer already set, the
// working directory at the game folder) from start-up to shutdown and
// returns the process exit status: 0 after a normal end or a missing
// Game.dat, -1 when the kit cannot start, 1 after a damaged data file.
// `initKit` opens the window and devices; false when that fails.
int RunGame(Runtime& rt, Scene& scene, const SessionOptions& options, const std::function<bool()>& initKit);

// The start of a game cycle: every cycle-scoped record replaced by a fresh
// default and the game data read again (from the second cycle on). Returns
// a fatal exit status when a data file ends the program.
std::optional<int> BeginGameCycle(Runtime& rt, bool firstCycle);

// Reads the databases and common events (start-up and every later cycle).
std::optional<int> LoadGameData(Runtime& rt);

}  // namespace lantern
