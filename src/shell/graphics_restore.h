// What runs after the display has been rebuilt: every graphic the game draws
// from is read again, so that entry, cell and picture numbers stay valid.
#pragma once

namespace lantern {

struct Runtime;

// The kit has already restored its own graphics when this runs.
void RestoreGraphics(Runtime& rt);

// Installs RestoreGraphics as the window's display-restore hook.
void InstallDisplayRestoreHook(Runtime& rt);

}  // namespace lantern
