// The exit statuses of the lantern program (docs/usage.md lists them).
#pragma once

namespace lantern {

enum ExitStatus : int {
  kExitNormal = 0,       // the game ended: its end command, the window closed, --frames reached
  kExitDamagedData = 1,  // a data or save file the game cannot go on without is missing or damaged
  kExitUsage = 2,        // the command line cannot be used (unknown option, bad value, unreadable input script)
  kExitNoGame = 3,       // no game: the folder cannot be opened or holds no readable Game.dat
  kExitNoDisplay = 4,    // no display to open the window on, and no --headless
  kExitKitFailed = -1,   // the window or the devices could not be started (255 to the shell)
};

}  // namespace lantern
