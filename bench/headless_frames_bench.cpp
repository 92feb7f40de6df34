// Headless frames per second of a title screen with every frame drawn and
// no frame pacing, and the peak memory of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "support/game_folder.h"
#include "support/headless_session.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

// Runs `frames` frames of a small game (a parallel event counting frames,
// tint and flash commands) on the headless kit, pacing off.
void RunTitle(const TempGame& game, int64_t frames) {
  RunHeadlessSession(game.Files(), frames, [](Runtime&) { return true; });
}

void BM_HeadlessTitleFrames(benchmark::State& state) {
  TempGame game;
  GameSpec spec;
  spec.title = "Lantern ベンチ";
  CommonEvent pulse;
  pulse.trigger = 3;
  pulse.commands = Script({Add(V(0), 1), Cmd(151, {200 | (180 << 8) | (120 << 16) | (1 << 24), 30}), Wait(60),
                           EventCommand{}});
  spec.commonEvents.push_back(pulse);
  WriteGame(game, spec);
  const int64_t frames = state.range(0);
  for (auto _ : state) RunTitle(game, frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_HeadlessTitleFrames)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lantern::testing

BENCHMARK_MAIN();
