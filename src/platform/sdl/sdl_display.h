// Whether a window can be opened at all, asked before the game starts, so
// that a start without a display ends at once with a clear reason instead
// of waiting on a window that never comes.
#pragma once

#include <string>

namespace lantern {

// False with `why` set (English, one clause) when there is no display:
// neither DISPLAY nor WAYLAND_DISPLAY is set (and SDL_VIDEODRIVER names no
// other driver), or SDL's video cannot start on the one there is.
bool SdlDisplayAvailable(std::string& why);

}  // namespace lantern
