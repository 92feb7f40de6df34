// Game.ini: the launch settings a player may edit between runs, and the
// start marker by which start-up detects a start that died while the
// display was being set up.
#pragma once

#include <string>
#include <string_view>

namespace lantern {

class FileLayer;

struct LaunchSettings {
  int startMarker = -1;  // -1 no file, 1 display set-up under way, 0 otherwise
  int softMode = 0;      // 1 = software display mode
  int windowMode = 1;    // 1 = windowed, 0 = full screen
  int sound = 3;         // 0 none, 1 sound effects only, 2 music only, 3 both
  int frameSkip = 0;     // frame-skip level as read (clamped where it is used)

  bool operator==(const LaunchSettings&) const = default;
};

// Reads the settings from the text of a Game.ini: spaces are removed first;
// `Start=` takes a signed decimal, the other keys one digit (anything else
// reads 0); a missing key takes its own default.
LaunchSettings ParseLaunchSettings(std::string_view text);

// Reads Game.ini from the game folder. Returns 1 when it was read and -1 when
// it could not be (the start marker is then -1 and the rest are defaults).
int ReadLaunchSettings(const FileLayer& files, LaunchSettings& out);

// The exact bytes written: five lines with CR LF between them and none after
// the last, the sound line carrying its comment (Shift-JIS).
std::string FormatLaunchSettings(int startMarker, int softMode, int windowMode, int sound, int frameSkip);

// Writes Game.ini with the given start marker, software-mode flag and
// frame-skip level; the window mode and sound setting are written back as
// `held` has them. False when the file could not be written.
bool WriteLaunchSettings(const FileLayer& files, const LaunchSettings& held, int startMarker, int softMode,
                         int frameSkip);

}  // namespace lantern
