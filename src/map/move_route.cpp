// The route executor, the route commands and the movement types.
#include "map/move_route.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "data/database.h"
#include "data/game_info.h"
#include "variables/var_calc.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/movement_internal.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

// ---- small helpers -----------------------------------------------------------

// Route waits, frequencies and settings are script values: kept in range.
int32_t ClampInt32(int64_t v) {
  // Saturates a 64-bit result to the int32 range rather than letting it wrap, e.g. a doubled wait
  // argument that overflows int32 stays at INT32_MAX.
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
int16_t ClampInt16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// Every random decision in this file comes through here: it draws from the runtime's random
// source, passing the clock's milliseconds or 0 when the kit has no clock.
uint32_t NextRandom(Runtime& rt) {
  return rt.random(GameRandom::kAdvance, 0, rt.kit.clock ? rt.kit.clock->Millis() : 0);
}

bool EightWayMoves(const Runtime& rt) { return rt.gameInfo.Setting(kSettingMoveDirections) == 8; }

// A character that is still moving between cells or has jump frames left runs no route command;
// this test also tells RunRoute whether a step command actually started a move.
bool Busy(const Runtime& rt, const Character& c) { return !c.AtRest(rt.tileSize) || c.jumpRemaining > 0; }

int Opposite(int d) { return 10 - d; }

// Directions in clockwise order on the screen.
constexpr std::array<int, 8> kClockwise = {2, 1, 4, 7, 8, 9, 6, 3};

// Finds the current facing in kClockwise (an unknown facing counts as index 0) and moves by `by`
// positions, or twice as far with 4-direction graphics so only the four straight directions come
// out. Example: facing 2 with 4-direction graphics, by = 1 gives index 2, direction 4; by = −1
// gives ((0 − 2) % 8 + 8) % 8 = 6, direction 6.
int Turn(const Character& c, int by) {
  const auto it = std::find(kClockwise.begin(), kClockwise.end(), c.direction);
  const int at = it == kClockwise.end() ? 0 : static_cast<int>(it - kClockwise.begin());
  const int step = c.eightDirectionGraphics ? by : 2 * by;
  return kClockwise[static_cast<size_t>(((at + step) % 8 + 8) % 8)];
}

// Facing a diagonal with 4-direction graphics: the horizontal part when the
// character faced the opposite horizontal direction, else the vertical part.
void Face(Character& c, int d) {
  const bool diagonal = d == 1 || d == 3 || d == 7 || d == 9;
  // Example: d = 3 gives h = 6, v = 2; a character facing 4 turns to 6, any other facing turns to
  // 2.
  if (diagonal && !c.eightDirectionGraphics) {
    const int h = (d == 3 || d == 9) ? 6 : 4, v = (d == 1 || d == 3) ? 2 : 8;
    d = c.direction == Opposite(h) ? h : v;
  }
  FaceDirection(c, d);
}

// 16 and 25: a random one of eight or four directions.
int RandomDirection(Runtime& rt) {
  static constexpr std::array<int, 8> kDirs = {2, 4, 6, 8, 1, 3, 7, 9};
  const uint32_t n = EightWayMoves(rt) ? 8 : 4;
  // The first four entries are the straight directions, so modulo 4 never yields a diagonal.
  return kDirs[NextRandom(rt) % n];
}

// ---- targets -------------------------------------------------------------------

struct Delta {
  int64_t dx = 0, dy = 0;  // own cell − target cell (the shorter way round on looping maps)
};

// CellDelta takes the shorter way round on a looping axis, so a target just across the wrap edge
// counts as near.
Delta DeltaTo(const Runtime& rt, const Character& c, int32_t tx, int32_t ty) {
  return {CellDelta(rt.map, c.cellX, tx, true), CellDelta(rt.map, c.cellY, ty, false)};
}

Delta DeltaToPlayer(const Runtime& rt, const Character& c) { return DeltaTo(rt, c, rt.player.cellX, rt.player.cellY); }

bool Step(Runtime& rt, Character& c, int d) { return StepCharacter(rt, c, d, true); }

// A step towards (or away from) the target with the four-direction rule.
void StepFourWay(Runtime& rt, Character& c, Delta d, bool away) {
  // On equal distances one axis is bumped at random so a single axis is preferred; for example dx
  // = 3, dy = −1 gives ax = 3, ay = 1, so the character tries 4 (the target lies left), then 2
  // only if that fails.
  int64_t ax = std::llabs(d.dx), ay = std::llabs(d.dy);
  if (ax == ay) {
    if (NextRandom(rt) % 2) {
      ++ay;
    } else {
      ++ax;
    }
  }
  const int towardsX = d.dx > 0 ? 4 : 6, towardsY = d.dy > 0 ? 8 : 2;
  const int h = away ? Opposite(towardsX) : towardsX, v = away ? Opposite(towardsY) : towardsY;
  if (ay < ax) {
    // The fallback to the other axis happens only when there is distance on it, so a target
    // straight ahead is never sidestepped.
    if (!Step(rt, c, h) && d.dy != 0) Step(rt, c, v);
  } else {
    if (!Step(rt, c, v) && d.dx != 0) Step(rt, c, h);
  }
}

void Approach(Runtime& rt, Character& c, Delta d) {
  if (!EightWayMoves(rt)) {
    StepFourWay(rt, c, d, false);
    return;
  }
  // slideOnce lets StepDiagonal, for this one call, fall back to the vertical or horizontal part
  // of a blocked diagonal; it is cleared again right after, so the character's other steps are not
  // affected.
  c.slideOnce = true;
  const int h = d.dx <= 0 ? 6 : 4, v = d.dy <= 0 ? 2 : 8;
  if (d.dx != 0 && d.dy != 0) {
    // Both axes differ: one diagonal step; dx ≤ 0 means the target lies to the right, so h = 6 and
    // dy ≤ 0 below it gives 3.
    Step(rt, c, h == 6 ? (v == 2 ? 3 : 9) : (v == 2 ? 1 : 7));
  } else if (d.dx != 0) {
    Step(rt, c, h);
  } else if (d.dy != 0) {
    Step(rt, c, v);
  }
  c.slideOnce = false;
}

void MoveAway(Runtime& rt, Character& c, Delta d) {
  // Standing on the target's cell gives no direction to flee, so nothing happens.
  if (d.dx == 0 && d.dy == 0) return;
  StepFourWay(rt, c, d, true);
}

// The face-player rule; 0 when there is nothing to face.
int FacingTowards(Delta d) {
  if (d.dx == 0 && d.dy == 0) return 0;
  const int64_t ax = std::llabs(d.dx), ay = std::llabs(d.dy);
  // A diagonal is chosen when neither distance exceeds three times the other. Example: dx = −2, dy
  // = −5 gives 2 ≤ 15 and 5 ≤ 6, so 3; dx = −1, dy = −4 fails 4 ≤ 3 and, with ay ≥ ax, gives 2.
  if (ax != 0 && ay != 0 && ax <= 3 * ay && ay <= 3 * ax) {
    if (d.dx <= 0) return d.dy <= 0 ? 3 : 9;
    return d.dy <= 0 ? 1 : 7;
  }
  if (ay < ax) return d.dx <= 0 ? 6 : 4;
  return d.dy <= 0 ? 2 : 8;
}

// ---- arguments -----------------------------------------------------------------

int32_t Arg(const MoveStep& s, size_t i) { return i < s.args.size() ? s.args[i] : 0; }

// Argument numbers in this range are rewritten per character by OwnSelfId instead of being read as
// they stand.
constexpr int32_t kOwnSelfFirst = 1100000, kOwnSelfLast = 1199999;

bool OwnSelf(int32_t n) { return n >= kOwnSelfFirst && n <= kOwnSelfLast; }

// The character's own self variable for a number of the own-self range; 0
// when the character is not a map event (it has none).
int32_t OwnSelfId(const Character& c, int32_t n) {
  if (c.eventNumber < 0) return 0;
  // Only the last digit of n is kept. Example: event 12 with n = 1100003 gives 1000000 + 120 + 3 =
  // 1000123; an id reaching 2000000 gives 0, which callers treat as no variable.
  const int64_t id = 1000000 + 10 * int64_t{c.eventNumber} + n % 10;
  return id < 2000000 ? static_cast<int32_t>(id) : 0;
}

// A "value" argument: read through the variable space.
int32_t ArgValue(Runtime& rt, const MoveStep& s, size_t i) { return ReadInt(rt, Arg(s, i)); }

// The value of 28 and 55, whose own-self range names this character's own.
int32_t OwnValue(Runtime& rt, const Character& c, int32_t n) {
  if (!OwnSelf(n)) return ReadInt(rt, n);
  const int32_t id = OwnSelfId(c, n);
  return id ? ReadInt(rt, id) : 0;
}

// 28 and 55: set or add to a variable; the map's pages are re-selected.
void WriteVariable(Runtime& rt, Character& c, const MoveStep& s, bool add) {
  int32_t target = Arg(s, 0);
  // A target in the own-self range of a non-event, or one whose id runs past the range, makes the
  // whole command do nothing.
  if (OwnSelf(target)) {
    target = OwnSelfId(c, target);
    if (!target) return;
  }
  const int32_t v = OwnValue(rt, c, Arg(s, 1));
  // With `add` the old value is combined with v by AssignInteger mode 1; either way refreshPages
  // makes the next UpdateMap re-select every page, since a page condition may depend on the
  // changed variable.
  WriteInt(rt, target, add ? *AssignInteger(1, ReadInt(rt, target), v) : v);
  rt.map.refreshPages = true;
}

// ---- the command table ---------------------------------------------------------

enum class Kind : uint8_t { Move, Turn, Setting };

// An effect returns true when a movement command counts as carried out
// even though the character did not move.
using Effect = bool (*)(Runtime& rt, Character& c, const MoveStep& s);

// One entry per route command code: the kind decides whether the route goes on in the same frame,
// the effect does the work.
struct RouteCommand {
  Kind kind;
  Effect effect;
};

template <int D>
bool StepTo(Runtime& rt, Character& c, const MoveStep&) {
  Step(rt, c, D);
  return false;
}
template <int D>
bool FaceTo(Runtime&, Character& c, const MoveStep&) {
  Face(c, D);
  return false;
}

bool RandomStep(Runtime& rt, Character& c, const MoveStep&) {
  Step(rt, c, RandomDirection(rt));
  return false;
}
bool TowardsPlayer(Runtime& rt, Character& c, const MoveStep&) {
  Approach(rt, c, DeltaToPlayer(rt, c));
  return false;
}
bool AwayFromPlayer(Runtime& rt, Character& c, const MoveStep&) {
  MoveAway(rt, c, DeltaToPlayer(rt, c));
  return false;
}
bool Forward(Runtime& rt, Character& c, const MoveStep&) {
  Step(rt, c, c.direction);
  return false;
}
bool Backward(Runtime& rt, Character& c, const MoveStep&) {
  const bool fixed = c.directionFix;
  // Setting the fix first makes FaceDirection inside StepCharacter leave the facing alone; the
  // saved value is put back afterwards whether or not the step succeeded.
  c.directionFix = true;  // the step keeps the facing
  StepCharacter(rt, c, Opposite(c.direction), false);
  c.directionFix = fixed;
  return false;
}
bool Jump(Runtime& rt, Character& c, const MoveStep& s) {
  // Reading the first argument in its own statement fixes the order of the two reads, which
  // evaluating both as function arguments would leave unspecified.
  const int32_t a = ArgValue(rt, s, 0);
  JumpCharacter(rt, c, a, ArgValue(rt, s, 1));
  return false;
}
// 53: a map character the map lacks can never be reached; the step is done.
bool TowardsEvent(Runtime& rt, Character& c, const MoveStep& s) {
  const Character* target = FindEventCharacter(rt.map, ArgValue(rt, s, 0));
  // Returning true makes RunRoute advance past this step even though nothing moved, so a route
  // never stalls on a missing event.
  if (!target) return true;
  Approach(rt, c, DeltaTo(rt, c, target->cellX, target->cellY));
  return false;
}
bool TowardsTile(Runtime& rt, Character& c, const MoveStep& s) {
  // Both arguments are doubled before they are compared with cell positions; the 64-bit product is
  // saturated back into int32.
  const int64_t x = 2 * int64_t{ArgValue(rt, s, 0)};
  const int64_t y = 2 * int64_t{ArgValue(rt, s, 1)};
  Approach(rt, c, DeltaTo(rt, c, ClampInt32(x), ClampInt32(y)));
  return false;
}

bool TurnClockwise(Runtime&, Character& c, const MoveStep&) {
  Face(c, Turn(c, 1));
  return false;
}
bool TurnCounterClockwise(Runtime&, Character& c, const MoveStep&) {
  Face(c, Turn(c, -1));
  return false;
}
bool TurnRandom(Runtime& rt, Character& c, const MoveStep&) {
  Face(c, Turn(c, NextRandom(rt) % 2 ? -1 : 1));
  return false;
}
bool FaceRandom(Runtime& rt, Character& c, const MoveStep&) {
  Face(c, RandomDirection(rt));
  return false;
}
template <bool Away>
bool FaceToPlayer(Runtime& rt, Character& c, const MoveStep&) {
  FacePlayer(rt, c, Away);
  return false;
}

template <bool Add>
bool ChangeVariable(Runtime& rt, Character& c, const MoveStep& s) {
  WriteVariable(rt, c, s, Add);
  return false;
}

// Speeds and the frequency are stored as given (saturated to their 16-bit
// fields); their users bound them where they index or shift.
template <int16_t Character::*Field>
bool SetSetting(Runtime&, Character& c, const MoveStep& s) {
  // Pointer to member: one template serves moveSpeed, moveFrequency and animationSpeed; an
  // argument of 40000 is stored as 32767.
  c.*Field = ClampInt16(Arg(s, 0));
  return false;
}

template <bool Character::*Option, bool On>
bool SetOption(Runtime&, Character& c, const MoveStep&) {
  c.*Option = On;
  return false;
}

bool NoEffect(Runtime&, Character&, const MoveStep&) { return false; }

bool Graphic(Runtime& rt, Character& c, const MoveStep& s) {
  c.graphic = GetText(rt.databases.system, 8, ArgValue(rt, s, 0), 0, rt.databases.errors);
  return false;
}

bool Opacity(Runtime& rt, Character& c, const MoveStep& s) {
  // Opacity is held to 0–255 whatever the script value.
  c.opacity = static_cast<int16_t>(std::clamp(ArgValue(rt, s, 0), 0, 255));
  return false;
}

bool SoundEffect(Runtime& rt, Character& c, const MoveStep& s) {
  // Only the runtime's map hooks are involved; the character plays no part in the sound.
  rt.mapHooks->PlaySoundEffect(rt, ArgValue(rt, s, 0));
  return false;
}

bool Wait(Runtime& rt, Character& c, const MoveStep& s) {
  // The argument is doubled into wait frames; UpdateMovement counts it down and RunRoute runs
  // nothing while it is above 0.
  c.route.wait = ClampInt32(int64_t{ArgValue(rt, s, 0)} * 2);
  return false;
}

template <int Size>
bool SetStepSize(Runtime&, Character& c, const MoveStep&) {
  c.stepSize = Size;
  return false;
}
template <int P>
bool SetPattern(Runtime&, Character& c, const MoveStep&) {
  c.pattern = P;
  return false;
}

// The position in this table is the route command code, so entries must not be reordered; the
// static_assert below catches an added or lost entry.
constexpr RouteCommand kCommands[] = {
    {Kind::Move, StepTo<2>},  {Kind::Move, StepTo<4>},  {Kind::Move, StepTo<6>},  {Kind::Move, StepTo<8>},
    {Kind::Move, StepTo<1>},  {Kind::Move, StepTo<3>},  {Kind::Move, StepTo<7>},  {Kind::Move, StepTo<9>},
    {Kind::Turn, FaceTo<2>},  {Kind::Turn, FaceTo<4>},  {Kind::Turn, FaceTo<6>},  {Kind::Turn, FaceTo<8>},
    {Kind::Turn, FaceTo<1>},  {Kind::Turn, FaceTo<3>},  {Kind::Turn, FaceTo<7>},  {Kind::Turn, FaceTo<9>},
    {Kind::Move, RandomStep}, {Kind::Move, TowardsPlayer}, {Kind::Move, AwayFromPlayer}, {Kind::Move, Forward},
    {Kind::Move, Backward},   {Kind::Move, Jump},
    {Kind::Turn, TurnClockwise}, {Kind::Turn, TurnCounterClockwise}, {Kind::Turn, TurnRandom},
    {Kind::Turn, FaceRandom}, {Kind::Turn, FaceToPlayer<false>}, {Kind::Turn, FaceToPlayer<true>},
    {Kind::Setting, ChangeVariable<false>},  // 28
    {Kind::Setting, SetSetting<&Character::moveSpeed>}, {Kind::Setting, SetSetting<&Character::moveFrequency>},
    {Kind::Setting, SetSetting<&Character::animationSpeed>},
    {Kind::Setting, SetOption<&Character::steppingAnimation, true>},
    {Kind::Setting, SetOption<&Character::steppingAnimation, false>},
    {Kind::Setting, SetOption<&Character::walkingAnimation, true>},
    {Kind::Setting, SetOption<&Character::walkingAnimation, false>},
    {Kind::Setting, SetOption<&Character::directionFix, true>},
    {Kind::Setting, SetOption<&Character::directionFix, false>},
    {Kind::Setting, SetOption<&Character::passThrough, true>},
    {Kind::Setting, SetOption<&Character::passThrough, false>},
    {Kind::Setting, SetOption<&Character::aboveAll, true>},
    {Kind::Setting, SetOption<&Character::aboveAll, false>},
    {Kind::Setting, NoEffect}, {Kind::Setting, NoEffect},  // 42, 43
    {Kind::Setting, Graphic}, {Kind::Setting, Opacity}, {Kind::Setting, SoundEffect}, {Kind::Setting, Wait},
    {Kind::Setting, SetStepSize<1>}, {Kind::Setting, SetStepSize<2>},
    {Kind::Setting, SetPattern<0>}, {Kind::Setting, SetPattern<1>}, {Kind::Setting, SetPattern<2>},
    {Kind::Move, TowardsEvent}, {Kind::Move, TowardsTile},  // 53, 54
    {Kind::Setting, ChangeVariable<true>},  // 55
};
static_assert(std::size(kCommands) == 56);

// Puts back the route a forced route replaced.
void EndForcedRoute(Character& c) {
  // The saved route is moved back and the saved slot cleared so that a later ForceRoute saves
  // fresh state. Resetting idleCounter makes the ordinary movement wait its full idle period
  // before moving again.
  RouteState& r = c.route;
  r.current = std::move(r.saved);
  r.saved = MoveRoute{};
  r.index = r.savedIndex;
  r.savedIndex = 0;
  r.forced = false;
  c.idleCounter = 0;
}

bool IdleLongEnough(const Character& c) {
  // Computed in 64 bits: moveFrequency is a 16-bit field, and 20 · 32767² exceeds int32. Example:
  // frequency 3 needs an idle counter above 180.
  const int64_t f = c.moveFrequency;
  return c.idleCounter > 20 * f * f;
}

}  // namespace

void UpdateMovement(Runtime& rt, Character& c) {
  RouteState& r = c.route;
  // With a frame divider above 1 several frames pass per update, so the wait drops by that many; a
  // divider of 0 or less counts as 1.
  if (r.wait > 0) r.wait -= std::max(rt.frameDivider, 1);
  // A forced route runs every frame regardless of the interpreter state or the idle counter.
  if (r.forced) {
    RunRoute(rt, c);
    return;
  }
  const bool allowed = rt.interpreter.ownMovement || !rt.interpreter.main.IsRunning();
  if (!allowed || !IdleLongEnough(c)) return;
  if (c.isPlayer) {
    // The player never moves at random or approaches; only a route movement type moves it on its
    // own.
    if (c.moveType == kMoveRoute) RunRoute(rt, c);
  } else {
    RunMoveType(rt, c);
  }
}

void RunMoveType(Runtime& rt, Character& c) {
  switch (c.moveType) {
    case kMoveRoute: RunRoute(rt, c); break;
    case kMoveRandom: {
      // Out of six equal cases: four take a step in a random direction, one steps forward, one
      // stays put and restarts the idle count.
      const uint32_t r = NextRandom(rt) % 6;
      if (r < 4) {
        Step(rt, c, RandomDirection(rt));
      } else if (r == 4) {
        Step(rt, c, c.direction);
      } else {
        c.idleCounter = 0;
      }
      break;
    }
    case kMoveApproach: {
      const Delta d = DeltaToPlayer(rt, c);
      // At a Manhattan distance of 20 cells or more the event wanders at random instead of
      // approaching.
      if (std::llabs(d.dx) + std::llabs(d.dy) >= 20) {
        Step(rt, c, RandomDirection(rt));
      } else {
        Approach(rt, c, d);
      }
      break;
    }
    default: break;
  }
}

void RunRoute(Runtime& rt, Character& c) {
  RouteState& r = c.route;
  if (Busy(rt, c)) return;
  const auto length = static_cast<int32_t>(r.current.steps.size());
  // An empty forced route ends at once: tested before the repeat flag, which
  // would otherwise keep it (and the player, and a movement wait) forever.
  if (length == 0) {
    if (r.forced) EndForcedRoute(c);
    return;
  }
  // A negative index is treated as the start of the route.
  if (r.index < 0) r.index = 0;
  while (r.wait <= 0 && r.index <= length) {
    // At the end, a repeating route wraps to 0 but still ends this frame; a non-repeating page
    // route stays at its end, so later calls return here at once, while a forced one is replaced
    // by the saved route.
    if (r.index == length) {
      if (r.current.routeFlags & kRouteRepeat) {
        r.index = 0;
      } else if (r.forced) {
        EndForcedRoute(c);
      }
      return;
    }
    const MoveStep& step = r.current.steps[static_cast<size_t>(r.index)];
    // Skipping such a code costs no frame, so a route of only unknown codes reaches its end in one
    // call.
    if (step.code >= std::size(kCommands)) {  // unknown commands are passed over
      ++r.index;
      continue;
    }
    const RouteCommand& command = kCommands[step.code];
    const bool done = command.effect(rt, c, step);
    switch (command.kind) {
      case Kind::Move:
        // The step stays current and is retried next frame unless the effect reported it done, the
        // route skips blocked steps, or the character is now moving, which means the step started.
        if (done || (r.current.routeFlags & kRouteSkipBlocked) || Busy(rt, c)) ++r.index;
        return;
      // A turn takes the rest of the frame; settings fall through to the next command in the same
      // call.
      case Kind::Turn: ++r.index; return;
      case Kind::Setting: ++r.index; break;
    }
  }
}

void ForceRoute(Runtime& rt, Character& c, const MoveRoute& route) {
  RouteState& r = c.route;
  // Only the first forced route saves the page route; a second one replaces the first without
  // losing what will be restored.
  if (!r.forced) {
    r.saved = std::move(r.current);
    r.savedIndex = r.index;
  }
  r.current = route;
  r.index = 0;
  r.forced = true;
  // Clearing the wait lets the new route start at once even if the old one was waiting.
  r.wait = 0;
  RunRoute(rt, c);
}

bool RouteRunning(const Character& c) { return c.route.forced; }

void FacePlayer(Runtime& rt, Character& c, bool away) {
  const int d = FacingTowards(DeltaToPlayer(rt, c));
  // On the player's own cell FacingTowards gives 0 and the facing is left as it is.
  if (d != 0) Face(c, away ? Opposite(d) : d);
}

}  // namespace lantern
