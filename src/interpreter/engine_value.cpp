// Code 124, the engine-value variable operation: a value only the running
// engine knows (a character, a map position, input and sound, a picture)
// combined with a variable by the assignment operators of code 121.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "variables/var_calc.h"
#include "interpreter/character_lookup.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "presentation/pictures/picture_info.h"
#include "presentation/sound/sound_info.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Flag word bits.
constexpr int32_t kClampNarrow = 0x1;
// Runs event command 124, which combines a value from the running engine with an integer variable.
// The flag word in parameter 2 holds everything: bit 0x1 asks for a narrow clamp, bit 0x10 for an
// indirect target and bit 0x20 for precise cells. Bits 8–11 pick the assignment operator, bits
// 12–15 the source group and bits 16–19 the position query. EngineValueOperation resolves the
// target, lets SourceValue route to one of the four group readers, and then combines, clamps and
// writes the result.
constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kPreciseCells = 0x20;

// With flags 0x21301, the operator is 3, the source group is 1, the position query is 2, and the
// narrow clamp is on.
int AssignOperator(int32_t flags) { return (flags >> 8) & 0xF; }
int SourceGroup(int32_t flags) { return (flags >> 12) & 0xF; }
int PositionQuery(int32_t flags) { return (flags >> 16) & 0xF; }

// Squeezes a 64-bit intermediate into int32 range, so that screen positions far from the camera
// give the extreme value instead of wrapping.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// ---- group 1: a character ----------------------------------------------------

int32_t CharacterValue(Runtime& rt, const Character& c, int32_t item) {
  // The tile size is widened so that items 6 and 7 are computed in 64 bits. For example, fineX
  // 400, cameraX 80 and tile 16 give (400-80)/4+8 = 88.
  const int64_t t = rt.tileSize;
  switch (item) {
    case 0: return c.cellX / 2;
    case 1: return c.cellY / 2;
    case 2: return c.cellX;
    case 3: return c.cellY;
    case 4: return c.heightOffset;
    case 5: return c.direction;
    case 6: return Saturate((int64_t{c.fineX} - rt.map.cameraX) / 4 + t / 2);
    case 7: return Saturate((int64_t{c.fineY} - rt.map.cameraY) / 4 + t);
    case 8: return c.shadow;
    case 9: return TileTagAt(rt.map, c.cellX, c.cellY);
    default: return 0;
  }
}

// ---- group 2: a map position ---------------------------------------------------

// Wraps a cell onto the map (mathematical modulo), as the cell lookup does.
int32_t WrapCell(int64_t cell, int32_t tiles) {
  // A map of at least one tile is assumed, which keeps n nonzero. With cell -1 and 10 tiles, n is
  // 20, r is -1 and the result is 19.
  const int64_t n = 2 * int64_t{std::max(tiles, 1)};
  const int64_t r = cell % n;
  return static_cast<int32_t>(r < 0 ? r + n : r);
}

// Event number of the first map character standing on the position; -1 none.
int32_t EventAt(const Runtime& rt, int32_t x, int32_t y, bool precise) {
  // List order decides, not the smallest number. Without precise cells, the character's cell is
  // halved before it is compared with the unscaled x and y.
  for (const Character& c : rt.map.characters) {
    const bool there = precise ? (c.cellX == x && c.cellY == y) : (c.cellX / 2 == x && c.cellY / 2 == y);
    if (there) return c.eventNumber;
  }
  return -1;
}

int32_t TopTileIndex(const MapState& map, int32_t cx, int32_t cy) {
  // Layers 2 and then 1 are tried for a nonzero index. Layer 0 is returned even when it is zero.
  for (int layer = 2; layer > 0; --layer) {
    const int32_t index = TileIndexAt(map, layer, cx, cy);
    if (index != 0) return index;
  }
  return TileIndexAt(map, 0, cx, cy);
}

int32_t PositionValue(Runtime& rt, Interpreter& in, const EventCommand& c, int32_t flags) {
  const int32_t x = ReadInteger(rt, in, Int(c, 3)), y = ReadInteger(rt, in, Int(c, 4));
  const bool precise = flags & kPreciseCells;
  // Coordinates are doubled in 64 bits when not precise. `fits` guards the narrowing casts in
  // queries 2 and 3, so an x of 2^30 counts as blocked.
  const int64_t cx = precise ? x : 2 * int64_t{x}, cy = precise ? y : 2 * int64_t{y};
  const MapState& map = rt.map;
  const bool fits = FitsInt32(cx) && FitsInt32(cy);
  switch (PositionQuery(flags)) {
    case 0:
      return TileTagAt(map, WrapCell(cx, map.data.width), WrapCell(cy, map.data.height)) & 0xFF;
    case 1: return EventAt(rt, x, y, precise);
    case 2: {
      const bool full = rt.gameInfo.Setting(kSettingMoveUnit) == 1;
      // Returns 0 when the cell is passable and 1 otherwise.
      return fits && IsPassable(map, static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, full) ? 0 : 1;
    }
    case 3:
      if (!fits || !IsInsideMap(map, static_cast<int32_t>(cx), static_cast<int32_t>(cy))) return 1;
      // While mouse button 0 is held, the move check is skipped and the query reports 0.
      if (rt.input.mouseHeld[0]) return 0;
      return CanMove(rt, rt.player, static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0) ? 0 : 1;
    case 4:
      return TopTileIndex(map, WrapCell(cx, map.data.width), WrapCell(cy, map.data.height));
    default: return 0;
  }
}

// ---- group 3: the engine and the input ------------------------------------------

int32_t MouseButton(const Runtime& rt, int b) {
  // Reports 2 when the button was just pressed, 1 when it is held, and 0 otherwise.
  return rt.input.mousePressed[static_cast<size_t>(b)] ? 2 : rt.input.mouseHeld[static_cast<size_t>(b)] ? 1 : 0;
}

// The smallest event number among the map characters under the mouse
// cursor: the lower half of the character's tile, or all of it when tall.
int32_t EventUnderMouse(const Runtime& rt) {
  const MapState& map = rt.map;
  const int64_t t = rt.tileSize;
  // The floor of one tile keeps the modulo divisors nonzero. The lambda maps negative positions
  // into [0, n).
  const int64_t w = int64_t{std::max(map.data.width, 1)} * t, h = int64_t{std::max(map.data.height, 1)} * t;
  const auto wrap = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
  const int64_t mx = wrap(map.cameraX / 4 + rt.input.mouseX, w), my = wrap(map.cameraY / 4 + rt.input.mouseY, h);
  int32_t best = -1;
  for (const Character& c : map.characters) {
    const int64_t px = mx - c.fineX / 4, py = my - c.fineY / 4;
    const int64_t lift = c.tallCollision ? t / 2 : 0;
    // The hit box is open at px 0 and t. With t 16, py runs 8–16, or 0–16 for tall characters. The
    // smallest event number wins whatever the list order.
    if (px > 0 && px < t && py >= t / 2 - lift && py <= t && (best < 0 || c.eventNumber < best)) {
      best = c.eventNumber;
    }
  }
  return best;
}

int32_t EngineValue(Runtime& rt, Interpreter& in, int32_t item) {
  switch (item) {
    // A requested transfer reports its destination map instead of the current one.
    case 0: return rt.map.transfer.requested ? rt.map.transfer.map : rt.map.mapNumber;
    case 1: case 2: case 3: case 4: case 5: case 6: return SoundInfo(rt, item);
    case 7: return MouseButton(rt, 0);
    case 8: return MouseButton(rt, 1);
    case 9: return MouseButton(rt, 2);
    case 10: return rt.input.wheel;
    case 11: return rt.input.mouseDx;
    case 12: return rt.input.mouseDy;
    case 13: return EventUnderMouse(rt);
    case 14: return in.mapEventNumber;
    default: return 0;
  }
}

int32_t SourceValue(Runtime& rt, Interpreter& in, const EventCommand& c, int32_t flags) {
  switch (SourceGroup(flags)) {
    case 1: {
      // A character nobody is (a map event the map lacks, a follower past
      // the last) reads 0, as its position in the variable space does.
      const Character* ch = ResolveCharacter(rt, in, Int(c, 3));
      return ch ? CharacterValue(rt, *ch, Int(c, 4)) : 0;
    }
    case 2: return PositionValue(rt, in, c, flags);
    case 3: return EngineValue(rt, in, Int(c, 3));
    case 4: return PictureInfo(rt, ReadInteger(rt, in, Int(c, 3)), Int(c, 4));
    default: return 0;
  }
}

StepResult EngineValueOperation(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t flags = Int(c, 2);
  int32_t target = Int(c, 1);
  // With the indirect flag, the value held in the named variable is turned into the real target by
  // NamedVariable, which is then read again.
  int32_t current = ReadInteger(rt, in, target);
  if (flags & kIndirectTarget) {
    target = NamedVariable(current);
    current = ReadInteger(rt, in, target);
  }
  const int32_t value = SourceValue(rt, in, c, flags);
  // The refresh is requested before combining, so it is set even when nothing gets written.
  rt.frame.pageRefreshRequested = true;
  std::optional<int32_t> result = AssignInteger(AssignOperator(flags), current, value);
  // An empty result from AssignInteger leaves the variable untouched.
  if (!result) return StepResult::Continue;
  int32_t stored = *result;
  // The result is limited to ±kNarrowLimit only when flag bit 0x1 is set.
  if (flags & kClampNarrow) stored = std::clamp(stored, -kNarrowLimit, kNarrowLimit);
  WriteInteger(rt, in, target, stored);
  return StepResult::Continue;
}

// Registers the operation under code 124.
constexpr CommandEntry kEntries[] = {
    {124, "EngineValue", EngineValueOperation},
};

}  // namespace

std::span<const CommandEntry> EngineValueCommands() { return kEntries; }

}  // namespace lantern
