/*
 * Builds each frame's logical input from raw keyboard, pad and mouse readings. UpdateInput folds
 * arrows, numeric pad and WASD into one direction per axis, derives buttons from the key
 * configuration, then takes every edge against InputMemory and writes the current values back, so
 * that memory must persist across frames. In normal play the effective directions and buttons are
 * packed into one replay byte per frame; in playback that byte replaces them while the live
 * buttons are still read. The capture readers ignore a remembered key until it is released.
 */
#include "input/input_state.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/kit.h"
#include "input/key_config.h"

namespace lantern {
namespace {

using namespace dik;  // NOLINT: the scan codes read here
constexpr int kFunctionScanCodes[kFunctionKeyCount] = {kF4, kF5, kF8, kF9, kF12};

constexpr uint32_t kPadDown = padbits::kDown, kPadLeft = padbits::kLeft, kPadRight = padbits::kRight,
                   kPadUp = padbits::kUp, kPadButton4 = 0x4000;

bool Down(const InputState& s, int scanCode) {
  // The bound keeps a configured code outside 100..355 from reading past the 256-entry key table;
  // such a key just reads as up.
  return scanCode >= 0 && scanCode < 256 && s.keys[scanCode];
}

// The configured key of a button: keyboard code - 100 is its scan code.
bool ConfiguredKey(const InputState& s, const KeyConfig& config, int button) {
  return Down(s, config.keyboard[button] - 100);
}

// Keyboard arrows and the numeric pad folded into pad 1's direction bits.
uint32_t CombinedDirections(const InputState& s) {
  // Pad 1's own direction bits are kept and the keyboard directions are OR'd in, so pad and keys
  // work together.
  uint32_t bits = s.pad & (kPadDown | kPadLeft | kPadRight | kPadUp);
  if (Down(s, kDown) || Down(s, kNumpad2)) bits |= kPadDown;
  if (Down(s, kLeft) || Down(s, kNumpad4)) bits |= kPadLeft;
  if (Down(s, kRight) || Down(s, kNumpad6)) bits |= kPadRight;
  if (Down(s, kUp) || Down(s, kNumpad8)) bits |= kPadUp;
  return bits;
}

void ReadLiveButtons(InputState& s, const KeyConfig& config, bool playback) {
  // A button is down when its configured pad bit, its configured key or one of its fixed keys is
  // down, so the fixed keys work whatever the configuration.
  s.liveHeld[0] =
      (s.pad & config.padBits[0]) || ConfiguredKey(s, config, 0) || Down(s, kEnter) || Down(s, kSpace);
  s.liveHeld[1] = (s.pad & config.padBits[1]) || ConfiguredKey(s, config, 1) || Down(s, kNumpad0) ||
                  Down(s, kInsert) || Down(s, kEscape) || Down(s, kBackspace) ||
                  (playback && Down(s, kKanji));
  s.liveHeld[2] = (s.pad & config.padBits[2]) || Down(s, kLeftShift) || Down(s, kRightShift) ||
                  ConfiguredKey(s, config, 2);
  if (!playback) s.liveHeld[3] = (s.pad & kPadButton4) != 0;
}

void ReadMouse(InputState& s, InputMemory& m, InputDevices& devices, const InputContext& c) {
  MouseState mouse = devices.ReadMouse();
  for (int b = 0; b < 3; ++b) {
    s.mouseHeld[b] = (mouse.buttons >> b) & 1;
    s.mousePressed[b] = s.mouseHeld[b] && !m.mouseHeld[b];
    m.mouseHeld[b] = s.mouseHeld[b];
  }
  // Clamped before halving: in a 16-pixel game at scale 2 a raw x of 640 becomes 320 and a y of
  // -10 becomes -5.
  int x = std::clamp(mouse.x, 0, 640);
  int y = std::clamp(mouse.y, -10, 480);
  if (c.tileSize == 16 && c.drawScale == 2) {
    x /= 2;
    y /= 2;
  }
  s.mouseX = x;
  s.mouseY = y;
  s.mouseDx = x - s.prevMouseX;
  s.mouseDy = y - s.prevMouseY;
  s.prevMouseX = x;
  s.prevMouseY = y;
  s.wheel = mouse.wheel;
}

// A held count c repeats at c = d and then every i frames.
bool Repeats(int c, int d, int i) {
  // Example: delay 16 and interval 5 pulse at counts 16, 21, 26 and so on, never below 16.
  return c == d || (c > d && (c - d) % i == 0);
}

}  // namespace

uint8_t PackReplayInput(const InputState& s) {
  // Example: up, right and button 1 held pack to 1 | 8 | 0x10 = 0x19.
  uint8_t b = (s.up ? 1 : 0) | (s.down ? 2 : 0) | (s.left ? 4 : 0) | (s.right ? 8 : 0);
  for (int i = 0; i < 4; ++i)
    if (s.held[i]) b |= static_cast<uint8_t>(0x10 << i);
  return b;
}

void UpdateInput(InputState& s, InputMemory& m, InputDevices& devices, const KeyConfig& config,
                 const InputContext& c) {
  bool playback = c.replay && c.replay->Playing();
  // On a requested end the state stays as it was: no device is read and no log frame is consumed.
  if (playback && c.replay->EndRequested()) return;

  s.up = s.down = s.left = s.right = false;
  s.ctrl = s.shift = false;
  devices.ReadKeyboard(s.keys);
  // Normalised so a down key reads exactly 1, whatever nonzero value the device wrote.
  for (auto& k : s.keys) k = k ? 1 : 0;
  s.pad = devices.ReadPad();
  s.dir8 = s.dir4 = 0;

  if (!playback) {
    uint32_t dirs = CombinedDirections(s);
    // Down is taken only when up is off, and right only when left is off, so opposite directions
    // never both hold.
    s.up = (dirs & kPadUp) || Down(s, kW);
    if (!s.up) s.down = (dirs & kPadDown) || Down(s, kS);
    s.left = (dirs & kPadLeft) || Down(s, kA);
    if (!s.left) s.right = (dirs & kPadRight) || Down(s, kD);
    ReadMouse(s, m, devices, c);
    s.ctrl = Down(s, kLeftCtrl) || Down(s, kRightCtrl);
    s.shift = Down(s, kLeftShift) || Down(s, kRightShift);
    s.ctrlPressed = s.ctrl && !m.ctrl;
    s.shiftPressed = s.shift && !m.shift;
    m.ctrl = s.ctrl;
    m.shift = s.shift;
  } else {
    // Not read during playback: no stale edges either.
    s.ctrlPressed = s.shiftPressed = false;
    s.mousePressed = {};
  }
  ReadLiveButtons(s, config, playback);
  for (int b = 0; b < 4; ++b) {
    s.livePressed[b] = s.liveHeld[b] && !m.liveHeld[b];
    m.liveHeld[b] = s.liveHeld[b];
  }
  if (!playback) {
    // The log records held after it is copied from the live buttons, which is exactly what the
    // game acts on.
    s.held = s.liveHeld;
    if (c.replay) c.replay->RecordFrame(PackReplayInput(s));
  } else {
    uint8_t in = c.replay->PlayFrame();
    s.up = in & 1;
    s.down = (in & 2) && !s.up;  // a hand-made log may set both; keep one of each pair
    s.left = in & 4;
    s.right = (in & 8) && !s.left;
    for (int b = 0; b < 4; ++b) s.held[b] = (in >> (4 + b)) & 1;
  }
  // In playback m.held holds the previous logged frame, so pressed follows the log.
  for (int b = 0; b < 4; ++b) s.pressed[b] = s.held[b] && !m.held[b];

  for (int b = 0; b < 2; ++b) s.heldFrames[b] = s.held[b] ? s.heldFrames[b] + 1 : 0;
  ++s.dirHeldFrames;
  if (s.up) {
    s.dir4 = 8;
    s.dir8 = s.left ? 7 : s.right ? 9 : 8;
  } else if (s.down) {
    s.dir4 = 2;
    s.dir8 = s.left ? 1 : s.right ? 3 : 2;
  } else if (s.left || s.right) {
    s.dir4 = s.dir8 = s.left ? 4 : 6;
  } else {
    s.dirHeldFrames = 0;
  }

  s.upPressed = s.up && !m.up;
  s.downPressed = s.down && !m.down;
  s.leftPressed = s.left && !m.left;
  s.rightPressed = s.right && !m.right;
  s.dirPressed = 0;
  // Later checks override earlier ones: up and left newly pressed together give 4.
  if (s.upPressed) s.dirPressed = 8;
  if (s.downPressed) s.dirPressed = 2;
  if (s.leftPressed) s.dirPressed = 4;
  if (s.rightPressed) s.dirPressed = 6;
  s.dirChanged = s.dir8 != m.dir8 ? s.dir8 : 0;
  s.pulse4 = s.dirPressed;
  s.pulse8 = s.dirChanged;

  // With divider 2, the defaults 16 and 5 become a delay of 8 and an interval of 2; the floor of 1
  // keeps the modulo in Repeats valid.
  int divider = std::max(1, c.frameDivider);
  int delay = std::max(1, c.repeatDelay / divider);
  int interval = std::max(1, c.repeatInterval / divider);
  for (int b = 0; b < 2; ++b) s.repeatPulse[b] = Repeats(s.heldFrames[b], delay, interval);
  if (Repeats(s.dirHeldFrames, delay, interval)) {
    s.pulse4 = s.dir4;
    s.pulse8 = s.dir8;
  }

  // The memory is written only after this frame's edges are taken; writing it earlier would hide
  // every press.
  m.dir8 = s.dir8;
  m.up = s.up;
  m.down = s.down;
  m.left = s.left;
  m.right = s.right;
  m.held = s.held;

  for (int k = 0; k < kFunctionKeyCount; ++k) {
    s.fnHeld[k] = Down(s, kFunctionScanCodes[k]);
    s.fnPressed[k] = s.fnHeld[k] && !m.fnHeld[k];
    m.fnHeld[k] = s.fnHeld[k];
  }
}

int ReadNewKeyCode(const InputState& s, InputMemory& m, bool prime) {
  if (prime) m.rememberedKey = 0;
  int found = 0;
  bool rememberedDown = false;
  // Ascending scan stopping at the first key that is down, not excluded and not remembered; scan
  // code 0x1E down returns 130.
  for (int code = 2; code <= 124 && !found; ++code) {
    if (code == kEscape || code == kBackspace || code == kEnter || code == kLeftShift ||
        code == kRightShift || code == kSpace || !s.keys[code])
      continue;
    if (code == m.rememberedKey) {
      rememberedDown = true;
    } else {
      found = code;
    }
  }
  if (!found) {
    // While the remembered key is the only one down, 0 is returned and the memory kept; right Ctrl
    // lies beyond the scan and is returned as its raw code only when nothing else is.
    if (rememberedDown) return 0;
    if (s.keys[kRightCtrl]) return kRightCtrl;
    m.rememberedKey = 0;
    return 0;
  }
  m.rememberedKey = prime ? found : 0;
  return found + 100;
}

int ReadNewPadCode(const InputState& s, InputMemory& m, bool prime) {
  int result = 0;
  for (int n = 0; n < 8 && !result; ++n)
    if (s.pad & (0x10u << n)) result = 301 + n;
  if (!result) {
    m.rememberedPad = 0;
    return 0;
  }
  // A held remembered button keeps returning 0; releasing all buttons clears the memory.
  if (result == m.rememberedPad) return 0;
  m.rememberedPad = prime ? result : 0;
  return result;
}

}  // namespace lantern
