// The SDL2 backend: a resizable window showing the 640×480 game screen,
// keyboard by DirectInput scan code, the first game controller as pad 1,
// the mouse in game pixels, message boxes and a text-entry field with IME.
// This header needs no SDL; main() calls CreateSdlKit when LANTERN_HAVE_SDL
// is defined.
#pragma once

#include <memory>
#include <string>

#include "platform/kit.h"

namespace lantern {

struct SdlKitOptions {
  std::string titleUtf8 = "Lantern";
  bool fullscreen = false;
  double sizeFactor = 1.0;  // initial window size as a multiple of 640×480
};

class SdlKit {
 public:
  virtual ~SdlKit() = default;
  // The interfaces of this backend, for `Runtime::kit`; valid while the
  // SdlKit lives.
  virtual Kit Interfaces() = 0;
};

// Opens the window; nothing (with `error` set) when there is no display or
// SDL cannot start.
std::unique_ptr<SdlKit> CreateSdlKit(const SdlKitOptions& options, std::string& error);

// A message box before the window exists (start-up reports some errors
// before it opens the window); printed when no box can be shown.
void ShowSdlMessageBox(std::string_view captionUtf8, std::string_view textUtf8);

}  // namespace lantern
