#include "map/tile_queries.h"

#include <algorithm>
#include <limits>

#include "map/map_state.h"

namespace lantern {
namespace {

bool Loaded(const MapState& map) {
  const MapData& d = map.data;
  return d.width > 0 && d.height > 0 && !d.layers[0].empty();
}

int32_t Wrap(int32_t a, int32_t n) {
  int32_t r = a % n;
  return r < 0 ? r + n : r;
}

// Tile index under cell (cx, cy) of `layer`; the cell is wrapped onto the map.
int32_t IndexAt(const MapState& map, int layer, int32_t cx, int32_t cy) {
  const MapData& d = map.data;
  int32_t x = Wrap(cx, 2 * d.width) / 2, y = Wrap(cy, 2 * d.height) / 2;
  const auto& cells = d.layers[static_cast<size_t>(layer)];
  size_t at = static_cast<size_t>(x) * static_cast<size_t>(d.height) + static_cast<size_t>(y);
  return at < cells.size() ? TileIndex(cells[at]) : -1;
}

// The attribute word of a tile index; false when the tileset has no word for it.
bool Attribute(const MapState& map, int32_t index, uint32_t& out) {
  if (index < 0 || static_cast<size_t>(index) >= map.attributes.size()) return false;
  out = map.attributes[static_cast<size_t>(index)];
  return true;
}

uint32_t AttributeOr0(const MapState& map, int layer, int32_t cx, int32_t cy) {
  uint32_t a = 0;
  return Attribute(map, IndexAt(map, layer, cx, cy), a) ? a : 0;
}

// Cells so far out that a neighbour's coordinate would overflow are on no map.
bool Extreme(int32_t cx, int32_t cy) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min() + 1, kHigh = std::numeric_limits<int32_t>::max() - 1;
  return cx < kLow || cx > kHigh || cy < kLow || cy > kHigh;
}

}  // namespace

bool IsInsideMap(const MapState& map, int32_t cx, int32_t cy) {
  if (!Loaded(map)) return false;
  const int64_t w = map.data.width, h = map.data.height;
  // A character covers two cells across, so the last column cannot hold its left cell.
  return (map.loopX || (cx >= 0 && cx < 2 * w - 1)) && (map.loopY || (cy >= 0 && cy < 2 * h));
}

bool IsPassable(const MapState& map, int32_t cx, int32_t cy, int32_t dir, bool fullSteps) {
  if (Extreme(cx, cy)) return false;
  if (!IsInsideMap(map, cx, cy + 1)) return false;
  // Any other direction (0: standing, or a jump) keeps only the refusals
  // that do not depend on a side.
  const bool side = dir == 2 || dir == 4 || dir == 6 || dir == 8;
  const uint32_t mask = side ? 1u << (dir / 2 - 1) : 0;
  const bool cxOdd = (cx & 1) != 0, cyOdd = (cy & 1) != 0;
  bool decided = false;
  for (int layer = 2; layer >= 0; --layer) {
    bool marked = false;
    for (int i = 0; i < 2; ++i) {
      const int32_t x = cx + i, y = cy + 1;
      const int32_t index = IndexAt(map, layer, x, y);
      if (layer > 0 && index == 0) continue;  // the empty cell on an upper layer
      uint32_t a = 0;
      if (!Attribute(map, index, a)) return false;
      if (a & kAttrQuarters) {
        static constexpr uint32_t kQuarter[2][2] = {{0x08, 0x04}, {0x02, 0x01}};  // [y odd][x odd]
        if (a & kQuarter[y & 1][x & 1]) return false;
        continue;
      }
      if (decided) continue;
      if (dir == 6 && i == 0 && (a & kAttrRightClosed) && cxOdd) return false;
      if (dir == 4 && i == 1 && (a & kAttrLeftClosed) && cxOdd) return false;
      if (fullSteps) {
        if (a & mask) return false;
      } else if (a & mask) {
        if (dir == 6 && i == 0 && !cxOdd) return false;
        if (dir == 4 && i == 0 && !cxOdd) return false;
        if (dir == 2 && !cyOdd) return false;
        if (dir == 8 && cyOdd) return false;
      }
      if ((a & kAttrAllClosed) == kAttrAllClosed) return false;
      if (!(a & kAttrUpper)) marked = true;
    }
    if (marked) decided = true;
  }
  return true;
}

int32_t TileTagAt(const MapState& map, int32_t cx, int32_t cy) {
  if (!Loaded(map) || map.mapNumber < 0 || Extreme(cx, cy)) return 0;
  const auto& tags = map.tileset.tags;
  for (int layer = 2; layer >= 0; --layer) {
    int32_t best = 0;
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) {
        int32_t index = IndexAt(map, layer, cx + dx, cy + dy);
        if (index >= 0 && static_cast<size_t>(index) < tags.size()) best = std::max<int32_t>(best, tags[index]);
      }
    if (best) return best;
  }
  return 0;
}

bool IsCounterAt(const MapState& map, int32_t cx, int32_t cy) {
  if (Extreme(cx, cy)) return false;
  for (int layer = 0; layer < 3; ++layer) {
    for (int32_t dx : {0, -1, 1}) {
      if (!IsInsideMap(map, cx + dx, cy)) return false;
      if (AttributeOr0(map, layer, cx + dx, cy) & kAttrCounter) return true;
    }
  }
  return false;
}

bool IsHalfHiddenAt(const MapState& map, int32_t cx, int32_t cy) {
  if (!Loaded(map) || Extreme(cx, cy)) return false;
  for (int layer = 0; layer < 3; ++layer) {
    bool all = true;
    for (int32_t dy = 0; dy < 2 && all; ++dy)
      for (int32_t dx = 0; dx < 2 && all; ++dx) all = (AttributeOr0(map, layer, cx + dx, cy + dy) & kAttrHalfHide) != 0;
    if (all) return true;
  }
  return false;
}

int32_t TileIndexAt(const MapState& map, int layer, int32_t cx, int32_t cy) {
  if (!Loaded(map) || layer < 0 || layer > 2) return -1;
  return IndexAt(map, layer, cx, cy);
}

}  // namespace lantern
