// A frame of the player's own scenes: the settings scene over a paused game
// and the launcher's list, each read, drawn and presented. Both must draw
// in well under a millisecond, a small share of a 16 ms frame.
#include <benchmark/benchmark.h>

#include "frontend/launcher.h"
#include "frontend/player_layer.h"
#include "frontend/settings_scene.h"
#include "platform/fonts/font_system.h"
#include "platform/headless/headless_kit.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

void BM_SettingsSceneFrame(benchmark::State& state) {
  HeadlessKit kit;
  Runtime rt;
  rt.kit = kit.Interfaces();
  rt.playerLayer.settings.keyboard.Set({PhysicalInput::Device::Keyboard, 0x11}, GameInput::Up);
  rt.playerLayer.settingsRequested = true;
  UpdateSettingsScene(rt);  // opens it, makes the font
  for (auto _ : state) {
    kit.BeginFrame(0);
    benchmark::DoNotOptimize(UpdateSettingsScene(rt));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_LauncherFrame(benchmark::State& state) {
  HeadlessKit kit;
  FontSystem fonts;
  std::vector<LauncherGame> games;
  for (int i = 0; i < 40; ++i)
    games.push_back({"Game number " + std::to_string(i), "/home/player/Games/Game number " + std::to_string(i), i < 5});
  LauncherScene scene(kit.Interfaces(), fonts, nullptr, std::move(games), "/home/player");
  Surface frame(640, 480);
  scene.Draw(frame);
  for (auto _ : state) {
    kit.BeginFrame(0);
    benchmark::DoNotOptimize(scene.Update());
    scene.Draw(frame);
    kit.Present(frame);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LauncherFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
