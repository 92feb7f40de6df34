/*
 * Checks how UpdateInput turns one frame of keyboard, pad and mouse readings into the InputState
 * the game reads: directions, buttons, held counts, repeat pulses, press edges, mouse, replay, and
 * the capture helpers ReadNewKeyCode and ReadNewPadCode. Most tests drive the Input harness and
 * call Frame once per simulated frame. InputMemory carries one frame into the next, so edges only
 * appear when the same harness runs its frames in order.
 */
#include "input/input_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/button_latch.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "input/key_config.h"
#include "support/fake_devices.h"

namespace lantern {
namespace {

using FakeDevices = testing::FakeInputDevices;

// PlayFrame returns next on every call and each RecordFrame appends its byte, so a test switches
// modes by setting the public fields between frames.
class FakeReplay : public InputReplay {
 public:
  bool Playing() const override { return playing; }
  bool EndRequested() const override { return endRequested; }
  void RecordFrame(uint8_t input) override { recorded.push_back(input); }
  uint8_t PlayFrame() override { return next; }
  bool playing = false, endRequested = false;
  uint8_t next = 0;
  std::vector<uint8_t> recorded;
};

struct Input {
  InputState state;
  InputMemory memory;
  FakeDevices devices;
  KeyConfig config;
  InputContext context;
  void Frame() { UpdateInput(state, memory, devices, config, context); }
  // The fake keyboard array marks a key down with 0x80 and up with 0.
  void Key(int scanCode, bool down) { devices.keys[scanCode] = down ? 0x80 : 0; }
};

// Codes follow the numeric keypad: 8 up, 2 down, 4 left, 6 right, 7 9 1 3 for diagonals. Opposite
// keys resolve to up or left. dir4 keeps only the vertical part of a diagonal, so up plus left
// gives dir8 7 and dir4 8. Numpad keys, W A S D and pad bits all feed the same result, and a
// non-direction key gives 0.
TEST(Input, DirectionPriorityAndCodes) {
  struct Row {
    std::vector<int> keys;
    uint32_t pad;
    int dir8, dir4;
  } rows[] = {
      {{dik::kUp, dik::kDown}, 0, 8, 8},     // up beats down
      {{dik::kLeft, dik::kRight}, 0, 4, 4},  // left beats right
      {{dik::kUp, dik::kLeft}, 0, 7, 8},
      {{dik::kUp, dik::kRight}, 0, 9, 8},
      {{dik::kDown, dik::kLeft}, 0, 1, 2},
      {{dik::kNumpad2, dik::kNumpad6}, 0, 3, 2},
      {{dik::kW}, 0, 8, 8},  // W A S D as well
      {{dik::kS, dik::kD}, 0, 3, 2},
      {{}, padbits::kLeft, 4, 4},
      {{dik::kNumpad8}, padbits::kRight, 9, 8},
      {{dik::kZ}, 0, 0, 0},
  };
  for (const auto& row : rows) {
    Input in;
    for (int k : row.keys) in.Key(k, true);
    in.devices.pad = row.pad;
    in.Frame();
    EXPECT_EQ(in.state.dir8, row.dir8) << row.keys.size() << " keys, pad " << row.pad;
    EXPECT_EQ(in.state.dir4, row.dir4) << row.keys.size() << " keys, pad " << row.pad;
    EXPECT_FALSE(in.state.up && in.state.down);
    EXPECT_FALSE(in.state.left && in.state.right);
  }
}

// Frames (counted from 1) on which holding a direction gives a 4-direction pulse.
std::vector<int> PulseFrames(int divider, int frames) {
  Input in;
  in.context.frameDivider = divider;
  in.Key(dik::kRight, true);
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    in.Frame();
    // pulse4 is 0 except on pulse frames, where it carries the held direction (6 for right).
    if (in.state.pulse4) {
      EXPECT_EQ(in.state.pulse4, 6);
      out.push_back(f);
    }
  }
  return out;
}

// At divider 1 the pulses come on the first frame, 15 frames later, then every 5. At divider 2 the
// gaps become 7 and then 2.
TEST(Input, KeyRepeatAtSixtyAndThirtyFramesPerSecond) {
  EXPECT_EQ(PulseFrames(1, 36), (std::vector<int>{1, 16, 21, 26, 31, 36}));
  EXPECT_EQ(PulseFrames(2, 14), (std::vector<int>{1, 8, 10, 12, 14}));
}

// With delay 3 and interval 1, repeats fall on held frames 3, 4, 5 and 6. heldFrames counts from 1
// and is 0 on the first frame after release.
TEST(Input, ButtonRepeatUsesTheScriptsDelayAndInterval) {
  Input in;
  in.context.repeatDelay = 3;
  in.context.repeatInterval = 1;
  in.Key(dik::kEnter, true);
  std::vector<int> pulses;
  for (int f = 1; f <= 6; ++f) {
    in.Frame();
    EXPECT_EQ(in.state.heldFrames[0], f);
    if (in.state.repeatPulse[0]) pulses.push_back(f);
  }
  EXPECT_EQ(pulses, (std::vector<int>{3, 4, 5, 6}));
  in.Key(dik::kEnter, false);
  in.Frame();
  EXPECT_EQ(in.state.heldFrames[0], 0);
}

// Adding left to a held up moves dir8 from 8 to 7. dirChanged reports 7 and pulse4 reports 4, the
// direction just added. dirHeldFrames keeps counting (2) instead of restarting, and both edges
// clear on the next frame.
TEST(Input, EdgesAndTheChangedDirection) {
  Input in;
  in.Key(dik::kUp, true);
  in.Frame();
  EXPECT_TRUE(in.state.upPressed);
  EXPECT_EQ(in.state.dirPressed, 8);
  EXPECT_EQ(in.state.pulse8, 8);
  in.Key(dik::kLeft, true);
  in.Frame();
  EXPECT_FALSE(in.state.upPressed);
  EXPECT_TRUE(in.state.leftPressed);
  EXPECT_EQ(in.state.dirChanged, 7);
  EXPECT_EQ(in.state.pulse4, 4);
  EXPECT_EQ(in.state.dirHeldFrames, 2);
  in.Frame();
  EXPECT_EQ(in.state.dirChanged, 0);
  EXPECT_EQ(in.state.pulse4, 0);
  in.Key(dik::kUp, false);
  in.Key(dik::kLeft, false);
  in.Frame();
  EXPECT_EQ(in.state.dirHeldFrames, 0);
  EXPECT_EQ(in.state.dirChanged, 0);  // 0 is the same as "no direction": no change reported
}

// For each row only the named button is held; pressed is true on the first frame and false on the
// second while the input is still down.
TEST(Input, ButtonSources) {
  struct Row {
    int key;
    uint32_t pad;
    int button;
  } rows[] = {
      {dik::kZ, 0, 0},          {dik::kEnter, 0, 0},  {dik::kSpace, 0, 0},     {0, 0x10, 0},
      {dik::kX, 0, 1},          {dik::kEscape, 0, 1}, {dik::kBackspace, 0, 1}, {dik::kInsert, 0, 1},
      {dik::kNumpad0, 0, 1},    {0, 0x20, 1},         {dik::kC, 0, 2},         {dik::kLeftShift, 0, 2},
      {dik::kRightShift, 0, 2}, {0, 0x40, 2},         {0, 0x4000, 3},
  };
  for (const auto& row : rows) {
    Input in;
    if (row.key) in.Key(row.key, true);
    in.devices.pad = row.pad;
    in.Frame();
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(in.state.held[b], b == row.button)
          << "key " << row.key << " pad " << row.pad << " button " << b;
    EXPECT_TRUE(in.state.pressed[row.button]);
    in.Frame();
    EXPECT_FALSE(in.state.pressed[row.button]);
  }
}

TEST(Input, ReassignedKeyMovesWithTheConfiguration) {
  Input in;
  // 145 is a key code, scan code plus 100. The swap moves Z, the old confirm key, onto cancel.
  SetButtonKey(in.config, 145, 0, true, nullptr);  // X to confirm: cancel gets Z
  in.Key(dik::kX, true);
  in.Frame();
  EXPECT_TRUE(in.state.held[0]);
  EXPECT_FALSE(in.state.held[1]);
  in.Key(dik::kX, false);
  in.Key(dik::kZ, true);
  in.Frame();
  EXPECT_TRUE(in.state.held[1]);
}

// Halving with bounds at both ends: 700 and -30 give 320 and -5, while 100 and 480 give 50 and
// 240. Deltas use the halved values: 320 from 0, then 50 - 320 = -270 and 240 - (-5) = 245. Bits 1
// and 4 are buttons 0 and 2. On the second frame button 0 is still down, so no press edge shows.
TEST(Input, MouseIsClampedAndHalvedInSmallTileGames) {
  Input in;
  in.context.tileSize = 16;
  in.context.drawScale = 2;
  in.devices.mouse = {700, -30, 1 | 4, 3};
  in.Frame();
  EXPECT_EQ(in.state.mouseX, 320);
  EXPECT_EQ(in.state.mouseY, -5);
  EXPECT_EQ(in.state.mouseDx, 320);
  EXPECT_EQ(in.state.wheel, 3);
  EXPECT_EQ(in.state.mouseHeld, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(in.state.mousePressed, (std::array<bool, 3>{true, false, true}));
  in.devices.mouse = {100, 480, 1, 0};
  in.Frame();
  EXPECT_EQ(in.state.mouseX, 50);
  EXPECT_EQ(in.state.mouseY, 240);
  EXPECT_EQ(in.state.mouseDx, -270);
  EXPECT_EQ(in.state.mouseDy, 245);
  EXPECT_EQ(in.state.mousePressed, (std::array<bool, 3>{}));
}

TEST(Input, CtrlShiftAndFunctionKeyEdges) {
  Input in;
  in.Key(dik::kRightCtrl, true);
  in.Key(dik::kF12, true);
  in.Frame();
  EXPECT_TRUE(in.state.ctrl && in.state.ctrlPressed);
  EXPECT_TRUE(in.state.fnPressed[kKeyF12]);
  in.Frame();
  EXPECT_TRUE(in.state.ctrl);
  EXPECT_FALSE(in.state.ctrlPressed);
  EXPECT_TRUE(in.state.fnHeld[kKeyF12]);
  EXPECT_FALSE(in.state.fnPressed[kKeyF12]);
}

// Memory keeps the previous frame across ResetInput, so keys held through it get no new press
// edge.
TEST(Input, KeyHeldAcrossAGameCycleIsNotPressedAgain) {
  Input in;
  in.Key(dik::kF12, true);
  in.Key(dik::kZ, true);
  in.Frame();
  ResetInput(in.state);  // a new game cycle; the previous-frame values stay
  in.Frame();
  EXPECT_FALSE(in.state.fnPressed[kKeyF12]);
  EXPECT_FALSE(in.state.pressed[0]);
  EXPECT_TRUE(in.state.held[0]);
}

// Devices that report through latches, as the window backend does: the
// test sends presses and releases between frames, and by the time a frame
// reads them every button is up again unless `held` says otherwise.
struct LatchedDevices : InputDevices {
  // Only the single key named by heldKey asks its latch to stay down; pad and mouse latches never
  // do.
  void ReadKeyboard(std::array<uint8_t, 256>& out) override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = keys.Read(i, heldKey == static_cast<int>(i));
  }
  uint32_t ReadPad() override {
    uint32_t bits = 0;
    for (size_t i = 0; i < 32; ++i)
      if (pad.Read(i, false)) bits |= 1u << i;
    return bits;
  }
  MouseState ReadMouse() override {
    MouseState m;
    for (size_t b = 0; b < 3; ++b)
      if (mouse.Read(b, false)) m.buttons |= 1 << b;
    return m;
  }
  ButtonLatch<256> keys;
  ButtonLatch<32> pad;
  ButtonLatch<3> mouse;
  int heldKey = -1;
};

// A press and release between two frames is pressed in the next frame and
// released in the one after, for keys, pad buttons and mouse buttons alike.
TEST(Input, TapsBetweenFramesAreNeverLost) {
  // Pad latch 5 is bit 0x20, which drives button 1, and pad latch 1 drives left.
  struct Row {
    const char* name;
    void (*tap)(LatchedDevices&);
    bool (*down)(const InputState&);
  } rows[] = {
      {"key Z",
       [](LatchedDevices& d) { d.keys.Change(dik::kZ, true), d.keys.Change(dik::kZ, false); },
       [](const InputState& s) { return s.held[0]; }},
      {"pad button 2",
       [](LatchedDevices& d) { d.pad.Change(5, true), d.pad.Change(5, false); },
       [](const InputState& s) { return s.held[1]; }},
      {"pad left",
       [](LatchedDevices& d) { d.pad.Change(1, true), d.pad.Change(1, false); },
       [](const InputState& s) { return s.left; }},
      {"right mouse button",
       [](LatchedDevices& d) { d.mouse.Change(1, true), d.mouse.Change(1, false); },
       [](const InputState& s) { return s.mouseHeld[1]; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InputState state;
    InputMemory memory;
    LatchedDevices devices;
    KeyConfig config;
    InputContext context;
    auto frame = [&] { UpdateInput(state, memory, devices, config, context); };
    frame();
    row.tap(devices);
    frame();
    EXPECT_TRUE(row.down(state));
    EXPECT_TRUE(state.pressed[0] || state.pressed[1] || state.leftPressed || state.mousePressed[1]);
    frame();
    EXPECT_FALSE(row.down(state));
    // Three taps between two frames: the last one still shows.
    for (int i = 0; i < 3; ++i) row.tap(devices);
    frame();
    EXPECT_TRUE(row.down(state));
    frame();
    EXPECT_FALSE(row.down(state));
  }
}

// A held key let go and pressed again between two frames is released for a
// frame and pressed again in the next.
TEST(Input, ARepressOfAHeldKeyBetweenFramesIsSeen) {
  InputState state;
  InputMemory memory;
  LatchedDevices devices;
  KeyConfig config;
  InputContext context;
  auto frame = [&] { UpdateInput(state, memory, devices, config, context); };
  // Marking Z held keeps it down across frames until the queued release and press.
  devices.keys.Change(dik::kZ, true);
  devices.heldKey = dik::kZ;
  frame();
  ASSERT_TRUE(state.pressed[0]);
  frame();
  devices.keys.Change(dik::kZ, false);
  devices.keys.Change(dik::kZ, true);
  // The release and the repress queued between frames come out one per frame: released here,
  // pressed on the next frame, then held without an edge.
  frame();
  EXPECT_FALSE(state.held[0]);
  frame();
  EXPECT_TRUE(state.pressed[0]);
  frame();
  EXPECT_TRUE(state.held[0]);
  EXPECT_FALSE(state.pressed[0]);
}

// This frame packs up, X (cancel) and pad bit 0x4000 into one byte as 0x01 | 0x20 | 0x80. During
// playback, the byte from PlayFrame replaces the directions and buttons, while liveHeld still
// shows the live cancel key. Once EndRequested is set, the frame leaves the state unchanged.
TEST(Input, RecordsEachFrameAndPlaysTheLogBack) {
  Input in;
  FakeReplay replay;
  in.context.replay = &replay;
  in.Key(dik::kUp, true);
  in.Key(dik::kX, true);
  in.devices.pad = 0x4000;
  in.Frame();
  EXPECT_EQ(replay.recorded, (std::vector<uint8_t>{0x01 | 0x20 | 0x80}));

  replay.playing = true;
  replay.next = 0x08 | 0x10;  // right and confirm from the log
  in.Key(dik::kX, false);
  in.Key(dik::kKanji, true);  // live cancel during playback
  in.Frame();
  EXPECT_TRUE(in.state.right);
  EXPECT_FALSE(in.state.up);
  EXPECT_EQ(in.state.held, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_TRUE(in.state.pressed[0]);
  EXPECT_TRUE(in.state.liveHeld[1]);
  EXPECT_EQ(replay.recorded.size(), 1u);  // nothing recorded during playback

  InputState before = in.state;
  replay.endRequested = true;
  in.Key(dik::kKanji, false);
  in.Frame();
  EXPECT_EQ(in.state, before);  // the end has been requested: input stands still
}

// Calling with true starts a capture and ignores the keys then held. Later calls return a newly
// pressed key's code (Z 144, X 145) or 0. An ignored key counts again only after it has been
// released and pressed anew.
TEST(Input, KeyInputCommandIgnoresTheKeyHeldWhenItStarts) {
  Input in;
  InputMemory& m = in.memory;
  in.Key(dik::kZ, true);
  in.Frame();
  ReadNewKeyCode(in.state, m, true);  // the command starts while Z is held
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, m, false), 0);
  in.Key(dik::kX, true);  // X pressed meanwhile
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, m, false), 145);

  ReadNewKeyCode(in.state, m, true);  // again, with Z and X held
  in.Key(dik::kX, false);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, m, false), 0);  // Z still held: ignored
  in.Key(dik::kZ, false);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, m, false), 0);
  in.Key(dik::kZ, true);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, m, false), 144);  // released and pressed again
}

// The starting call returns 0 although Escape, Backspace, Enter, both Shifts and Space are all
// newly down. Right Ctrl then gives 157 and F1 gives 0x3B plus 100.
TEST(Input, KeyInputSkipsMenuKeysAndReportsRightCtrl) {
  Input in;
  for (int k : {dik::kEscape, dik::kBackspace, dik::kEnter, dik::kLeftShift, dik::kRightShift, dik::kSpace})
    in.Key(k, true);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, in.memory, true), 0);
  in.Key(dik::kRightCtrl, true);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, in.memory, false), 157);
  in.Key(dik::kF1, true);
  in.Frame();
  EXPECT_EQ(ReadNewKeyCode(in.state, in.memory, false), 0x3B + 100);
}

// The starting call returns 302 for the button already down, yet the next call ignores it. After
// release, pressing it again alongside bit 0x800 gives 302.
TEST(Input, PadInputCommandIgnoresTheButtonHeldWhenItStarts) {
  Input in;
  in.devices.pad = 0x20;  // button 2
  in.Frame();
  EXPECT_EQ(ReadNewPadCode(in.state, in.memory, true), 302);
  EXPECT_EQ(ReadNewPadCode(in.state, in.memory, false), 0);
  in.devices.pad = 0;
  in.Frame();
  EXPECT_EQ(ReadNewPadCode(in.state, in.memory, false), 0);
  in.devices.pad = 0x800 | 0x20;
  in.Frame();
  EXPECT_EQ(ReadNewPadCode(in.state, in.memory, false), 302);
}

}  // namespace
}  // namespace lantern
