// The map scene: one full frame (three layers with autotiles on every cell,
// 100 characters with shadows, a panorama and a fog) at tile sizes 32 and
// 16, beside a memcpy of one 640×480 frame in the same run; and the demo
// game run headless from its title onto its map with every frame drawn,
// with its peak memory. Goals: ≤ 1.5 ms (T = 32, ≤ 25× the memcpy), ≤ 2 ms
// (T = 16), ≥ 2,000 frames/s by processor time, ≤ 64 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "data/data_fixtures.h"
#include "presentation/scene/map_draw.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "platform/files.h"
#include "platform/headless/headless_kit.h"
#include "platform/render/png_writer.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/headless_session.h"

namespace lantern {
namespace {

using testing::TempGame;

double ProcessSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double MemcpySeconds() {
  std::vector<uint32_t> a(640 * 480, 1), b(640 * 480);
  double best = 1e9;
  for (int rep = 0; rep < 40; ++rep) {
    const double t0 = ProcessSeconds();
    for (int i = 0; i < 50; ++i) {
      std::memcpy(b.data(), a.data(), a.size() * 4);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    best = std::min(best, (ProcessSeconds() - t0) / 50);
  }
  return best;
}

// An image whose pixels vary, with clear areas where `holes` is set (like
// real tiles and sprites).
Surface Noise(int w, int h, uint32_t seed, bool holes) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t p = 0xFF000000u | (seed >> 8);
      if (holes && ((x / 4 + y / 4) % 3 == 0)) p &= 0x00FFFFFFu;
      s.At(x, y) = p;
    }
  return s;
}

struct FrameScene {
  explicit FrameScene(int t) {
    rt.files = game.Files();
    rt.tileSize = t;
    rt.drawScale = t == 16 ? 2 : 1;
    auto put = [&](const char* name, const Surface& s) { game.Write(std::string("Data\\") + name, EncodePng(s, true)); };
    put("base.png", Noise(8 * t, 4 * t, 1, false));
    put("a0.png", Noise(3 * t, 5 * t, 2, false));
    put("a1.png", Noise(4 * t, 5 * t, 3, true));
    put("a2.png", Noise(2 * t, 5 * t, 4, true));
    put("chara.png", Noise(6 * t, 6 * t, 5, true));
    put("shadow.png", Noise(6 * t, t, 6, true));
    put("sky.png", Noise(640 / rt.drawScale, 480 / rt.drawScale, 7, false));
    put("fog.png", Noise(256, 256, 8, true));
    Database& sys = rt.databases.system;
    sys = testing::EmptyDatabase();
    for (int type = 0; type < 9; ++type) testing::AddType(sys, {{2000}}, {{std::string()}});
    testing::AddType(sys, {{2000}}, {{std::string("shadow.png")}});
    for (int type = 10; type < 13; ++type) testing::AddType(sys, {{2000}}, {{std::string()}});
    testing::AddType(sys, {{2000}, {1000}, {1001}, {1002}},
                     {{std::string("sky.png"), 3, 1, 2}, {std::string("fog.png"), 5, 2, 1}});
    rt.gameInfo.settingBytes.assign(16, 0);
    rt.gameInfo.settingBytes[kSettingWalkPatterns] = 3;
    rt.gameInfo.settingBytes[kSettingShadows] = 1;
    rt.engine = DefaultEngineValues(t);
    rt.engine.panoramaImage = 0;
    rt.engine.fogImage = 1;
    rt.engine.fogOpacity = 100;

    MapState& map = rt.map;
    map.mapNumber = 1;
    map.data.width = 40;
    map.data.height = 30;
    map.baseImage = "base.png";
    map.autotileImages = {"a0.png", "a1.png", "a2.png", "", "", "", ""};
    map.attributes.assign(8 + 32, 0);
    map.attributes[3] = kAttrRowOrder;
    map.attributes[4] = kAttrUpper;
    for (int layer = 0; layer < 3; ++layer) {
      auto& cells = map.data.layers[static_cast<size_t>(layer)];
      cells.resize(40 * 30);
      for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = (layer + 2) * 100000 + static_cast<int32_t>((i * 7) % 5) * 1111;
    }
    map.cameraX = 4 * (3 * t + 5);
    map.cameraY = 4 * (2 * t + 3);
    for (int i = 0; i < 100; ++i) {
      Character c;
      c.eventNumber = i;
      c.graphic = "chara.png";
      c.eightDirectionGraphics = true;
      c.cellX = 6 + (i % 10) * 4;
      c.cellY = 4 + (i / 10) * 3;
      c.fineX = 2 * t * c.cellX;
      c.fineY = 2 * t * c.cellY;
      c.direction = static_cast<int16_t>(2 + 2 * (i % 4));
      c.pattern = static_cast<int16_t>(i % 3);
      c.shadow = 0;
      map.characters.push_back(c);
    }
    Draw();  // loads every image
  }
  void Draw() {
    rt.renderer.Clear();
    DrawMapScene(rt);
    benchmark::DoNotOptimize(rt.renderer.Screen().pixels.data());
    ++rt.map.frameCounter %= 240;
  }
  TempGame game;
  Runtime rt;
};

void BM_MapFrame(benchmark::State& state) {
  FrameScene scene(static_cast<int>(state.range(0)));
  const double copy = MemcpySeconds();
  const double t0 = ProcessSeconds();
  for (auto _ : state) scene.Draw();
  const double per = (ProcessSeconds() - t0) / static_cast<double>(state.iterations());
  state.counters["ms/frame"] = per * 1e3;
  state.counters["x_memcpy"] = per / copy;
}
BENCHMARK(BM_MapFrame)->ArgName("T")->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// The demo game, built from its sources and generators by games/demo/build.py.
std::filesystem::path BuildDemo() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path out = std::filesystem::path(LANTERN_BINARY_DIR) / "bench-demo";
    std::string build = std::string("python3 ") + LANTERN_SOURCE_DIR + "/games/demo/build.py --tool " +
                        LANTERN_BINARY_DIR + "/lantern-tool " + out.string() + " >/dev/null";
    if (std::system(build.c_str()) != 0)
      std::fprintf(stderr, "cannot build the demo\n");
    return out;
  }();
  return dir;
}

void BM_DemoHeadless(benchmark::State& state) {
  const std::filesystem::path game = BuildDemo();
  const int64_t frames = state.range(0);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = ProcessSeconds();
    testing::RunHeadlessSession(FileLayer(game), frames, [](Runtime&) { return true; });
    cpu += ProcessSeconds() - t0;
  }
  state.counters["frames/s (cpu)"] = static_cast<double>(frames) * state.iterations() / cpu;
  // Peak memory of the program itself playing the demo, in a process of its
  // own (the largest child so far: the tool and the generators are smaller).
  std::string run = std::string(LANTERN_BINARY_DIR) + "/lantern --headless --no-wait --frames " +
                    std::to_string(frames) + " --game " + game.string() + " 2>/dev/null";
  if (std::system(run.c_str()) == 0) {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
}
BENCHMARK(BM_DemoHeadless)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
