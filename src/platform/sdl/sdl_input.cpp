// Keyboard, game controller and mouse of the SDL backend.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/keys.h"
#include "platform/user_dirs.h"
#include "platform/sdl/sdl_kit_impl.h"

namespace lantern::sdl_detail {
namespace {

// A larger file of the player's pad mappings is not read.
constexpr uintmax_t kMaxPadMappingBytes = uintmax_t{4} << 20;
// A trigger counts as a button beyond half way.
constexpr int kTriggerThreshold = 16384;

// Pairs an SDL controller button with its bit in the pad bit set. The table drives both the live
// read in LivePad and the event path in HandleInputEvent.
struct PadButton {
  SDL_GameControllerButton button;
  uint32_t bit;
};
// Fourteen entries: the four d-pad buttons become directions and the other ten become pad buttons
// 1 to 10. Buttons 11 and 12 come from the triggers in LivePad.
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, padbits::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, padbits::kLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, padbits::kRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, padbits::kUp},
    {SDL_CONTROLLER_BUTTON_A, padbits::Button(1)},
    {SDL_CONTROLLER_BUTTON_B, padbits::Button(2)},
    {SDL_CONTROLLER_BUTTON_X, padbits::Button(3)},
    {SDL_CONTROLLER_BUTTON_Y, padbits::Button(4)},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, padbits::Button(5)},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, padbits::Button(6)},
    {SDL_CONTROLLER_BUTTON_BACK, padbits::Button(7)},
    {SDL_CONTROLLER_BUTTON_START, padbits::Button(8)},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, padbits::Button(9)},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, padbits::Button(10)},
};

// The latch index of a bit of the pad's bit set.
size_t BitIndex(uint32_t bit) { return static_cast<size_t>(__builtin_ctz(bit)); }

// The latch index of an SDL mouse button; -1 for the others.
int MouseIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Packs SDL's button mask in the same order as MouseIndex (left 1, right 2, middle 4), so bit b of
// the result matches latch index b in ReadMouse.
int MouseBits(Uint32 sdlButtons) {
  int bits = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) bits |= 1;
  if (sdlButtons & SDL_BUTTON_RMASK) bits |= 2;
  if (sdlButtons & SDL_BUTTON_MMASK) bits |= 4;
  return bits;
}

}  // namespace

// Called at start and on each keymap change. The flag steers DikFromSdlScancode for every key
// event and every keyboard read.
void SdlKitImpl::CheckKeyboardLayout() {
  // A Japanese layout has '@' right of 'P', where a US one has '['.
  japaneseLayout_ = SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT;
}

// Resets the chosen device to none, so the next ChoosePad opens whatever is active. It also drops
// held stick directions and pad latches, so no press of the closed device lingers.
void SdlKitImpl::ClosePad() {
  if (pad_) SDL_GameControllerClose(pad_);
  if (joystick_) SDL_JoystickClose(joystick_);
  pad_ = nullptr;
  joystick_ = nullptr;
  padId_ = PadDevices::kNone;
  stickHeld_ = 0;
  padLatch_.Clear();
}

void SdlKitImpl::StartPads() {
  // The player's own mappings (SDL's game-controller format) come before
  // SDL's database, so a pad SDL does not know works too.
  const std::filesystem::path mappings = CurrentUserDirs().configHome / "lantern" / "gamecontrollerdb.txt";
  // Because an error code is passed, a missing or unreadable path just means no mappings are read,
  // not an exception.
  std::error_code ec;
  if (std::filesystem::is_regular_file(mappings, ec)) {
    // SDL reads the whole file into memory; its own database is about 300 KiB.
    if (std::filesystem::file_size(mappings, ec) > kMaxPadMappingBytes)
      std::fprintf(stderr, "lantern: pad mappings %s not read: larger than 4 MiB\n", mappings.c_str());
    else if (SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
      std::fprintf(stderr, "lantern: pad mappings %s not read: %s\n", mappings.c_str(), SDL_GetError());
  }
  // Registers each device present at start, with whether SDL maps it as a controller. ChoosePad
  // then opens the one padDevices_.Active() names.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    padDevices_.Add(SDL_JoystickGetDeviceInstanceID(i), SDL_IsGameController(i));
  ChoosePad();
}

// Opens only the device that padDevices_ names as active: as a game controller when SDL maps it,
// otherwise as a plain joystick. If it is already open, nothing happens. If it is not found or
// fails to open, padId_ stays none, so a later call tries again.
void SdlKitImpl::ChoosePad() {
  const int32_t want = padDevices_.Active();
  if (want == padId_) return;
  ClosePad();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) != want) continue;
    if (padDevices_.IsController(want)) pad_ = SDL_GameControllerOpen(i);
    else joystick_ = SDL_JoystickOpen(i);
    if (pad_ || joystick_) padId_ = want;
    return;
  }
}

bool SdlKitImpl::HandleInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      SDL_Scancode sc = e.key.keysym.scancode;
      // Alt+Enter toggles full screen, ignoring auto-repeat, and is kept from the game. The key is
      // not latched, and swallowEnter_ hides Enter in ReadKeyboard until Enter is released,
      // because SDL's key state still reports it as down.
      if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat) SetFullscreen(!fullscreen_);
        swallowEnter_ = true;
        return true;
      }
      // A scancode that maps to 0 is ignored.
      if (uint8_t dik = DikFromSdlScancode(sc, japaneseLayout_)) keyLatch_.Change(dik, true);
      return true;
    }
    case SDL_KEYUP:
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
        swallowEnter_ = false;
      if (uint8_t dik = DikFromSdlScancode(e.key.keysym.scancode, japaneseLayout_)) keyLatch_.Change(dik, false);
      return true;
    case SDL_KEYMAPCHANGED:
      CheckKeyboardLayout();
      return true;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports inverted values, so they are turned back. The running sum is
      // clamped so that many unread notches cannot overflow it; ReadMouse hands the sum out and
      // resets it.
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      wheel_ = std::clamp(wheel_ + y, -1000000, 1000000);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Only left, right and middle are latched. Any other button is consumed without effect.
      if (int b = MouseIndex(e.button.button); b >= 0)
        mouseLatch_.Change(static_cast<size_t>(b), e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Button events from any controller other than the open one are ignored.
      if (pad_ && e.cbutton.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)))
        for (const auto& b : kPadButtons)
          if (b.button == e.cbutton.button) ChangePad(b.bit, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // Plain joystick buttons 0 to 11 become pad buttons 1 to 12, as in ReadPlainJoystick. This
      // happens only when no game controller is open.
      if (!pad_ && joystick_ && e.jbutton.which == SDL_JoystickInstanceID(joystick_) && e.jbutton.button < 12)
        ChangePad(padbits::Button(e.jbutton.button + 1), e.type == SDL_JOYBUTTONDOWN);
      return true;
    case SDL_JOYHATMOTION:
      // Only the first hat moves the directions. Each event sets or releases all four bits, so
      // moving the hat from left to up releases left.
      if (!pad_ && joystick_ && e.jhat.which == SDL_JoystickInstanceID(joystick_) && e.jhat.hat == 0) {
        ChangePad(padbits::kLeft, e.jhat.value & SDL_HAT_LEFT);
        ChangePad(padbits::kRight, e.jhat.value & SDL_HAT_RIGHT);
        ChangePad(padbits::kUp, e.jhat.value & SDL_HAT_UP);
        ChangePad(padbits::kDown, e.jhat.value & SDL_HAT_DOWN);
      }
      return true;
    // A pad plugged in or out mid-game: every device comes as a joystick
    // (a controller as well, which needs nothing more here).
    case SDL_JOYDEVICEADDED:
      // Plugging is tracked only when the controller subsystem started. The active choice is then
      // re-evaluated, which may close the current pad and open another.
      if (controllersStarted_) {
        padDevices_.Add(SDL_JoystickGetDeviceInstanceID(e.jdevice.which), SDL_IsGameController(e.jdevice.which));
        ChoosePad();
      }
      return true;
    case SDL_JOYDEVICEREMOVED:
      if (controllersStarted_) {
        // On removal SDL gives the instance id rather than a device index, which matches what Add
        // recorded.
        padDevices_.Remove(e.jdevice.which);
        ChoosePad();
      }
      return true;
    // These events repeat the joystick device events already handled above, so they are only
    // consumed.
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    // Unhandled types go back to HandleEvent's own switch.
    default:
      return false;
  }
}

// Forgets every key, mouse and pad press seen since the last read. Input spent on a message box or
// on WaitForKey therefore does not reach the game afterwards.
void SdlKitImpl::ClearLatches() {
  keyLatch_.Clear();
  mouseLatch_.Clear();
  padLatch_.Clear();
}

// A direction the stick still holds is not let go by its d-pad button.
void SdlKitImpl::ChangePad(uint32_t bit, bool down) {
  if (!down && (stickHeld_ & bit)) return;
  padLatch_.Change(BitIndex(bit), down);
}

void SdlKitImpl::ReadKeyboard(std::array<uint8_t, 256>& keys) {
  // Keys held right now, taken from SDL's state array. keyLatch_.Read merges each one with what
  // the key events latched since the last read.
  std::array<uint8_t, 256> live{};
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc = 0; state && sc < count; ++sc)
    if (state[sc])
      if (uint8_t dik = DikFromSdlScancode(sc, japaneseLayout_)) live[dik] = 1;
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = keyLatch_.Read(i, live[i]) ? 1 : 0;
  // Enter stays hidden while an Alt+Enter press is still held, even if Alt was let go first.
  if (swallowEnter_) keys[dik::kEnter] = 0;
}

// A joystick without a known layout: its first two axes and first hat are
// the directions, its buttons 1 to 12 the pad buttons.
uint32_t SdlKitImpl::ReadPlainJoystick() {
  uint32_t bits = 0;
  // Stick directions go through ReadStick, which also updates stickHeld_ for ChangePad.
  if (SDL_JoystickNumAxes(joystick_) >= 2)
    bits |= ReadStick(SDL_JoystickGetAxis(joystick_, 0), SDL_JoystickGetAxis(joystick_, 1));
  if (SDL_JoystickNumHats(joystick_) >= 1) {
    Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
    if (hat & SDL_HAT_LEFT) bits |= padbits::kLeft;
    if (hat & SDL_HAT_RIGHT) bits |= padbits::kRight;
    if (hat & SDL_HAT_UP) bits |= padbits::kUp;
    if (hat & SDL_HAT_DOWN) bits |= padbits::kDown;
  }
  // At most 12 buttons are read, matching pad buttons 1 to 12.
  int buttons = std::min(SDL_JoystickNumButtons(joystick_), 12);
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(joystick_, b)) bits |= padbits::Button(b + 1);
  return bits;
}

uint32_t SdlKitImpl::ReadStick(int x, int y) {
  // The result is kept in stickHeld_ and passed back in on the next read. ChangePad consults it so
  // that a d-pad release does not cancel a direction the stick still holds.
  stickHeld_ = StickDirections(x, y, stickHeld_);
  return stickHeld_;
}

// Buttons and hat come through the latch, so a press and release between
// two frames still counts; sticks and triggers are read as they are.
uint32_t SdlKitImpl::ReadPad() {
  const uint32_t live = LivePad();
  uint32_t bits = 0;
  for (size_t i = 0; i < 32; ++i)
    if (padLatch_.Read(i, (live >> i) & 1)) bits |= 1u << i;
  return bits;
}

uint32_t SdlKitImpl::LivePad() {
  // A plain joystick is checked first. ChoosePad opens only one of the two, so at most one of them
  // is set.
  if (joystick_) return ReadPlainJoystick();
  if (!pad_) return 0;
  uint32_t bits = ReadStick(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
  for (const auto& b : kPadButtons)
    if (SDL_GameControllerGetButton(pad_, b.button)) bits |= b.bit;
  if (SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold)
    bits |= padbits::Button(11);
  if (SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold)
    bits |= padbits::Button(12);
  return bits;
}

MouseState SdlKitImpl::ReadMouse() {
  int wx = 0, wy = 0;
  Uint32 buttons = SDL_GetMouseState(&wx, &wy);
  MouseState m;
  int ox = 0, oy = 0;
  // The mouse arrives in window coordinates, which differ from renderer output pixels on high-DPI
  // displays. It is scaled to output pixels, then mapped through the fit rectangle to frame
  // pixels. Before any frame, a 640×480 frame is assumed.
  WindowToOutput(wx, wy, ox, oy);
  int frameW = lastFrame_.width > 0 ? lastFrame_.width : 640;
  int frameH = lastFrame_.height > 0 ? lastFrame_.height : 480;
  OutputToFrame(Fit(), frameW, frameH, ox, oy, m.x, m.y);
  const int live = MouseBits(buttons);
  m.buttons = 0;
  // Bit b of the result is latched mouse button b, so a click between two reads still shows.
  for (size_t b = 0; b < 3; ++b)
    if (mouseLatch_.Read(b, (live >> b) & 1)) m.buttons |= 1 << b;
  m.wheel = wheel_;
  // The wheel is reported as a delta since the last read.
  wheel_ = 0;
  return m;
}

void SdlKitImpl::SetMouseVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// The inverse of ReadMouse's mapping. The frame point is clamped inside the frame, taken to the
// centre of its output pixel, then to window coordinates. Example: with a 1280-wide fit at x 320
// and a 640-wide frame, x 10 becomes output x 341.
void SdlKitImpl::WarpMouse(int x, int y) {
  int frameW = lastFrame_.width > 0 ? lastFrame_.width : 640;
  int frameH = lastFrame_.height > 0 ? lastFrame_.height : 480;
  int ox = 0, oy = 0, wx = 0, wy = 0;
  FrameToOutput(Fit(), frameW, frameH, std::clamp(x, 0, frameW - 1), std::clamp(y, 0, frameH - 1), ox, oy);
  OutputToWindow(ox, oy, wx, wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

}  // namespace lantern::sdl_detail
