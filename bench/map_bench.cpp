// Map and character speed:
// - UpdateMap with 200 randomly moving events on a 200 × 200 map while the
//   player walks (goal ≤ 150 µs per frame);
// - IsPassable (goal ≤ 20 ns);
// - CanMove among 200 characters (goal ≤ 200 ns): collisions are found
//   through the per-cell occupancy index, not a scan of every character.
#include <benchmark/benchmark.h>

#include "map/characters.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "platform/reporter.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

class QuietReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

constexpr int32_t kSide = 200;
constexpr int kEvents = 200;

// A 200 × 200 map with scattered walls and 200 events of move type 2
// (random) spread over it; the player stands in the middle.
struct BigMap {
  BigMap() {
    rt.reporter = &reporter;
    MapData& d = rt.map.data;
    d.width = d.height = kSide;
    for (int layer = 0; layer < 3; ++layer) d.layers[layer].assign(kSide * kSide, layer == 0 ? 0 : 100000);
    for (int i = 0; i < kSide * kSide; i += 37) d.layers[0][static_cast<size_t>(i)] = 1;  // walls
    rt.map.attributes.assign(16, 0);
    rt.map.attributes[9] = kAttrAllClosed;
    rt.map.mapNumber = 1;
    for (int e = 0; e < kEvents; ++e) {
      MapEvent ev;
      ev.number = e;
      ev.x = (e * 13) % kSide;
      ev.y = (e * 29 + 7) % kSide;
      EventPage page;
      page.graphic = "npc.png";
      page.route.moveType = 2;
      page.route.moveSpeed = 4;
      page.route.moveFrequency = 0;
      page.route.animationSpeed = 2;
      ev.pages.push_back(page);
      d.events.push_back(ev);
    }
    BuildMapCharacters(rt);
    rt.player = MakePlayer(rt);
    PlaceCharacter(rt, rt.player, kSide / 2, kSide / 2);
  }
  QuietReporter reporter;
  Runtime rt;
};

void BM_UpdateMap200Events(benchmark::State& state) {
  BigMap world;
  Runtime& rt = world.rt;
  int frame = 0;
  for (auto _ : state) {
    rt.input.dir4 = rt.input.dir8 = (frame / 40) % 2 ? 4 : 6;  // the player walks back and forth
    UpdateMap(rt);
    UpdatePlayer(rt);
    ++frame;
  }
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IsPassable(benchmark::State& state) {
  BigMap world;
  const MapState& map = world.rt.map;
  uint32_t i = 0;
  for (auto _ : state) {
    const int32_t cx = static_cast<int32_t>(i * 7 % (2 * kSide - 1)), cy = static_cast<int32_t>(i * 13 % (2 * kSide - 1));
    benchmark::DoNotOptimize(IsPassable(map, cx, cy, 2 + 2 * static_cast<int>(i & 3), false));
    ++i;
  }
}

void BM_CanMove200Characters(benchmark::State& state) {
  BigMap world;
  Runtime& rt = world.rt;
  const Character& mover = rt.map.characters[17];
  uint32_t i = 0;
  for (auto _ : state) {
    const int32_t cx = static_cast<int32_t>(i * 7 % (2 * kSide - 2)), cy = static_cast<int32_t>(i * 13 % (2 * kSide - 2));
    benchmark::DoNotOptimize(CanMove(rt, mover, cx, cy, 2 + 2 * static_cast<int>(i & 3)));
    ++i;
  }
}

BENCHMARK(BM_UpdateMap200Events);
BENCHMARK(BM_IsPassable);
BENCHMARK(BM_CanMove200Characters);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
