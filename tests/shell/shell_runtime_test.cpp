// The shell's per-frame calls on a whole Runtime, as the scene loop makes them.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/kit.h"
#include "shell/frame_pacer.h"
#include "shell/function_keys.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "shell/scene.h"
#include "support/fake_devices.h"

namespace lantern {
namespace {

// A window that ignores titles and frames and keeps the last size factor set, so the F4 effect can
// be checked.
class SizeWindow : public Window {
 public:
  void SetTitle(std::string_view) override {}
  void Present(const Surface&) override {}
  bool PumpMessages() override { return false; }
  void SetSizeFactor(double f) override { factor = f; }
  double factor = 1.0;
};

struct Fixture {
  Runtime rt;
  testing::ManualClock clock;
  testing::FakeInputDevices keys;
  SizeWindow window;
  Fixture() {
    rt.kit.clock = &clock;
    rt.kit.input = &keys;
    rt.kit.window = &window;
  }
  // The same call order the scene loop uses. The clock then moves 17 ms, so the next frame sees
  // the time advanced.
  void Frame() {
    UpdateInput(rt);
    HandleFunctionKeys(rt);
    CountFrame(rt, true);
    clock.now += 17;
  }
};

TEST(ShellFrame, FunctionKeysActOnTheRuntime) {
  Fixture f;
  f.keys.keys[dik::kF5] = 1;
  f.Frame();
  EXPECT_EQ(f.rt.engine.frameSkipLevel, 1);
  // A key held over from the previous frame does not step the level again; only a new press does.
  f.Frame();  // still held: no second step
  EXPECT_EQ(f.rt.engine.frameSkipLevel, 1);
  f.keys.keys[dik::kF5] = 0;
  f.keys.keys[dik::kF4] = 1;
  f.keys.keys[dik::kF12] = 1;
  // Both keys are pressed in one frame: the size factor goes from 1.0 to 2.0 and runState stays at
  // 0.
  f.Frame();
  EXPECT_EQ(f.window.factor, 2.0);
  EXPECT_EQ(f.rt.frame.runState, 0);
}

TEST(ShellFrame, MouseAndPlayTimeReachTheSystemVariables) {
  Fixture f;
  f.keys.mouse = {123, 45, 0, 0};
  for (int i = 0; i < 61; ++i) f.Frame();  // 61 frames of 17 ms: one whole second has passed
  EXPECT_EQ(f.rt.engine.mouseX, 123);
  EXPECT_EQ(f.rt.engine.mouseY, 45);
  EXPECT_EQ(f.rt.engine.playSeconds, 1);
  // Input is read before the clock moves, so the 61st frame sees 60 × 17 = 1020 ms: 1 whole second
  // and 20 ms left over.
  EXPECT_EQ(f.rt.engine.playMillis, 60 * 17 - 1000);
  EXPECT_EQ(f.rt.frameClock.internalFps, 60);
}

}  // namespace
}  // namespace lantern
