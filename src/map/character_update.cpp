// The per-frame update of the player, the party and the map events, and the
// tests that start events when the player checks or touches them.
#include <algorithm>
#include <cstdlib>

#include "data/game_info.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/move_route.h"
#include "map/movement_internal.h"
#include "map/tile_queries.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// While the main interpreter runs, the player takes no input and the confirm test is skipped.
bool MainRunning(const Runtime& rt) { return rt.interpreter.main.IsRunning(); }

// Walk-over: no graphic or pass-through, on a tile whose own cell lets it stand.
bool WalkOver(Runtime& rt, const Character& e) {
  return (!e.HasGraphic() || e.passThrough) &&
         IsPassable(rt.map, e.cellX, e.cellY, 0, rt.gameInfo.Setting(kSettingMoveUnit) == 1);
}

constexpr uint32_t Bit(EventTrigger t) { return 1u << t; }
// Triggers are tested as bits, so each mask selects several triggers in one test.
constexpr uint32_t kTouchTriggers = Bit(kTriggerPlayerTouch) | Bit(kTriggerEventTouch);
constexpr uint32_t kFrontTriggers = Bit(kTriggerConfirm) | Bit(kTriggerAuto) | Bit(kTriggerParallel);

// Starts every event whose trigger is in the mask `kinds`, whose touch area (widened by
// `extraX`) holds cell (x, y) and that is walk-over (`solid` false) or solid
// and not jumping (`solid` true). True when one started.
bool StartEventsAt(Runtime& rt, int32_t x, int32_t y, uint32_t kinds, bool solid, int32_t extraX) {
  bool started = false;
  for (Character& e : rt.map.characters) {
    // Events with no active page are skipped. Triggers above 31 are skipped because a shift by
    // that much would exceed 32 bits.
    if (e.pageIndex < 0 || e.trigger > 31 || !(kinds & (1u << e.trigger))) continue;
    if (!InTouchArea(rt.map, e, e.cellX, e.cellY, x, y, extraX)) continue;
    // The solid mode skips walk-over and jumping events, and the walk-over mode skips every event
    // that is not walk-over. So checking or moving toward a cell starts solid events, and standing
    // on a cell starts walk-over ones.
    if (solid ? (WalkOver(rt, e) || e.jumpRemaining > 0) : !WalkOver(rt, e)) continue;
    StartEvent(e);
    started = true;
  }
  return started;
}

// Confirm first starts walk-over confirm events under the player, then solid confirm, auto or
// parallel events one step ahead. Only when none start and that cell is a counter does it look one
// step further, then one cell beyond. With stepSize 1 these are cells 1, 2 and 3 ahead; with
// stepSize 2 they are cells 2, 4 and 5 ahead.
void ConfirmTest(Runtime& rt) {
  const Character& p = rt.player;
  StartEventsAt(rt, p.cellX, p.cellY, Bit(kTriggerConfirm), false, 0);
  const int32_t s = p.stepSize == 2 ? 2 : 1;
  const int32_t fx = DirectionX(p.direction) * s, fy = DirectionY(p.direction) * s;
  int32_t x = p.cellX + fx, y = p.cellY + fy;
  const uint32_t kinds = kFrontTriggers;
  if (StartEventsAt(rt, x, y, kinds, true, 1)) return;
  if (!IsCounterAt(rt.map, x, y)) return;
  x += fx, y += fy;
  if (StartEventsAt(rt, x, y, kinds, true, 1)) return;
  StartEventsAt(rt, x + DirectionX(p.direction), y + DirectionY(p.direction), kinds, true, 1);
}

// Wraps a character at rest onto a looping map; returns the shift in cells.
void WrapOnLoop(Runtime& rt, Character& c, int64_t& shiftX, int64_t& shiftY) {
  shiftX = shiftY = 0;
  const MapState& map = rt.map;
  if (!c.AtRest(rt.tileSize)) return;
  // Map sizes are in tiles, and cells are half-tiles, so the wrap span is twice the size. std::max
  // keeps it from being 0 for the modulo.
  const int32_t w2 = 2 * std::max(map.data.width, 1), h2 = 2 * std::max(map.data.height, 1);
  // The double modulo also maps negative cells into range; for example, -1 in a span of 40 becomes
  // 39.
  auto wrap = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
  if (map.loopX && (c.cellX < 0 || c.cellX >= w2)) {
    const int32_t x = wrap(c.cellX, w2);
    // The cell shift goes back to the caller so the camera can move with a wrapped player.
    shiftX = int64_t{x} - c.cellX;
    SetCharacterCellX(rt, c, x);
  }
  if (map.loopY && (c.cellY < 0 || c.cellY >= h2)) {
    const int32_t y = wrap(c.cellY, h2);
    shiftY = int64_t{y} - c.cellY;
    SetCharacterCellY(rt, c, y);
  }
}

// The camera follows only while the player moves away from the screen point 9.5 tiles across and 7
// down, and it moves by the player's own fine distance.
void FollowPlayer(Runtime& rt, int32_t oldX, int32_t oldY) {
  const Character& p = rt.player;
  const MapState& map = rt.map;
  const int32_t t = rt.tileSize;
  const int64_t dy = int64_t{p.fineY} - oldY, dx = int64_t{p.fineX} - oldX;
  const int64_t below = int64_t{p.fineY} - map.cameraY, right = int64_t{p.fineX} - map.cameraX;
  if (dy > 0 && below > 28 * t) ScrollCamera(rt, 2, static_cast<int32_t>(dy));
  if (dy < 0 && below < 28 * t) ScrollCamera(rt, 8, static_cast<int32_t>(-dy));
  if (dx > 0 && right > 38 * t) ScrollCamera(rt, 6, static_cast<int32_t>(dx));
  if (dx < 0 && right < 38 * t) ScrollCamera(rt, 4, static_cast<int32_t>(-dx));
}

// A member's own setting of -1 takes the player's shadow, anything below -1 gives 255 (no shadow),
// and other values keep their low byte.
int32_t ShadowSetting(const EngineValues& e, int member) {
  const int32_t own = e.followerShadows[static_cast<size_t>(member)];
  if (own == -1) return e.playerShadow & 0xFF;
  if (own < -1) return 255;
  return own & 0xFF;
}

}  // namespace

// Under formation, only the newest direction is stored and the history stays as it is. Otherwise
// the direction goes to the front, and the history is cut or zero-padded to at least 5·spacing + 1
// entries.
void RecordPlayerStep(Runtime& rt, int direction) {
  Party& party = rt.map.party;
  party.playerStepped = true;
  if (rt.partyFormation.active) {
    rt.partyFormation.direction = static_cast<int8_t>(direction);
    return;
  }
  const int32_t v = std::max<int32_t>(rt.engine.partySpacing, 1);
  const size_t keep = std::max(kStepHistory, static_cast<size_t>(5 * v + 1));
  party.history.insert(party.history.begin(), static_cast<int8_t>(direction));
  party.history.resize(keep, 0);
}

void GatherParty(Runtime& rt) {
  for (Character& m : rt.map.party.members) {
    m.cellX = rt.player.cellX;
    m.cellY = rt.player.cellY;
    m.fineX = rt.player.fineX;
    m.fineY = rt.player.fineY;
  }
  // Clearing the history keeps the gathered members from replaying steps taken before the gather.
  rt.map.party.history.assign(kStepHistory, 0);
}

void UpdatePartyMembers(Runtime& rt) {
  Party& party = rt.map.party;
  const int32_t v = std::max<int32_t>(rt.engine.partySpacing, 1);
  for (int i = 0; i < kPartyMembers; ++i) {
    Character& m = party.members[static_cast<size_t>(i)];
    // Members copy the player's speed and always pass through, so they never block one another or
    // the player.
    m.moveSpeed = rt.player.moveSpeed;
    m.passThrough = true;
    m.shadow = static_cast<uint8_t>(ShadowSetting(rt.engine, i));
    // Members step only on frames when the player stepped; the flag is cleared once every member
    // has been handled.
    if (party.playerStepped) {
      int direction = 0;
      if (rt.partyFormation.active) {
        direction = rt.partyFormation.direction;
      } else {
        // Member i replays the direction from spacing·(i+1) steps ago. For example, with spacing 2
        // the first member reads entry 2 and the second entry 4.
        const size_t at = static_cast<size_t>(v) * static_cast<size_t>(i + 1);
        if (at < party.history.size()) direction = party.history[at];
      }
      // A zero entry, such as padding after a gather, means the member stays put.
      if (direction) StepCharacter(rt, m, direction, true);
    }
    UpdateMotion(rt, m);
    int64_t sx = 0, sy = 0;
    WrapOnLoop(rt, m, sx, sy);
  }
  party.playerStepped = false;
}

void UpdatePlayer(Runtime& rt) {
  Character& p = rt.player;
  MapState& map = rt.map;
  if (p.shadow != static_cast<uint8_t>(rt.engine.playerShadow & 0xFF)) {
    p.shadow = static_cast<uint8_t>(rt.engine.playerShadow & 0xFF);
  }
  // At rest means standing on its cell and not jumping.
  const bool wasAtRest = p.AtRest(rt.tileSize) && p.jumpRemaining <= 0;
  // Input moves the player only at rest, with the main interpreter idle, no route running and the
  // hook not holding the player.
  if (wasAtRest && !MainRunning(rt) && !RouteRunning(p) && !rt.mapHooks->PlayerHeld(rt)) {
    const int d = rt.gameInfo.Setting(kSettingMoveDirections) == 8 ? rt.input.dir8 : rt.input.dir4;
    // 0 and 5 are no direction and give no step.
    if (d >= 1 && d <= 9 && d != 5) {
      const int32_t s = p.stepSize == 2 ? 2 : 1;
      // Touch events on the cell ahead are started before the step, whether or not the step
      // succeeds.
      StartEventsAt(rt, p.cellX + s * DirectionX(d), p.cellY + s * DirectionY(d), kTouchTriggers,
                    true, 1);
      StepCharacter(rt, p, d, true);
    }
  }
  // The fine position before this frame's motion lets FollowPlayer measure how far the player
  // moved.
  const int32_t oldX = p.fineX, oldY = p.fineY;
  UpdateMotion(rt, p);
  UpdateMovement(rt, p);
  UpdatePartyMembers(rt);
  FollowPlayer(rt, oldX, oldY);
  int64_t sx = 0, sy = 0;
  WrapOnLoop(rt, p, sx, sy);
  const int64_t t = rt.tileSize;
  // A wrap of n cells moves the camera by n · 2t fine units, so the view keeps the same part of
  // the player's surroundings.
  if (sx != 0) map.cameraX = static_cast<int32_t>(map.cameraX + sx * 2 * t);
  if (sy != 0) map.cameraY = static_cast<int32_t>(map.cameraY + sy * 2 * t);
  const bool atRest = p.AtRest(rt.tileSize) && p.jumpRemaining <= 0;
  // Arriving at rest this frame starts walk-over touch events on the player's cell, once per
  // arrival.
  if (atRest && !wasAtRest) {
    StartEventsAt(rt, p.cellX, p.cellY, kTouchTriggers, false, 0);
  }
  // Confirm is tested only when the player stood still for the whole frame and the button was
  // newly pressed.
  if (atRest && wasAtRest && rt.input.pressed[0] && !MainRunning(rt)) ConfirmTest(rt);
}

void UpdateEventCharacter(Runtime& rt, int place) {
  MapState& map = rt.map;
  if (place < 0 || static_cast<size_t>(place) >= map.characters.size()) return;
  Character& c = map.characters[static_cast<size_t>(place)];
  const int r = std::max(rt.frameDivider, 1);
  // An erase fade counts down by the frame divider each frame and scales opacity linearly. For
  // example, start 255, total 30 and remaining 10 give 85. At 0 the event is erased for good, with
  // no fade.
  if (c.eraseTotal > 0) {
    c.eraseRemaining -= r;
    if (c.eraseRemaining <= 0) {
      EraseEvent(rt, c, 0);
    } else {
      c.opacity = static_cast<int16_t>(int64_t{c.eraseStartOpacity} * c.eraseRemaining / c.eraseTotal);
    }
  }
  UpdateMotion(rt, c);
  UpdateMovement(rt, c);
  int64_t sx = 0, sy = 0;
  WrapOnLoop(rt, c, sx, sy);
  // Occupancy is updated after movement and wrapping, so it holds this frame's cell.
  UpdateOccupancy(map.occupancy, map.characters, place);
  if (c.pageIndex >= 0) {
    // Auto pages are started every frame. Event-touch pages start when the event shares the
    // player's cell.
    if (c.trigger == kTriggerAuto) StartEvent(c);
    if (c.trigger == kTriggerEventTouch && c.cellX == rt.player.cellX && c.cellY == rt.player.cellY) StartEvent(c);
  }
  RunEventParallel(rt, place);
}

void RunEventParallel(Runtime& rt, int place) {
  MapState& map = rt.map;
  if (place < 0 || static_cast<size_t>(place) >= map.characters.size()) return;
  Character& c = map.characters[static_cast<size_t>(place)];
  // Only an active parallel page with commands is stepped.
  if (c.pageIndex < 0 || c.trigger != kTriggerParallel || c.commands.empty()) return;
  rt.mapHooks->StepParallelPage(rt, c);
}

void UpdateMapCharactersAgain(Runtime& rt) {
  for (size_t i = 0; i < rt.map.characters.size(); ++i) {
    RunEventParallel(rt, static_cast<int>(i));
    // A parallel step that sets frameAbort stops the remaining events for this frame.
    if (rt.frame.frameAbort) return;
  }
}

void BeginTalk(Runtime& rt, Character& c) {
  // A second BeginTalk keeps the facing saved by the first, so EndTalk returns to the facing from
  // before the talk.
  if (c.talking) return;
  c.talkDirection = c.direction;
  FacePlayer(rt, c);
  c.talking = true;
}

void EndTalk(Character& c) {
  c.talking = false;
  // With direction fix the character keeps its current facing.
  if (!c.directionFix) c.direction = c.talkDirection;
}

}  // namespace lantern
