/*
 * Turns a script's character number into the player, a party member or a map event, optionally
 * reading that number through the variable space first.
 */
#include "interpreter/character_lookup.h"

#include "interpreter/interpreter.h"
#include "map/map_state.h"
#include "runtime/runtime.h"

namespace lantern {

Character* FindCharacter(Runtime& rt, const Interpreter& in, int32_t number) {
  if (number == -2) return &rt.player;
  if (number < -2) {
    // -3 gives member 0 and -4 gives member 1. Negating in 64 bits keeps INT32_MIN from
    // overflowing.
    const int64_t member = -int64_t{number} - 3;
    return member < kPartyMembers ? &rt.map.party.members[static_cast<size_t>(member)] : nullptr;
  }
  if (rt.map.mapNumber < 0) return nullptr;
  return FindEventCharacter(rt.map, number == -1 ? in.mapEventNumber : number);
}

Character* ResolveCharacter(Runtime& rt, const Interpreter& in, int32_t id) {
  return FindCharacter(rt, in, ReadInteger(rt, in, id));
}

}  // namespace lantern
