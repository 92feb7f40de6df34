// The logical input state: refreshed from the devices once per frame before
// any game logic; the player, the windows and the interpreter read only
// this. During replay playback the directions and buttons come from the
// replay log instead, while the live buttons still steer the playback.
#pragma once

#include <array>
#include <cstdint>

namespace lantern {

class InputDevices;
struct KeyConfig;

enum FunctionKey { kKeyF4, kKeyF5, kKeyF8, kKeyF9, kKeyF12, kFunctionKeyCount };

// One record, cleared at every game cycle. Button index 0..3 is button 1..4
// (confirm, cancel, sub, and the fourth pad button).
struct InputState {
  bool up = false, down = false, left = false, right = false;  // up beats down, left beats right
  bool upPressed = false, downPressed = false, leftPressed = false, rightPressed = false;
  bool ctrl = false, shift = false, ctrlPressed = false, shiftPressed = false;
  std::array<bool, 3> mouseHeld{};  // left, right, middle
  std::array<bool, 3> mousePressed{};
  int mouseX = 0, mouseY = 0;  // game units (halved in 16-pixel games at scale 2)
  int mouseDx = 0, mouseDy = 0;
  int prevMouseX = 0, prevMouseY = 0;
  int wheel = 0;
  int dir8 = 0;        // numeric-keypad digit of the held direction, 0 none
  int dir4 = 0;        // the same with diagonals reduced to 8 or 2
  int dirPressed = 0;  // 8, 2, 4, 6 for a direction newly pressed this frame
  int dirChanged = 0;  // dir8 when it differs from the previous frame's
  int pulse4 = 0;      // dirPressed, or dir4 on a key-repeat frame
  int pulse8 = 0;      // dirChanged, or dir8 on a key-repeat frame
  int dirHeldFrames = 0;
  std::array<bool, 4> liveHeld{}, livePressed{};  // read from the devices
  std::array<bool, 4> held{}, pressed{};          // effective: what the game uses
  std::array<int, 2> heldFrames{};                // buttons 1 and 2
  std::array<bool, 2> repeatPulse{};              // buttons 1 and 2
  std::array<uint8_t, 256> keys{};                // by scan code, 1 = down
  uint32_t pad = 0;                               // pad 1 alone, as the kit reports it
  std::array<bool, kFunctionKeyCount> fnHeld{}, fnPressed{};

  bool operator==(const InputState&) const = default;
};

// The previous-frame values the edges are taken against. They live for the
// whole run, so a key held across a return to the title is not seen as
// newly pressed again.
struct InputMemory {
  int dir8 = 0;
  bool up = false, down = false, left = false, right = false;
  std::array<bool, 4> held{}, liveHeld{};
  std::array<bool, 3> mouseHeld{};
  bool ctrl = false, shift = false;
  std::array<bool, kFunctionKeyCount> fnHeld{};
  int rememberedKey = 0;  // scan code the key-input command ignores
  int rememberedPad = 0;  // pad code the pad-input command ignores
};

// Replay hooks: in normal play every frame's logical input is recorded; in
// playback it is taken from the log.
class InputReplay {
 public:
  virtual ~InputReplay() = default;
  virtual bool Playing() const = 0;
  virtual bool EndRequested() const = 0;
  // The input byte: bit 0 up, 1 down, 2 left, 3 right, 4..7 buttons 1..4.
  virtual void RecordFrame(uint8_t input) = 0;
  virtual uint8_t PlayFrame() = 0;
};

uint8_t PackReplayInput(const InputState& state);

// What the update needs from the rest of the runtime.
struct InputContext {
  int frameDivider = 1;
  int tileSize = 32;
  int drawScale = 1;
  int repeatDelay = 16;           // frames at 60 per second (system variable 15)
  int repeatInterval = 5;         // (system variable 16)
  InputReplay* replay = nullptr;  // null: neither recorded nor played back
};

// Refreshes the state from the devices (BeginFrame must already have run).
void UpdateInput(InputState& state, InputMemory& memory, InputDevices& devices, const KeyConfig& config,
                 const InputContext& context);

// Clears the counters, mouse values, repeat pulses and key table.
inline void ResetInput(InputState& state) {
  state = InputState{};
}

// Key-input command support. With `prime` (the command's first frame) the
// key held at that moment is remembered and ignored until it is released;
// another key pressed meanwhile is reported. Returns the keyboard code
// (scan code + 100) of the first key down, 157 for right Ctrl alone, or 0.
// Esc, Backspace, Enter, the Shift keys and Space are never reported.
int ReadNewKeyCode(const InputState& state, InputMemory& memory, bool prime);
// The same for pad 1's buttons 1..8: 301..308 or 0.
int ReadNewPadCode(const InputState& state, InputMemory& memory, bool prime);

}  // namespace lantern
