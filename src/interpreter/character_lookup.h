// The character a script number designates, for the commands that move,
// transfer or read characters.
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;
struct Interpreter;
struct Character;

/// The character designated by `number` for a script run by `in`: -1 the
/// running map event, -2 the player, -3, -4, … party members 1, 2, …; 0 or
/// more the map event with that number. Null for a party member past the
/// last, an event the map lacks, or any event while no map is loaded.
Character* FindCharacter(Runtime& rt, const Interpreter& in, int32_t number);

/// `FindCharacter` of the value read through `id` (a VariableId or a number).
Character* ResolveCharacter(Runtime& rt, const Interpreter& in, int32_t id);

}  // namespace lantern
