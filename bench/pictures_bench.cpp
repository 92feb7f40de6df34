// Drawing 100 image pictures, each rotated and zoomed with per-pixel alpha
// and an opacity below 255, on the 640×480 screen. Goal: ≤ 3 ms per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/render/png_writer.h"
#include "presentation/pictures/pictures.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// A 64 × 64 disc with a soft edge on clear ground, in varied colours.
Surface Sprite() {
  Surface s(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int dx = x - 32, dy = y - 32, r2 = dx * dx + dy * dy;
      const uint32_t a = r2 < 784 ? 255 : r2 < 1024 ? 128 : 0;
      s.At(x, y) = PackRgb(x * 4, y * 4, 128, static_cast<int>(a));
    }
  return s;
}

void BM_HundredTurnedZoomedPictures(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lantern-pictures-bench";
  std::filesystem::create_directories(dir / "Data");
  Runtime rt;
  rt.files = FileLayer(dir);
  WriteResult w = rt.files.WriteAtomic("Data\\disc.png", EncodePng(Sprite(), true));
  if (!w.ok) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  for (int i = 0; i < 100; ++i) {
    PictureArgs a;
    a.name = "disc.png";
    a.x = 20 + (i % 10) * 60;
    a.y = 20 + (i / 10) * 45;
    a.anchor = 1;
    a.zoom = 150;
    a.angle = 150 + i * 37;
    a.opacity = 200;
    ShowPicture(rt, i + 1, PictureRequestKind::ShowImage, a);
  }
  rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
  for (auto _ : state) {
    DrawPictures(rt, false);
    DrawPictures(rt, true);
    benchmark::DoNotOptimize(rt.renderer.Screen().pixels.data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HundredTurnedZoomedPictures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
