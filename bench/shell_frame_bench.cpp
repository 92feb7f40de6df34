// Per-frame cost of the shell's own work: input update, function keys,
// frame counting, tint update and the draw decision. It must stay a small
// share of a frame for the headless loop to reach thousands of frames a second.
#include <benchmark/benchmark.h>

#include "platform/keys.h"
#include "platform/kit.h"
#include "shell/frame_pacer.h"
#include "shell/function_keys.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "shell/scene.h"
#include "presentation/screen_effects.h"
#include "support/fake_devices.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

void BM_ShellFrame(benchmark::State& state) {
  Runtime rt;
  testing::ManualClock clock;
  testing::FakeInputDevices keys;
  keys.pad = 0x10;
  keys.mouse = {100, 100, 0, 0};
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
        pacer.DecideDraw(DrawRatio(rt.engine.frameSkipLevel), ReplaySpeed::Normal, false);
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
