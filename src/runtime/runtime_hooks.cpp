/*
 * Answers the interpreter's variable, interpreter and map hook interfaces out of the shared
 * Runtime. Each method reads or changes the map, its characters, the party, the key configuration
 * or the platform kit, or forwards to lantern's free function of the same job. Characters are
 * addressed by their place in the map's character list, and the player is reached through a
 * separate value; unknown places read as zero or do nothing. Event starts go through flags:
 * RequestMapEventStart marks a character, and TakeMapEventStart later hands its commands to the
 * interpreter.
 */
#include "runtime/runtime_hooks.h"

#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/move_route.h"
#include "presentation/scene/map_draw.h"
#include "presentation/sound/sound.h"
#include "presentation/transitions/transition.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"
#include "input/key_config.h"

namespace lantern {
namespace {

// The character at a place of the character list, or the player.
Character* CharacterAt(Runtime& rt, int place) {
  // The player value is tested before the range check, so it works whatever its sign; any other
  // place outside the list gives null.
  if (place == VariableHooks::kPlayer) return &rt.player;
  if (place < 0 || static_cast<size_t>(place) >= rt.map.characters.size()) return nullptr;
  return &rt.map.characters[static_cast<size_t>(place)];
}

// Pad code 301–308 of a pad bit, 0 when the bit is none of the eight buttons.
int32_t PadCode(uint32_t bit) {
  // Only a single bit from 0x10 up to 0x800 matches: 0x40 is b = 2, giving 303; combined or lower
  // bits give 0.
  for (int b = 0; b < 8; ++b)
    if (bit == (0x10u << b)) return 301 + b;
  return 0;
}

}  // namespace

int32_t RuntimeVariableHooks::CurrentMap() {
  // While a transfer is pending, the destination map is reported, not the map still shown.
  return rt.map.transfer.requested ? rt.map.transfer.map : rt.map.mapNumber;
}

int RuntimeVariableHooks::FindMapEvent(int32_t eventNumber) { return FindEventPlace(rt.map, eventNumber); }

int32_t RuntimeVariableHooks::GetCharacter(int place, CharacterField field) {
  const Character* c = CharacterAt(rt, place);
  // An unknown place reads every field as 0.
  if (!c) return 0;
  switch (field) {
    case CharacterField::PreciseX: return c->cellX;
    case CharacterField::PreciseY: return c->cellY;
    case CharacterField::Height: return c->heightOffset;
  }
  return 0;
}

void RuntimeVariableHooks::SetCharacter(int place, CharacterField field, int32_t value) {
  Character* c = CharacterAt(rt, place);
  if (!c) return;
  switch (field) {
    // Positions go through the setter helpers rather than the fields, while the height is only
    // clamped.
    case CharacterField::PreciseX: SetCharacterCellX(rt, *c, value); break;
    case CharacterField::PreciseY: SetCharacterCellY(rt, *c, value); break;
    case CharacterField::Height: c->heightOffset = ClampHeightOffset(value); break;
  }
}

std::string RuntimeVariableHooks::CharacterImage(int follower) {
  // 0 is the player; 1 to kPartyMembers index members from 0, so follower 1 is members[0]; any
  // other value gives an empty name.
  if (follower == 0) return rt.player.graphic;
  if (follower < 1 || follower > kPartyMembers) return {};
  return rt.map.party.members[static_cast<size_t>(follower - 1)].graphic;
}

int32_t RuntimeVariableHooks::ButtonKey(int button, bool keyboard) {
  // Only buttons 0 to 2 exist; a keyboard entry is returned as stored, a pad entry as the 301–308
  // code of its bit.
  if (button < 0 || button > 2) return 0;
  return keyboard ? rt.keyConfig.keyboard[button] : PadCode(rt.keyConfig.padBits[button]);
}

void RuntimeVariableHooks::SetButtonKey(int button, int32_t code, bool keyboard) {
  // The free function takes the code before the button.
  lantern::SetButtonKey(rt.keyConfig, code, button, keyboard, rt.reporter);
}

std::string RuntimeVariableHooks::GetButtonKeyName(int button, bool keyboard) {
  return lantern::GetButtonKeyName(rt.keyConfig, button, keyboard);
}

uint32_t RuntimeVariableHooks::ClockMillis() { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

int32_t RuntimeVariableHooks::InternalFps() { return rt.frameClock.internalFps; }

int32_t RuntimeVariableHooks::TileSize() { return rt.tileSize; }

// Any value other than 1 counts as off.
bool RuntimeVariableHooks::SoftMode() { return rt.launchSettings.softMode == 1; }

DateTime RuntimeVariableHooks::Now() { return LocalDateTime(rt.kit); }

void RuntimeVariableHooks::WarpMouse(int32_t x, int32_t y) {
  if (rt.kit.input) rt.kit.input->WarpMouse(x, y);
}

void RuntimeVariableHooks::SetMouseVisible(bool visible) {
  if (rt.kit.input) rt.kit.input->SetMouseVisible(visible);
}

void RuntimeInterpreterHooks::RefreshPagesIfPending(Runtime& rt) {
  // A request made during the frame is moved onto the map flag, and the flag is cleared before
  // RefreshPages runs, so a refresh asked for inside it waits for the next call.
  if (rt.frame.pageRefreshRequested) {
    rt.map.refreshPages = true;
    rt.frame.pageRefreshRequested = false;
  }
  if (!rt.map.refreshPages) return;
  rt.map.refreshPages = false;
  RefreshPages(rt);
}

bool RuntimeInterpreterHooks::TakeMapEventStart(Runtime& rt, int32_t& eventNumber, Script& commands) {
  // The first requesting character in list order wins. Only non-auto triggers have the request
  // cleared and start talking; an auto-trigger event keeps its flag and is handed out again on the
  // next call.
  for (Character& c : rt.map.characters) {
    if (!c.startRequested) continue;
    if (c.trigger != kTriggerAuto) {
      c.startRequested = false;
      BeginTalk(rt, c);
    }
    eventNumber = c.eventNumber;
    commands = c.commands;
    return true;
  }
  return false;
}

void RuntimeInterpreterHooks::RestoreFacing(Runtime& rt, int32_t mapEvent) {
  // Only a character that is still talking is ended, so a repeated call does nothing.
  if (Character* c = FindEventCharacter(rt.map, mapEvent); c && c->talking) EndTalk(*c);
}

bool RuntimeInterpreterHooks::MapEventPage(Runtime& rt, int32_t mapEvent, int32_t page, Script& commands) {
  const int place = FindEventPlace(rt.map, mapEvent);
  // A negative place means the event is not on this map; the page number is then checked against
  // the pages held for that place.
  if (place < 0 || page < 0) return false;
  const auto& pages = rt.map.pageScripts[static_cast<size_t>(place)];
  if (static_cast<size_t>(page) >= pages.size()) return false;
  commands = pages[static_cast<size_t>(page)];
  return true;
}

void RuntimeInterpreterHooks::RequestMapEventStart(Runtime& rt, int32_t mapEvent) {
  if (Character* c = FindEventCharacter(rt.map, mapEvent)) StartEvent(*c);
}

// Party members follow the player and run no routes of their own.
bool RuntimeInterpreterHooks::AnyMoveRouteRunning(Runtime& rt) {
  if (RouteRunning(rt.player)) return true;
  for (const Character& c : rt.map.characters)
    if (RouteRunning(c)) return true;
  return false;
}

// ---- the world's hooks ------------------------------------------------------

void RuntimeMapHooks::EnteringMap(Runtime& rt, int32_t map) { OnMapChange(rt, map); }

void RuntimeMapHooks::MapChanged(Runtime& rt) { RebuildMapDrawing(rt); }

void RuntimeMapHooks::SetUpParallelCommonEvents(Runtime& rt) { lantern::SetUpParallelCommonEvents(rt); }

void RuntimeMapHooks::RefreshParallelCommonEvents(Runtime& rt) { lantern::RefreshParallelCommonEvents(rt); }

void RuntimeMapHooks::RunParallelCommonEvents(Runtime& rt) { lantern::RunParallelCommonEvents(rt); }

void RuntimeMapHooks::StartParallelPage(Runtime& rt, Character& c) {
  Start(rt, c.parallel, c.commands, c.eventNumber, -1);
}

void RuntimeMapHooks::StepParallelPage(Runtime& rt, Character& c) {
  // A finished parallel page is started again before the step, so the page repeats for as long as
  // it is stepped.
  if (!c.parallel.IsRunning()) StartParallelPage(rt, c);
  Step(rt, c.parallel);
}

void RuntimeMapHooks::PlaySoundEffect(Runtime& rt, int32_t number) { lantern::PlaySoundEffect(rt, number); }

// The player is held while a window is busy or a transition holds.
bool RuntimeMapHooks::PlayerHeld(const Runtime& rt) { return WindowBusy(rt) || TransitionHolds(rt); }

}  // namespace lantern
