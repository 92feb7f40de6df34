/*
 * Checks, before any window is made, that a display can be reached. It first tests the
 * environment, then briefly starts and stops SDL's video subsystem, leaving it shut again.
 */
#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <cstdlib>

namespace lantern {
namespace {

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool SdlDisplayAvailable(std::string& why) {
  // SDL_VIDEODRIVER may choose a driver that needs neither (kmsdrm, offscreen).
  if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    why = "there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("the display cannot be opened: ") + SDL_GetError();
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace lantern
