// Puts the player's settings in force in a running game: the volumes of
// music and effects, the window's scaling and full screen, the frame-skip
// level, the fast-forward speed, the language of the runtime's own texts and
// the MIDI sound font.
// Everything the game itself reads (its own volumes, the sound log, Game.ini)
// stays as it was.
#pragma once

#include <string>
#include <vector>

#include "frontend/settings.h"
#include "platform/screen_fit.h"

namespace lantern {

struct Runtime;

/// Makes `settings` the settings in force (`rt.playerLayer.settings`) and
/// applies what differs from the settings applied last; the first call of a
/// run applies everything. Called at start-up once the settings files and
/// the command line are read, and by the settings scene when the player
/// leaves it. A sound font that cannot be used adds one line to `warnings`
/// (the system's font plays instead).
void ApplyPlayerSettings(Runtime& rt, const PlayerSettings& settings, std::vector<std::string>* warnings = nullptr);

/// The window's scaling for a scale mode of the settings.
ScreenScale WindowScaling(ScaleMode mode);

/// The master gain (0..1) for a volume of the settings in percent.
double VolumeGain(int percent);

}  // namespace lantern
