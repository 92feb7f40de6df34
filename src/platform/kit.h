// The platform kit: small interfaces through which the runtime reaches the
// window, clock, input devices and dialogs. Two backends implement them: SDL
// (platform/sdl) and headless (platform/headless). Drawing itself is done by
// the software renderer (platform/render) on a Surface that a Window only
// presents; fonts live in platform/fonts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/screen_fit.h"
#include "platform/surface.h"

namespace lantern {

/// A local calendar date and time (month 1–12, day 1–31).
struct DateTime {
  int year = 2001, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

/// `seconds` (0 or more) after `start`, on the Gregorian calendar.
DateTime AddSeconds(const DateTime& start, int64_t seconds);
/// The wall clock's local date and time.
DateTime WallClockDateTime();

class Mixer;

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, wrapping like a 32-bit timer.
  virtual uint32_t Millis() = 0;
  // Waits `ms` milliseconds while the window keeps handling its events.
  virtual void Wait(int ms) = 0;
  // Called once per logic frame with the nominal frame time; the headless
  // clock advances by exactly that much, a real clock ignores it.
  virtual void OnLogicFrame(int nominalMs) {}
  // The local date and time scripts and save stamps see: the wall clock's,
  // unless the backend keeps a virtual one.
  virtual DateTime LocalDateTime() { return WallClockDateTime(); }
};

struct MouseState {
  int x = 0, y = 0;       // game pixels (0..639, 0..479)
  int buttons = 0;        // 1 left, 2 right, 4 middle
  int wheel = 0;          // rotation since the last read, positive away from the user
};

class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // Called once per logic frame before the reads below (scripted input is
  // applied here). `frame` counts logic frames from 0.
  virtual void BeginFrame(int64_t frame) {}
  // Keyboard state by DirectInput scan code: non-zero = held.
  virtual void ReadKeyboard(std::array<uint8_t, 256>& keys) = 0;
  // Pad 1 as the bit set of the pad-only read: 1 down, 2 left, 4 right, 8 up,
  // 0x10 << n for button n+1.
  virtual uint32_t ReadPad() = 0;
  virtual MouseState ReadMouse() = 0;
  virtual void SetMouseVisible(bool visible) {}
  virtual void WarpMouse(int x, int y) {}
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void SetTitle(std::string_view utf8) = 0;
  // Shows a finished 640×480 frame.
  virtual void Present(const Surface& frame) = 0;
  // Handles pending window events; true once the window has been closed.
  virtual bool PumpMessages() = 0;
  virtual void SetSizeFactor(double factor) {}
  virtual void SetFullscreen(bool fullscreen) {}
  // How the frame fills the window (the mouse follows it).
  virtual void SetScaling(ScreenScale scale) {}
  // Called after the display has been rebuilt (a lost device, a mode
  // change) and the window has restored what it keeps itself, so that the
  // game reloads its own graphics.
  void SetDisplayRestoreHook(std::function<void()> hook) { displayRestored_ = std::move(hook); }

 protected:
  void DisplayRestored() {
    if (displayRestored_) displayRestored_();
  }

 private:
  std::function<void()> displayRestored_;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Blocking message box with an OK button; texts are UTF-8.
  virtual void MessageBox(std::string_view captionUtf8, std::string_view textUtf8) = 0;
  // Blocks until any key is pressed (the error notice waits this way).
  virtual void WaitForKey() = 0;
};

struct TextEntryStyle {
  uint32_t text = 0xFFFFFFFFu, background = 0xFF000000u, cursor = 0xFFFFFFFFu;
  int x = 0, y = 0;
};

// A one-line text-entry field with IME (SDL text input; scripted headless).
class TextEntry {
 public:
  virtual ~TextEntry() = default;
  // Opens the field (replacing an open one). `maxBytes` limits the text's
  // Shift-JIS length; Escape cancels only when `cancelAllowed`.
  virtual void Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) = 0;
  // Colours and position may change while the field is open.
  virtual void SetStyle(const TextEntryStyle& style) {}
  // Replaces the text typed so far (completion of what was typed), cut
  // like typed text.
  virtual void SetText(std::string_view utf8) {}
  // true while the player is still typing.
  virtual bool Active() = 0;
  // The text typed so far (UTF-8); `Cancelled` when the player pressed Escape.
  virtual std::string Text() = 0;
  virtual bool Cancelled() = 0;
  virtual void End() = 0;
  // Draws the open field (text, IME composition, cursor) onto the frame.
  virtual void Draw(Surface& frame) {}
};

// The audio output: plays what the mixer mixes.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Starts pulling samples from `mixer`; null stops. A device that cannot
  // open any output says why once on standard error and plays nothing.
  virtual void Attach(Mixer* mixer) = 0;
  // Called once per logic frame of `sixtieths` sixtieths of a second. A
  // device without output moves the mixer's voices by that time itself.
  virtual void OnLogicFrame(Mixer& mixer, int sixtieths) = 0;
};

// One backend: the set of kit interfaces it implements.
struct Kit {
  Clock* clock = nullptr;
  InputDevices* input = nullptr;
  Window* window = nullptr;
  Dialogs* dialogs = nullptr;
  TextEntry* textEntry = nullptr;
  bool headless = false;
  AudioDevice* audio = nullptr;
};

/// The date and time of the kit's clock; without a clock (tests), the fixed
/// start of headless runs, 2001-01-01 00:00:00.
DateTime LocalDateTime(const Kit& kit);

}  // namespace lantern
