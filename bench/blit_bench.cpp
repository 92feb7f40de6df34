// Full-screen (640×480) blits of the software renderer beside a memcpy of the
// same bytes. Each blit reports `x_memcpy`, its processor time over the best
// memcpy time of this run. Goals: None ≤ 1.5, Alpha/Add/Subtract/brightness ≤ 3,
// rotated and zoomed ≤ 8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <vector>

#include "platform/render/renderer.h"

namespace lantern {
namespace {

constexpr int kW = Renderer::kScreenWidth, kH = Renderer::kScreenHeight;

// kind 0: opaque; 1: random alpha per pixel; 2: like a sheet of sprites,
// solid figures on clear ground with soft edges.
Surface Picture(int kind) {
  Surface s(kW, kH);
  uint32_t seed = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t p = 0xFF000000u | (seed >> 8);
      if (kind == 1) p = (p & 0x00FFFFFFu) | ((seed & 0xFF) << 24);
      if (kind == 2) {
        const int dx = x % 32 - 16, dy = y % 32 - 16, r2 = dx * dx + dy * dy;
        const uint32_t a = r2 < 100 ? 255 : r2 < 121 ? 128 : 0;
        p = (p & 0x00FFFFFFu) | (a << 24);
      }
      s.At(x, y) = p;
    }
  return s;
}

// Processor time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Seconds for one memcpy of a screen, the best of many tries.
double MemcpySeconds() {
  static const double seconds = [] {
    std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
    // Batches of 50, so the clock's resolution does not matter.
    double best = 1e9;
    for (int rep = 0; rep < 40; ++rep) {
      const double t0 = ThreadSeconds();
      for (int i = 0; i < 50; ++i) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
      }
      best = std::min(best, (ThreadSeconds() - t0) / 50);
    }
    return best;
  }();
  return seconds;
}

template <class Body>
void Measure(benchmark::State& state, Body body) {
  const double t0 = ThreadSeconds();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const double per = (ThreadSeconds() - t0) / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = per / MemcpySeconds();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
  Measure(state, [&] {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  });
}
BENCHMARK(BM_Memcpy);

// arg 0: blend mode; arg 1: source kind (see Picture).
void BM_Blit(benchmark::State& state) {
  Renderer r;
  const int g = r.CreateGraphic(Picture(static_cast<int>(state.range(1))));
  r.SetBlendMode(static_cast<BlendMode>(state.range(0)), 160);
  Measure(state, [&] { r.Draw(0, 0, g, true); });
}
BENCHMARK(BM_Blit)
    ->ArgNames({"mode", "alpha_src"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}});

void BM_Brightness(benchmark::State& state) {
  Renderer r;
  const int g = r.CreateGraphic(Picture(0));
  r.SetDrawBright(200, 120, 255);
  Measure(state, [&] { r.Draw(0, 0, g, true); });
}
BENCHMARK(BM_Brightness);

// arg 0: blend mode; arg 1: source kind (see Picture).
void BM_RotatedZoomed(benchmark::State& state) {
  Renderer r;
  const int g = r.CreateGraphic(Picture(static_cast<int>(state.range(1))));
  r.SetBlendMode(static_cast<BlendMode>(state.range(0)), 200);
  Measure(state, [&] { r.DrawRotated(320, 240, 1.5, 0.4, g, true); });
}
BENCHMARK(BM_RotatedZoomed)->ArgNames({"mode", "alpha_src"})->ArgsProduct({{0, 1}, {0, 1, 2}});

void BM_Stretched(benchmark::State& state) {
  Renderer r;
  const int g = r.CreateGraphic(Picture(0));
  Measure(state, [&] { r.DrawStretched(0, 0, kW, kH, g, true); });
}
BENCHMARK(BM_Stretched);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
