// Stepping, collisions, jumps, motion between cells and the walking
// animation of every character.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "map/characters.h"
#include "map/map_state.h"
#include "map/movement_internal.h"
#include "map/tile_queries.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Cells stay within this bound so that 2T · cell fits a fine position.
constexpr int64_t kCellLimit = int64_t{1} << 24;


bool FullSteps(const Runtime& rt) { return rt.gameInfo.Setting(kSettingMoveUnit) == 1; }

// Any stepSize other than 2 steps one cell.
int32_t StepSize(const Character& c) { return c.stepSize == 2 ? 2 : 1; }

// Whether `other`, standing where it does, blocks target cell (x, y).
bool Covers(const MapState& map, const Character& other, int32_t x, int32_t y) {
  // Horizontally another character blocks its own column and one to each side; vertically only its
  // own row, plus the row above it when tallCollision is set. Example: tall `other` at (5, 6) and
  // target (4, 5) give dx = 1, dy = 1, so it blocks.
  const int64_t dx = CellDelta(map, other.cellX, x, true);
  if (dx < -1 || dx > 1) return false;
  const int64_t dy = CellDelta(map, other.cellY, y, false);
  return dy == 0 || (other.tallCollision && dy == 1);
}

// The character test of CanMove for one row: other map characters, then the
// player for an event.
bool CharactersAllow(Runtime& rt, const Character& c, int32_t x, int32_t y) {
  const MapState& map = rt.map;
  const bool mover_is_player = c.isPlayer;
  // These are the cells from which a character could cover (x, y) under Covers: rows y and y + 1,
  // columns x − 1 to x + 1.
  for (int32_t oy : {y, y + 1}) {
    for (int32_t ox : {x - 1, x, x + 1}) {
      // Walks the occupancy chain of one cell through `next` until −1.
      for (int32_t p = FirstInCell(map.occupancy, ox, oy); p != -1; p = map.occupancy.next[static_cast<size_t>(p)]) {
        const Character& other = map.characters[static_cast<size_t>(p)];
        // Entries with the mover's own event number are also passed over, along with the mover
        // itself and any pass-through character.
        if (&other == &c || other.eventNumber == c.eventNumber || other.passThrough) continue;
        // Only characters standing exactly on the scanned cell are considered, by looping
        // distance.
        if (CellDelta(map, other.cellX, ox, true) != 0 || CellDelta(map, other.cellY, oy, false) != 0) continue;
        if (!Covers(map, other, x, y)) continue;
        // The player walks through events that have no graphic; events moving into each other are
        // blocked regardless of graphics.
        if (mover_is_player && !other.HasGraphic()) continue;
        return false;
      }
    }
  }
  // The player is not in map.characters, so events test it separately, and only an event with a
  // graphic is stopped by it.
  if (!mover_is_player && c.eventNumber != kNotAnEvent) {
    const Character& player = rt.player;
    if (!player.passThrough && c.HasGraphic() && Covers(map, player, x, y)) return false;
  }
  return true;
}

bool CanMoveRow(Runtime& rt, const Character& c, int32_t x, int32_t y, int d) {
  const int64_t s = StepSize(c);
  // The target is computed in 64 bits and rejected beyond kCellLimit before narrowing to int32.
  const int64_t tx = x + s * DirectionX(d), ty = y + s * DirectionY(d);
  if (std::llabs(tx) > kCellLimit || std::llabs(ty) > kCellLimit) return false;
  const int32_t x2 = static_cast<int32_t>(tx), y2 = static_cast<int32_t>(ty);
  const MapState& map = rt.map;
  const bool tallStep = c.tallCollision && s == 1;
  // A tall character taking a single step must also have the cell below the target inside the map.
  if (!(tallStep ? IsInsideMap(map, x2, y2 + 1) : IsInsideMap(map, x2, y2))) return false;
  if (c.passThrough) return true;
  const bool full = FullSteps(rt);
  // Passability is checked in both directions: leaving the source towards d and entering the
  // target from the opposite side, 10 − d.
  if (!IsPassable(map, x, y, d, full) || !IsPassable(map, x2, y2, 10 - d, full)) return false;
  return CharactersAllow(rt, c, x2, y2);
}

void NoteCellChanged(Runtime& rt, Character& c) {
  MapState& map = rt.map;
  // Only map characters have occupancy entries; the player and party members lie outside the
  // characters vector, so the address test skips them, and the pointer difference gives the list
  // index.
  if (c.eventNumber == kNotAnEvent || map.characters.empty()) return;
  const auto* base = map.characters.data();
  if (&c < base || &c >= base + map.characters.size()) return;
  UpdateOccupancy(map.occupancy, map.characters, static_cast<int32_t>(&c - base));
}

void MoveCell(Runtime& rt, Character& c, int64_t dx, int64_t dy) {
  // Each axis is saturated at ±kCellLimit, so repeated steps cannot overflow the cell or its fine
  // position.
  c.cellX = static_cast<int32_t>(std::clamp<int64_t>(c.cellX + dx, -kCellLimit, kCellLimit));
  c.cellY = static_cast<int32_t>(std::clamp<int64_t>(c.cellY + dy, -kCellLimit, kCellLimit));
  NoteCellChanged(rt, c);
}

// An event touch page starts when its step is blocked by, or would reach, the player.
void EventTouchTest(Runtime& rt, Character& c, int d) {
  if (c.isPlayer || c.eventNumber == kNotAnEvent || c.pageIndex < 0 || c.trigger != kTriggerEventTouch) return;
  const int32_t s = StepSize(c);
  // Tested before the step is attempted, so a step blocked by the player starts the event too; the
  // area is widened by one cell horizontally.
  if (InTouchArea(rt.map, c, c.cellX + s * DirectionX(d), c.cellY + s * DirectionY(d), rt.player.cellX, rt.player.cellY, 1)) {
    StartEvent(c);
  }
}

void AfterStep(Runtime& rt, Character& c, int direction) {
  c.idleCounter = 0;
  c.lastStepDirection = static_cast<int16_t>(direction);
  // Only the player's steps feed the party's step history.
  if (c.isPlayer) RecordPlayerStep(rt, direction);
}

// Facing for a diagonal with 4-direction graphics: the horizontal part when
// the character faced the opposite horizontal direction, else the vertical.
int DiagonalFacing(const Character& c, int d) {
  if (c.eightDirectionGraphics) return d;
  const int h = DirectionX(d) > 0 ? 6 : 4, v = DirectionY(d) > 0 ? 2 : 8;
  return c.direction == 10 - h ? h : v;
}

bool StepDiagonal(Runtime& rt, Character& c, int d, bool turnFirst) {
  const int h = DirectionX(d) > 0 ? 6 : 4, v = DirectionY(d) > 0 ? 2 : 8;
  const int32_t s = StepSize(c);
  if (turnFirst) FaceDirection(c, DiagonalFacing(c, d));
  const int32_t x = c.cellX, y = c.cellY;
  // The diagonal succeeds if either L-shaped path is open: vertical then horizontal, or horizontal
  // then vertical. Example: d = 3, s = 1 checks down from (x, y) then right from (x, y + 1), or
  // right from (x, y) then down from (x + 1, y).
  const bool ok = (CanMove(rt, c, x, y, v) && CanMove(rt, c, x, y + s * DirectionY(d), h)) ||
                  (CanMove(rt, c, x, y, h) && CanMove(rt, c, x + s * DirectionX(d), y, v));
  if (ok) {
    FaceDirection(c, DiagonalFacing(c, d));
    MoveCell(rt, c, s * DirectionX(d), s * DirectionY(d));
    AfterStep(rt, c, d);
    return true;
  }
  // The player slides when its diagonalSlide option is on; other characters only while slideOnce
  // is set by Approach.
  if (!(c.isPlayer ? c.diagonalSlide : c.slideOnce)) return false;
  // The vertical part is tried before the horizontal one.
  for (int part : {v, h}) {
    if (CanMove(rt, c, x, y, part)) {
      FaceDirection(c, part);
      MoveCell(rt, c, s * DirectionX(part), s * DirectionY(part));
      AfterStep(rt, c, part);
      return true;
    }
  }
  return false;
}

// Walking-animation thresholds by animation speed.
constexpr double kThreshold3[7] = {0, 6, 10, 16, 24, 60, 84};
constexpr double kThreshold5[7] = {0, 3, 5, 8, 12, 40, 63};

void Animate(Runtime& rt, Character& c) {
  // The speed selects a threshold; animationSpeed values outside 0–6 are clamped.
  const int speed = std::clamp<int>(c.animationSpeed, 0, 6);
  const bool five = c.basePattern == 2;
  if (c.animationCounter <= (five ? kThreshold5 : kThreshold3)[speed]) return;
  // The pattern cycles while stepping animation is on or the character has just moved (idle
  // counter 0); a character standing idle drops back to its base pattern.
  if (c.steppingAnimation || c.idleCounter <= 0) {
    if (five) {
      c.animationPhase = static_cast<int16_t>((c.animationPhase + 1) % 8);
      const int p = c.animationPhase;
      // Eight phases with base 2 give patterns 2, 3, 4, 3, 2, 1, 0, 1.
      c.pattern = static_cast<int16_t>(p <= 4 ? c.basePattern - std::abs(2 - p) + 2 : c.basePattern + std::abs(6 - p) - 2);
    } else {
      c.animationPhase = static_cast<int16_t>((c.animationPhase + 1) % 4);
      const int p = c.animationPhase;
      // Four phases with base 1 give patterns 1, 2, 1, 0.
      c.pattern = static_cast<int16_t>(p <= 1 ? c.basePattern + p : c.basePattern - p + 2);
    }
  } else {
    c.pattern = c.basePattern;
    c.animationPhase = 0;
  }
  c.animationCounter = 0;
}

int32_t Towards(int32_t from, int32_t to, int64_t v) {
  // Moves by v but never past `to`, so the final frame lands exactly on the target.
  if (from < to) return static_cast<int32_t>(std::min<int64_t>(from + v, to));
  return static_cast<int32_t>(std::max<int64_t>(from - v, to));
}

}  // namespace

int64_t CellDelta(const MapState& map, int32_t a, int32_t b, bool horizontal) {
  int64_t d = int64_t{a} - b;
  const bool loops = horizontal ? map.loopX : map.loopY;
  if (!loops) return d;
  // A looping axis wraps every 2 · width cells; a width below 1 counts as 1.
  const int64_t n = 2 * int64_t{std::max(horizontal ? map.data.width : map.data.height, 1)};
  d %= n;
  if (d < 0) d += n;
  // The result lies in [−n/2, n/2). Example: width 10 gives n = 20; a = 19, b = 1 gives d = 18,
  // and since 18 ≥ 2 the result is −2. An exact half, d = 10, becomes −10.
  if (d >= n - d) d -= n;  // the shorter way round
  return d;
}

bool InTouchArea(const MapState& map, const Character& event, int32_t ex, int32_t ey, int32_t x, int32_t y,
                 int32_t extraX) {
  const int64_t dx = CellDelta(map, ex, x, true);
  // The horizontal reach is widenX plus extraX; vertically the area spans widenY on each side, one
  // more row below for a tall event.
  if (std::llabs(dx) > int64_t{event.widenX} + extraX) return false;
  const int64_t dy = CellDelta(map, ey, y, false);
  return dy >= -int64_t{event.widenY} && dy <= int64_t{event.widenY} + (event.tallCollision ? 1 : 0);
}

bool CanMove(Runtime& rt, const Character& c, int32_t x, int32_t y, int d) {
  if (!CanMoveRow(rt, c, x, y, d)) return false;
  // A tall character taking a single step must also pass the row above it.
  if (c.tallCollision && StepSize(c) == 1 && !CanMoveRow(rt, c, x, y - 1, d)) return false;
  return true;
}

void FaceDirection(Character& c, int direction) {
  // With directionFix set, every facing change through here is ignored.
  if (!c.directionFix) c.direction = static_cast<int16_t>(direction);
}

bool StepCharacter(Runtime& rt, Character& c, int direction, bool turnFirst) {
  // Direction 5 and values outside 1–9 are not steps and are rejected before the touch test.
  if (direction < 1 || direction > 9 || direction == 5) return false;
  EventTouchTest(rt, c, direction);
  if (DirectionX(direction) != 0 && DirectionY(direction) != 0) return StepDiagonal(rt, c, direction, turnFirst);
  // With turnFirst the character turns even when the step then fails; the later FaceDirection
  // covers callers passing false.
  if (turnFirst) FaceDirection(c, direction);
  if (!CanMove(rt, c, c.cellX, c.cellY, direction)) return false;
  FaceDirection(c, direction);
  const int32_t s = StepSize(c);
  MoveCell(rt, c, s * DirectionX(direction), s * DirectionY(direction));
  AfterStep(rt, c, direction);
  return true;
}

void JumpCharacter(Runtime& rt, Character& c, int32_t a, int32_t b) {
  // Faces the longer axis; on a tie, or with no horizontal part, the vertical direction wins.
  if (a != 0 || b != 0) FaceDirection(c, std::llabs(a) > std::llabs(b) ? (a > 0 ? 6 : 4) : (b > 0 ? 2 : 8));
  const int64_t tx = int64_t{c.cellX} + a, ty = int64_t{c.cellY} + b;
  // A jump in place skips the bounds and landing checks; otherwise the landing cell is tested with
  // direction 0 and the jump is dropped if it fails.
  if (a != 0 || b != 0) {
    if (std::llabs(tx) > kCellLimit || std::llabs(ty) > kCellLimit) return;
    if (!CanMove(rt, c, static_cast<int32_t>(tx), static_cast<int32_t>(ty), 0)) return;
  }
  c.animationPhase = 0;
  c.animationCounter = 0;
  c.pattern = c.basePattern;
  MoveCell(rt, c, a, b);
  const double length = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
  // Example: a = 3, b = 4 gives length 5; at move speed 4 this is 5 − 4 + 15 = 16 half-frames, so
  // the jump lasts 32; the clamp keeps it between 1 and 2^20.
  const int64_t h = static_cast<int64_t>(std::floor(length)) - c.moveSpeed + 15;
  c.jumpHalf = static_cast<int32_t>(std::clamp<int64_t>(h, 1, 1 << 20));
  c.jumpRemaining = 2 * c.jumpHalf;
  c.idleCounter = 0;
}

int32_t JumpLift(const Character& c, int tileSize) {
  if (c.jumpRemaining <= 0) return 0;
  const int64_t h = c.jumpHalf, r = c.jumpRemaining;
  // A parabola over the remaining frames: zero at the start and end, peaking at r = h. Example: h
  // = 16, r = 16 and tile size 16 give 256 / 10 = 25.
  return static_cast<int32_t>((h * h - (r - h) * (r - h)) / std::max(160 / tileSize, 1));
}

void UpdateMotion(Runtime& rt, Character& c) {
  const int r = std::max(rt.frameDivider, 1);
  const int64_t perCell = 2 * int64_t{rt.tileSize};
  // The cell's fine target position is 2T · cell, computed in 64 bits.
  const int64_t tx = perCell * c.cellX, ty = perCell * c.cellY;
  if (c.jumpRemaining > 0) {
    c.jumpRemaining = std::max(c.jumpRemaining - r, 0);
    const int64_t rem = c.jumpRemaining;
    // Each frame covers 1/(rem + 1) of the distance left, so the position reaches the target
    // exactly when rem hits 0.
    c.fineX = static_cast<int32_t>((c.fineX * rem + tx) / (rem + 1));
    c.fineY = static_cast<int32_t>((c.fineY * rem + ty) / (rem + 1));
  } else if (c.fineX != tx || c.fineY != ty) {
    // Walking speed is 2^moveSpeed fine units per frame, with moveSpeed clamped to 0–16, times the
    // frame divider; Towards stops each axis at its target.
    const int64_t v = (int64_t{1} << std::clamp<int>(c.moveSpeed, 0, 16)) * r;
    if (c.fineY < ty) c.fineY = Towards(c.fineY, static_cast<int32_t>(ty), v);
    if (c.fineX > tx) c.fineX = Towards(c.fineX, static_cast<int32_t>(tx), v);
    if (c.fineX < tx) c.fineX = Towards(c.fineX, static_cast<int32_t>(tx), v);
    if (c.fineY > ty) c.fineY = Towards(c.fineY, static_cast<int32_t>(ty), v);
    // Walking animation advances at full rate, stepping animation at three quarters.
    c.animationCounter += c.walkingAnimation ? r : c.steppingAnimation ? 0.75 * r : 0;
  } else {
    if (c.steppingAnimation) {
      c.animationCounter += 0.75 * r;
    } else if (c.pattern != c.basePattern) {
      c.animationCounter += r;
    }
    // Only frames spent at rest count towards the idle time that gates movement types.
    c.idleCounter += r;
  }
  Animate(rt, c);
}

void SetCharacterCell(Runtime& rt, Character& c, int32_t x, int32_t y) {
  SetCharacterCellX(rt, c, x);
  SetCharacterCellY(rt, c, y);
}

void SetCharacterCellX(Runtime& rt, Character& c, int32_t x) {
  c.cellX = static_cast<int32_t>(std::clamp<int64_t>(x, -kCellLimit, kCellLimit));
  // The fine position is snapped to the cell, so a placed character appears there at once instead
  // of walking to it.
  c.fineX = 2 * rt.tileSize * c.cellX;
  NoteCellChanged(rt, c);
}

void SetCharacterCellY(Runtime& rt, Character& c, int32_t y) {
  c.cellY = static_cast<int32_t>(std::clamp<int64_t>(y, -kCellLimit, kCellLimit));
  c.fineY = 2 * rt.tileSize * c.cellY;
  NoteCellChanged(rt, c);
}

}  // namespace lantern
