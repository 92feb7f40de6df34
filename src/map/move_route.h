// Movement types and movement routes: how a character moves on its own (not
// at all, along its route, at random, towards the player), the route
// executor, and routes that event commands force on a character for a while.
#pragma once

#include <cstdint>

#include "data/command.h"

namespace lantern {

struct Runtime;
struct Character;

/// Movement types of a page (`Character::moveType`).
enum MoveType : int16_t { kMoveNone = 0, kMoveRoute = 1, kMoveRandom = 2, kMoveApproach = 3 };

/// Route flags (`MoveRoute::routeFlags`).
inline constexpr uint8_t kRouteRepeat = 0x1;       ///< start over when the route ends
inline constexpr uint8_t kRouteSkipBlocked = 0x2;  ///< a step that cannot be made is skipped, not retried

/// The route a character follows and where it stands in it. Plain data,
/// saved with the character.
struct RouteState {
  MoveRoute current;       ///< the page's route, or the forced route while `forced`
  int32_t index = 0;       ///< next route command (saved as int16; a load puts 0 for one outside the route)
  int32_t wait = 0;        ///< frames (sixtieths) left of a route wait
  bool forced = false;     ///< `current` was given by an event command
  MoveRoute saved;         ///< the route a forced route replaced
  int32_t savedIndex = 0;
};

/// The movement part of a character's frame, after its motion: counts the
/// route wait down, runs a forced route every frame, and otherwise, once the
/// idle counter exceeds 20 · (move frequency)² while the own-movement flag is
/// set or the main interpreter runs no event, moves by the movement type
/// (the player only by type 1, its route).
void UpdateMovement(Runtime& rt, Character& c);

/// One move by the movement type: the route, a random move, or a move
/// towards the player.
void RunMoveType(Runtime& rt, Character& c);

/// Runs the route commands of this frame: nothing while the character moves
/// or jumps or waits; settings commands run on in the same frame, a step or
/// a turn ends it.
void RunRoute(Runtime& rt, Character& c);

/// Gives `c` a forced route (the route in force is kept to be put back when
/// the forced one ends) and runs its first commands at once.
void ForceRoute(Runtime& rt, Character& c, const MoveRoute& route);

/// True while `c` follows a forced route (the movement wait holds for it).
bool RouteRunning(const Character& c);

/// Turns `c` towards the player (away from the player with `away`): the rule
/// of the face-player route command, also used when an event is talked to.
void FacePlayer(Runtime& rt, Character& c, bool away = false);

}  // namespace lantern
