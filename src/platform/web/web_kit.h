// The browser backend: the game screen in the page's canvas, keyboard, mouse
// and gamepad from the page's events, sound through OpenAL (Web Audio), full
// screen, message boxes as the page's dialogs and the text-entry field as an
// input element over the canvas. Only the browser build has it; main() uses
// it when the program runs in a page, and the headless kit under node.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kit.h"

namespace lantern {

class WebKit {
 public:
  virtual ~WebKit() = default;
  // The interfaces of this backend, for `Runtime::kit`; valid while the
  // WebKit lives.
  virtual Kit Interfaces() = 0;
};

// Whether the program runs in a page (not under node).
bool InBrowserPage();

// Takes over the page's canvas (the element with the id "canvas"); nothing,
// with `error` set, when the page has none.
std::unique_ptr<WebKit> CreateWebKit(std::string& error);

// A message box as the page's dialog, before the kit exists.
void ShowPageMessageBox(std::string_view captionUtf8, std::string_view textUtf8);

}  // namespace lantern
