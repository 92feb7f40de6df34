// Private to the SDL backend: the one object behind all its interfaces.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/button_latch.h"
#include "platform/fonts/font_system.h"
#include "platform/pad_devices.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_kit.h"

namespace lantern::sdl_detail {

class SdlKitImpl final : public SdlKit,
                         public Clock,
                         public InputDevices,
                         public Window,
                         public Dialogs,
                         public TextEntry {
 public:
  SdlKitImpl() = default;
  ~SdlKitImpl() override;
  bool Init(const SdlKitOptions& options, std::string& error);
  Kit Interfaces() override;

  // Clock
  uint32_t Millis() override { return SDL_GetTicks(); }
  void Wait(int ms) override;

  // InputDevices
  void ReadKeyboard(std::array<uint8_t, 256>& keys) override;
  uint32_t ReadPad() override;
  MouseState ReadMouse() override;
  void SetMouseVisible(bool visible) override;
  void WarpMouse(int x, int y) override;

  // Window
  void SetTitle(std::string_view utf8) override;
  void Present(const Surface& frame) override;
  bool PumpMessages() override;
  void SetSizeFactor(double factor) override;
  void SetFullscreen(bool fullscreen) override;
  void SetScaling(ScreenScale scale) override;

  // Dialogs
  void MessageBox(std::string_view captionUtf8, std::string_view textUtf8) override;
  void WaitForKey() override;

  // TextEntry
  void Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) override;
  void SetStyle(const TextEntryStyle& style) override;
  void SetText(std::string_view utf8) override;
  bool Active() override { return entryActive_; }
  std::string Text() override { return entryText_; }
  bool Cancelled() override { return entryCancelled_; }
  void End() override;
  void Draw(Surface& frame) override;

 private:
  SdlAudioDevice audio_;

  void PollEvents();
  void HandleEvent(const SDL_Event& e);
  // Input side of an event (sdl_input.cpp); true when the event was taken.
  bool HandleInputEvent(const SDL_Event& e);
  // Text-entry side of an event (sdl_text_entry.cpp); true when taken.
  bool HandleEntryEvent(const SDL_Event& e);
  // Reads the player's pad mappings and lists the devices plugged in.
  void StartPads();
  // Opens the device PadDevices names (closing the one in use when it
  // changed).
  void ChoosePad();
  void ClosePad();
  uint32_t ReadPlainJoystick();
  uint32_t LivePad();
  // The stick's directions now (updates the held ones).
  uint32_t ReadStick(int x, int y);
  void ChangePad(uint32_t bit, bool down);
  void ClearLatches();
  void CheckKeyboardLayout();
  void Redraw();
  // The frame blown up by a whole factor (nearest) so that a smooth
  // scale to `dst` keeps the pixels sharp (SharpBilinear); null when it
  // needs none or targets are missing.
  SDL_Texture* Upscaled(const ScreenRect& dst);
  ScreenRect Fit() const;
  // Window coordinates to output (drawable) pixels, for HiDPI displays.
  void WindowToOutput(int wx, int wy, int& ox, int& oy) const;
  void OutputToWindow(int ox, int oy, int& wx, int& wy) const;
  struct WindowSizes {
    int winW = 0, winH = 0;  // window units
    int outW = 0, outH = 0;  // drawable pixels
  };
  WindowSizes Sizes() const;
  void UpdateInputRect();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;   // the frame, 1:1
  int textureW_ = 0, textureH_ = 0;
  SDL_Texture* upscaled_ = nullptr;  // the frame by a whole factor, for sharp fractional scaling
  int upscaledW_ = 0, upscaledH_ = 0;
  Surface lastFrame_;
  bool closed_ = false;
  bool fullscreen_ = false;
  ScreenScale scale_ = ScreenScale::Aspect;
  bool videoStarted_ = false;
  bool controllersStarted_ = false;

  // Keyboard
  bool japaneseLayout_ = false;
  ButtonLatch<256> keyLatch_;               // by scan code
  bool swallowEnter_ = false;                // the Enter of Alt+Enter

  // Pad
  PadDevices padDevices_;               // plugged in, in order
  int32_t padId_ = PadDevices::kNone;   // the instance id of the one open
  SDL_GameController* pad_ = nullptr;  // a pad SDL knows the layout of
  SDL_Joystick* joystick_ = nullptr;    // otherwise a plain joystick
  ButtonLatch<32> padLatch_;            // by bit of the pad's bit set
  uint32_t stickHeld_ = 0;              // directions the stick gave at the last read

  // Mouse
  int wheel_ = 0;
  ButtonLatch<3> mouseLatch_;  // left, right, middle

  // Text entry
  bool entryActive_ = false;
  bool entryCancelled_ = false;
  bool entryCancelAllowed_ = false;
  int entryMaxBytes_ = 0;
  TextEntryStyle entryStyle_;
  std::string entryText_;    // UTF-8
  std::string composition_;  // the IME's text being composed, UTF-8
  std::unique_ptr<FontSystem> entryFonts_;
  int entryFont_ = -1;
};

}  // namespace lantern::sdl_detail
