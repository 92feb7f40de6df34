// Per-frame cost of the shell's own work: input update, function keys,
// frame counting, tint update and the draw decision. It must stay a small
// share of a frame for the headless loop to reach thousands of frames a second.
#include <benchmark/benchmark.h>

#include "platform/keys.h"
#include "platform/kit.h"
#include "shell/frame_pacer.h"
#include "shell/function_keys.h"
#include "shell/input_state.h"
#include "shell/runtime.h"
#include "shell/screen_effects.h"

namespace lantern {
namespace {

class CountingClock : public Clock {
 public:
  uint32_t Millis() override { return now; }
  void Wait(int ms) override { now += ms; }
  uint32_t now = 0;
};

class HeldKeys : public InputDevices {
 public:
  void ReadKeyboard(std::array<uint8_t, 256>& out) override { out = keys; }
  uint32_t ReadPad() override { return 0x10; }
  MouseState ReadMouse() override { return {100, 100, 0, 0}; }
  std::array<uint8_t, 256> keys{};
};

void BM_ShellFrame(benchmark::State& state) {
  Runtime rt;
  CountingClock clock;
  HeldKeys keys;
  keys.keys[dik::kRight] = 1;
  rt.kit.clock = &clock;
  rt.kit.input = &keys;
  FramePacer pacer;
  pacer.Start(clock, 1, 1.0f);
  StartTint(rt.screenEffects, {-100, 50, 0}, 1000000);
  for (auto _ : state) {
    UpdateInput(rt);
    UpdateScreenEffects(rt.screenEffects, rt.frameDivider);
    bool drawn =
        pacer.DecideDraw(FramePacer::DrawRatio(rt.engine.frameSkipLevel), ReplaySpeed::Normal, false);
    benchmark::DoNotOptimize(drawn);
    HandleFunctionKeys(rt);
    CountFrame(rt, true);
    clock.now += 17;
    pacer.EndFrame(clock, ReplaySpeed::Normal);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShellFrame);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
