// Transfer, party and erase-event commands: moving the player or a map event,
// the graphics and formation of the party, and erasing map events.
#include <algorithm>
#include <array>

#include "data/database.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "platform/text.h"
#include "presentation/transitions/transition.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// A who of kPlayer moves the player to a given place, kPlayerToStoredPlace moves the player to a
// place read from the system database, and kRunningEvent names the map event this interpreter runs
// for; any other value is taken as a map event number.
constexpr int32_t kPlayer = -1, kPlayerToStoredPlace = -10001, kRunningEvent = -2;
// The player plus the party members, numbered 1 to 6 by Place.
constexpr int kPlaces = 6;

// Events are placed at once and the command ends. A player transfer is only recorded in
// rt.map.transfer for the map code to carry out. Returning Yield leaves the command to be tried
// again on a later turn.
StepResult Transfer(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t who = Int(c, 1);
  if (who != kPlayer && who != kPlayerToStoredPlace) {
    const int32_t event = who == kRunningEvent ? in.mapEventNumber : who;
    // An event the map lacks is not moved.
    if (Character* ch = FindEventCharacter(rt.map, event)) {
      const int32_t x = ReadInteger(rt, in, Int(c, 2)), y = ReadInteger(rt, in, Int(c, 3));
      PlaceCharacter(rt, *ch, x, y);
    }
    return StepResult::Continue;
  }
  // Any running transition holds a player transfer, not only one that makes
  // scripts wait: the map must not change under a dissolve.
  if (rt.map.transfer.requested || WindowBusy(rt) || TransitionRunning(rt)) return StepResult::Yield;
  int32_t map = 0, x = 0, y = 0;
  if (who == kPlayer) {
    // An element 4 of -1 keeps the current map, so only the cell changes.
    map = Int(c, 4) == -1 ? rt.map.mapNumber : ReadInteger(rt, in, Int(c, 4));
    x = ReadInteger(rt, in, Int(c, 2));
    y = ReadInteger(rt, in, Int(c, 3));
  } else {
    // Element 2 picks the entry of database row 7; its fields 0, 1 and 2 give map, x and y, and
    // each is resolved again through ReadInteger.
    const int32_t entry = Int(c, 2);
    auto field = [&](int32_t f) {
      return ReadInteger(rt, in, GetNumber(rt.databases.system, 7, entry, f, rt.databases.errors));
    };
    map = field(0);
    x = field(1);
    y = field(2);
  }
  // A map below 0 would leave the game without a map, transferring every frame.
  if (map < 0) return StepResult::Continue;
  rt.map.transfer = {true, map, x, y};
  // Only a change of map makes the interpreter wait two frames; a transfer within the same map
  // continues at once.
  if (map != rt.map.mapNumber) in.waitFrames = 2;
  return StepResult::Continue;
}

// Place 1 is the player, places 2–6 the party members.
Character& Place(Runtime& rt, int place) {
  // Any place of 1 or below gives the player. Places 2 to 6 index members 0 to 4, so callers must
  // keep place at most 6.
  return place <= 1 ? rt.player : rt.map.party.members[static_cast<size_t>(place - 2)];
}

// A p below 1 gets the notice for a place that is too low; every other p gets the notice for a
// place above 6.
void PartyPlaceNotice(Runtime& rt, int32_t p) {
  if (p < 1) {
    rt.reporter->ErrorNotice(SystemText("キャラ操作エラー：「0」人目以下の値が指定されました"),
                             SystemText("この指定は「1」人目以上でなければなりません"));
  } else {
    rt.reporter->ErrorNotice(SystemText("キャラ操作エラー：「7」人目以上の値が指定されました"),
                             SystemText("この指定は「6」人目以下でなければなりません"));
  }
}

// Graphics of the places in order, without gaps and without repeats of a place.
void CompactParty(Runtime& rt) {
  // Non-empty graphics move forward in place order and the freed places end empty. For example,
  // "", "A", "", "B", "", "" becomes "A", "B", "", "", "", "".
  std::array<std::string, kPlaces> kept;
  size_t n = 0;
  for (int k = 1; k <= kPlaces; ++k) {
    if (!Place(rt, k).graphic.empty()) kept[n++] = Place(rt, k).graphic;
  }
  for (int k = 1; k <= kPlaces; ++k) Place(rt, k).graphic = kept[static_cast<size_t>(k - 1)];
}

// op comes from bits 4–7 of the Party command word. Ops 3 and 4 switch formation on and off and
// reset its direction to 0. Ops 5 and 6 hide or show all six places, and ops 7 and 8 save and
// restore their graphics. Other values do nothing.
void PartyWide(Runtime& rt, int32_t op) {
  switch (op) {
    case 0: CompactParty(rt); break;
    case 1:
      for (int k = 1; k <= kPlaces; ++k) Place(rt, k).graphic.clear();
      break;
    case 2: GatherParty(rt); break;
    case 3: rt.partyFormation = {true, 0}; break;
    case 4: rt.partyFormation = {false, 0}; break;
    case 5:
    case 6:
      for (int k = 1; k <= kPlaces; ++k) Place(rt, k).opacity = op == 5 ? 0 : 255;
      break;
    case 7: {
      auto& remembered = rt.interpreter.rememberedPartyGraphics;
      remembered.clear();
      for (int k = 1; k <= kPlaces; ++k) remembered.push_back(Place(rt, k).graphic);
      break;
    }
    case 8: {
      const auto& remembered = rt.interpreter.rememberedPartyGraphics;
      for (int k = 1; k <= kPlaces; ++k) {
        const auto at = static_cast<size_t>(k - 1);
        // A remembered list shorter than six, or one never filled by op 7, clears the places it
        // lacks.
        Place(rt, k).graphic = at < remembered.size() ? remembered[at] : std::string();
      }
      break;
    }
    default: break;
  }
}

StepResult Party(Runtime& rt, Interpreter& in, const EventCommand& c) {
  // This runs before any check, so even an op that does nothing resets every member's shadow to
  // the player's. Setting lastLoadedShadow to -1 makes each sprite load it again.
  for (Character& m : rt.map.party.members) {
    m.shadow = static_cast<uint8_t>(rt.engine.playerShadow & 0xFF);
    m.lastLoadedShadow = -1;
  }
  const int32_t word = Int(c, 1);
  // The op is in the low four bits, and ops 5 and above stop here.
  const int32_t op = word & 0x0F;
  if (op > 4) return StepResult::Continue;
  int32_t p = 0;
  // Ops 0–2 act on one place; a place outside 1–6 only raises the notice.
  if (op <= 2) {
    p = ReadInteger(rt, in, Int(c, 2));
    if (p < 1 || p > kPlaces) {
      PartyPlaceNotice(rt, p);
      return StepResult::Continue;
    }
  }
  std::string text;
  if (op >= 1 && op <= 3) {
    // With bit 0x100 the name is read as a string from element 3. If that gives the error text,
    // element 3 is read as an integer and the string of the variable it names is used. Without the
    // bit, the command's first string is used.
    if (word & 0x100) {
      text = ReadString(rt, in, Int(c, 3));
      if (text == kErrorText) text = ReadString(rt, in, ReadInteger(rt, in, Int(c, 3)));
    } else {
      text = Str(c, 0);
    }
  }
  switch (op) {
    case 0: Place(rt, p).graphic.clear(); break;
    case 1:
      // Inserting shifts places p to 5 back by one and drops place 6's graphic. For p = 2: 6←5,
      // 5←4, 4←3 and 3←2, then place 2 takes the text.
      for (int k = kPlaces; k > p; --k) Place(rt, k).graphic = Place(rt, k - 1).graphic;
      Place(rt, p).graphic = text;
      break;
    case 2: Place(rt, p).graphic = text; break;
    case 3:
      for (int k = 1; k <= kPlaces; ++k) {
        // Every place showing that graphic is cleared, the player included.
        if (Place(rt, k).graphic == text) Place(rt, k).graphic.clear();
      }
      break;
    case 4: PartyWide(rt, (word >> 4) & 0x0F); break;
    default: break;
  }
  return StepResult::Continue;
}

StepResult EraseMapEvent(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t event = Int(c, 1), fade = Int(c, 2);
  // A negative event number erases the running event, if the map has it, and ends the script.
  if (event < 0) {
    if (Character* ch = FindEventCharacter(rt.map, in.mapEventNumber)) EraseEvent(rt, *ch, fade);
    EndEvent(rt, in);
    return StepResult::Yield;
  }
  if (Character* ch = FindEventCharacter(rt.map, event)) EraseEvent(rt, *ch, fade);
  // The step past this command is taken here because the command returns Yield, which Transfer
  // uses to repeat the same command.
  ++in.line;
  return StepResult::Yield;
}

// Command codes 130, 173 and 270 map to their handlers; TransferPartyCommands exposes this table.
constexpr CommandEntry kEntries[] = {
    {130, "Transfer", Transfer},
    {173, "EraseEvent", EraseMapEvent},
    {270, "Party", Party},
};

}  // namespace

std::span<const CommandEntry> TransferPartyCommands() { return kEntries; }

}  // namespace lantern
