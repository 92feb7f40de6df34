// The program's outermost control: start-up, game cycles and shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace lantern {

class FileLayer;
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
// returns the process exit status (shell/exit_status.h): kExitNormal after a
// normal end, kExitNoGame without a readable Game.dat (after the reader's
// box), kExitKitFailed when the kit cannot start, kExitDamagedData after a
// damaged data file. `initKit` opens the window and devices; false when that
// fails.
int RunGame(Runtime& rt, Scene& scene, const SessionOptions& options, const std::function<bool()>& initKit);

// True when the game folder holds a Game.dat that can be read: the test of
// "is there a game here" that a start makes before it writes anything.
bool HasGame(const FileLayer& files);

// The end of a start without a game, once the reader's box was shown: the
// game's fonts removed; returns kExitNoGame.
int EndWithoutGame(Runtime& rt);

// The start of a game cycle: every cycle-scoped record replaced by a fresh
// default and the game data read again (from the second cycle on). Returns
// a fatal exit status when a data file ends the program.
std::optional<int> BeginGameCycle(Runtime& rt, bool firstCycle);

// Reads the databases and common events (start-up and every later cycle).
std::optional<int> LoadGameData(Runtime& rt);

}  // namespace lantern
