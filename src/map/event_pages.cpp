// Event characters: page conditions, the choice of the active page, the
// building of an event's character, and the start, talk and erase of events.
#include <algorithm>

#include "data/game_info.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "runtime/runtime.h"
#include "variables/compare.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

// Self variable `slot` of map event `event`, or the character value `slot`
// of it (9100000 base); 0 when the number leaves the 32-bit range.
int64_t OwnNumber(int64_t base, int32_t event, int32_t operand) {
  // The slot is the operand's last digit, so each event owns ten numbers: event 5 with operand
  // 1100003 gives 1000000 + 50 + 3 = 1000053.
  return base + 10 * int64_t{event} + (operand % 10);
}

// Resolves one side of a page condition. The left side remaps 1000000–1199999 but the right side
// only 1100000–1199999, so a right operand of 1000003 is read unchanged. Both sides remap
// 9190000–9199999 (event 7, 9190002 → 9100072). Below 1000000 the number itself is the value.
int32_t OperandValue(Runtime& rt, int32_t operand, int32_t event, bool left) {
  int64_t id = operand;
  const bool ownSelf = left ? (operand >= 1000000 && operand <= 1199999) : (operand >= 1100000 && operand <= 1199999);
  if (ownSelf) id = OwnNumber(1000000, event, operand);
  if (operand >= 9190000 && operand < 9200000) id = OwnNumber(9100000, event, operand);
  if (id < 1000000) return static_cast<int32_t>(id);
  if (id > INT32_MAX) return 0;
  return ReadInt(rt, static_cast<int32_t>(id));
}

// Scans from the last page down, so the highest page whose conditions hold wins; -1 when none
// holds.
int32_t HighestHoldingPage(Runtime& rt, const MapEvent& event) {
  for (int32_t p = static_cast<int32_t>(event.pages.size()) - 1; p >= 0; --p) {
    if (PageConditionsHold(rt, event.pages[static_cast<size_t>(p)], event.number)) return p;
  }
  return -1;
}

// Null when the index names no event of the loaded map; SelectPage then picks no page.
const MapEvent* EventOf(Runtime& rt, const Character& c) {
  const auto& events = rt.map.data.events;
  return c.eventIndex >= 0 && static_cast<size_t>(c.eventIndex) < events.size()
             ? &events[static_cast<size_t>(c.eventIndex)]
             : nullptr;
}

// Settings every character takes from Game.dat.
void ApplyGameSettings(Runtime& rt, Character& c) {
  const GameInfo& info = rt.gameInfo;
  // The pattern starts at 2 when the walk-pattern setting is 5, else at 1; move-unit setting 1
  // gives step size 2.
  c.basePattern = info.Setting(kSettingWalkPatterns) == 5 ? 2 : 1;
  c.pattern = c.basePattern;
  c.stepSize = info.Setting(kSettingMoveUnit) == 1 ? 2 : 1;
  c.tallCollision = info.Setting(kSettingTallCollision) == 1;
  c.eightDirectionGraphics = info.Setting(kSettingEightDirGraphics) == 8;
}

// Bit 0x20 overrides the tall-collision value from ApplyGameSettings; bit 0x40 is read only by
// CreateEventCharacter.
void ApplyOptions(Character& c, uint8_t bits) {
  c.steppingAnimation = bits & 0x01;
  c.walkingAnimation = bits & 0x02;
  c.directionFix = bits & 0x04;
  c.passThrough = bits & 0x08;
  c.aboveAll = bits & 0x10;
  c.tallCollision = bits & 0x20;
}

void ResetAnimation(Character& c) {
  c.animationPhase = 0;
  c.animationCounter = 0;
  c.pattern = c.basePattern;
}

}  // namespace

bool PageConditionsHold(Runtime& rt, const EventPage& page, int32_t eventNumber) {
  for (const PageCondition& cond : page.conditions) {
    // The first slot with bit 0 clear ends the check as true: later slots are ignored, and a page
    // whose slot 0 is unused always holds.
    if (!(cond.op & 0x01)) return true;
    const int32_t l = OperandValue(rt, cond.left, eventNumber, true);
    const int32_t r = OperandValue(rt, cond.right, eventNumber, false);
    if (!CompareIntegers(cond.op >> 4, l, r)) return false;
  }
  return true;
}

Character MakePlayer(Runtime& rt) {
  Character c;
  ApplyGameSettings(rt, c);
  c.graphic = rt.gameInfo.strings.size() > kStringPlayerImage ? rt.gameInfo.strings[kStringPlayerImage] : "";
  c.isPlayer = true;
  c.diagonalSlide = true;
  return c;
}

void ResetPlayerAndParty(Runtime& rt) {
  rt.player = MakePlayer(rt);
  for (Character& m : rt.map.party.members) {
    m = Character{};
    ApplyGameSettings(rt, m);
  }
}

Character CreateEventCharacter(Runtime& rt, const MapEvent& event, int32_t eventIndex) {
  Character c;
  ApplyGameSettings(rt, c);
  c.eventNumber = event.number;
  c.eventIndex = eventIndex;
  PlaceCharacter(rt, c, event.x, event.y);
  // With no page holding, page 0's options still decide the lift.
  const int32_t first = std::max(HighestHoldingPage(rt, event), 0);
  if (!event.pages.empty() && (event.pages[static_cast<size_t>(first)].route.optionBits & 0x40)) {
    // Stands half a tile higher.
    c.cellY = c.cellY - 1;
    c.fineY = 2 * rt.tileSize * c.cellY;
  }
  c.pageIndex = -2;  // no page applied yet: the first selection always applies
  SelectPage(rt, c);
  return c;
}

void SelectPage(Runtime& rt, Character& c) {
  const MapEvent* event = EventOf(rt, c);
  const int32_t page = c.erased || !event ? -1 : HighestHoldingPage(rt, *event);
  // The same page keeps its running route, interpreter and start request; only a change resets
  // them.
  if (page == c.pageIndex) return;
  c.pageIndex = page;
  c.parallel = Interpreter{};
  c.startRequested = false;
  if (page < 0) {
    c.tile = -1;
    c.graphic.clear();
    c.moveType = 0;
    c.passThrough = true;
    c.trigger = kTriggerConfirm;
    c.commands = Script{};
    return;
  }
  const EventPage& p = event->pages[static_cast<size_t>(page)];
  c.tile = CharacterTile(p.tile);
  c.graphic = p.graphic;
  // Applied only when the page value differs from the last applied one, so a turn made by a route
  // survives a page change with equal values.
  if (p.direction != c.pageDirection) {
    c.direction = p.direction;
    c.pageDirection = p.direction;
    ResetAnimation(c);
  }
  if (p.pattern != c.pagePattern) {
    c.pattern = p.pattern;
    c.pagePattern = p.pattern;
  }
  c.opacity = p.opacity;
  c.blend = p.blend;
  c.moveType = p.route.moveType;
  c.moveSpeed = p.route.moveSpeed;
  c.moveFrequency = p.route.moveFrequency;
  c.animationSpeed = p.route.animationSpeed;
  ApplyOptions(c, p.route.optionBits);
  c.route.current = p.route;
  c.route.index = 0;
  c.route.forced = false;
  c.trigger = p.trigger;
  // Per-event, per-page copies that BuildMapCharacters fills before it creates the characters.
  c.commands = rt.map.pageScripts[static_cast<size_t>(c.eventIndex)][static_cast<size_t>(page)];
  c.shadow = p.trailer.size() >= 1 ? p.trailer[0] : 0;
  // Widening needs three trailer bytes: a two-byte trailer gives a shadow but no widening.
  c.widenX = p.trailer.size() >= 3 ? p.trailer[1] : 0;
  c.widenY = p.trailer.size() >= 3 ? p.trailer[2] : 0;
  c.stepSize = rt.gameInfo.Setting(kSettingMoveUnit) == 1 ? 2 : 1;
  c.eraseRemaining = c.eraseTotal = 0;
  // Parallel pages start through the hook, auto pages request a start at once, and touch pages
  // only while the event stands on the player's cell.
  if (c.trigger == kTriggerParallel) rt.mapHooks->StartParallelPage(rt, c);
  if (c.trigger == kTriggerAuto) StartEvent(c);
  if (c.trigger == kTriggerEventTouch && c.cellX == rt.player.cellX && c.cellY == rt.player.cellY) StartEvent(c);
}

void StartEvent(Character& c) { c.startRequested = true; }

void EraseEvent(Runtime& rt, Character& c, int32_t fade) {
  // Erasing at once reselects, and an erased character gets page -1; a fade only starts the
  // countdown from the current opacity.
  if (fade <= 0) {
    c.erased = true;
    c.eraseRemaining = c.eraseTotal = 0;
    SelectPage(rt, c);
    return;
  }
  c.eraseRemaining = c.eraseTotal = fade;
  c.eraseStartOpacity = c.opacity;
}

}  // namespace lantern
