// Questions about the tiles under half-tile cells of the current map:
// whether a cell is on the map, whether a character may cross a side, and
// the tag, counter and half-hiding bits of the tiles there.
#pragma once

#include <cstdint>

namespace lantern {

struct MapState;

// Tile attribute bits of a tileset's attribute words.
inline constexpr uint32_t kAttrBottomClosed = 0x01, kAttrLeftClosed = 0x02, kAttrRightClosed = 0x04,
                          kAttrTopClosed = 0x08, kAttrAllClosed = 0x0F, kAttrUpper = 0x10, kAttrQuarters = 0x20,
                          kAttrHalfHide = 0x40, kAttrCounter = 0x80, kAttrRowOrder = 0x100;

// True when cell (cx, cy) may hold a character's top-left cell: inside the
// map, or on a looping axis. A map without layers (not loaded) has no inside.
bool IsInsideMap(const MapState& map, int32_t cx, int32_t cy);

// Whether a character whose top-left cell is (cx, cy) may cross side `dir`
// (2, 4, 6, 8) of its lower half; any other `dir` (0: stand there) applies
// only the refusals that do not depend on a side. `fullSteps`: characters
// step whole tiles.
bool IsPassable(const MapState& map, int32_t cx, int32_t cy, int32_t dir, bool fullSteps);

// The largest non-zero tag under the 2 × 2 cells at (cx, cy) on the topmost
// layer that has one; 0 when none has or no map is loaded.
int32_t TileTagAt(const MapState& map, int32_t cx, int32_t cy);

// True when a counter tile lies at (cx − 1 … cx + 1, cy) on some layer.
bool IsCounterAt(const MapState& map, int32_t cx, int32_t cy);

// True when on some layer all four cells at (cx … cx + 1, cy … cy + 1) have
// the half-hiding bit.
bool IsHalfHiddenAt(const MapState& map, int32_t cx, int32_t cy);

// Tile index of `layer` (0–2) under cell (cx, cy), the cell wrapped onto the
// map; -1 when no map is loaded.
int32_t TileIndexAt(const MapState& map, int layer, int32_t cx, int32_t cy);

}  // namespace lantern
