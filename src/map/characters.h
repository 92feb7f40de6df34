// What characters do: events choose their pages, characters step, jump and
// animate, the player and the party follow the input, and events start when
// checked or touched.
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;
struct Character;
struct MapEvent;
struct EventPage;

// ---- pages ---------------------------------------------------------------------

/// Whether the four conditions of `page` hold for map event `eventNumber`.
bool PageConditionsHold(Runtime& rt, const EventPage& page, int32_t eventNumber);
/// Builds the character of a map event (placed on its tile, page selected).
Character CreateEventCharacter(Runtime& rt, const MapEvent& event, int32_t eventIndex);
/// Re-evaluates the active page of an event character.
void SelectPage(Runtime& rt, Character& c);

// ---- movement -------------------------------------------------------------------

/// The x and y parts (−1, 0, +1) of a numeric-keypad direction.
constexpr int DirectionX(int d) { return (d == 3 || d == 6 || d == 9) ? 1 : (d == 1 || d == 4 || d == 7) ? -1 : 0; }
constexpr int DirectionY(int d) { return (d == 1 || d == 2 || d == 3) ? 1 : (d == 7 || d == 8 || d == 9) ? -1 : 0; }

/// Whether `c` may step from cell (x, y) in direction `d` (1–9; 0 tests only
/// the target and the other characters).
bool CanMove(Runtime& rt, const Character& c, int32_t x, int32_t y, int d);
/// One of the eight steps (2, 4, 6, 8 and the diagonals 1, 3, 7, 9); false
/// when the character did not move.
bool StepCharacter(Runtime& rt, Character& c, int direction, bool turnFirst);
/// Faces `direction` unless the direction is fixed.
void FaceDirection(Character& c, int direction);
/// Jumps by (a, b) cells.
void JumpCharacter(Runtime& rt, Character& c, int32_t a, int32_t b);
/// Pixels the sprite is lifted by a running jump.
int32_t JumpLift(const Character& c, int tileSize);
/// Moves the fine position towards the cell and runs the walking animation.
void UpdateMotion(Runtime& rt, Character& c);
/// Moves `c` to cell (x, y) at once (fine position too), keeping the
/// collision index current. Cells are kept within ±2^24.
void SetCharacterCell(Runtime& rt, Character& c, int32_t x, int32_t y);
/// Sets cell x or y (a script write); the fine position follows.
void SetCharacterCellX(Runtime& rt, Character& c, int32_t x);
void SetCharacterCellY(Runtime& rt, Character& c, int32_t y);

// ---- per frame -------------------------------------------------------------------

void UpdatePlayer(Runtime& rt);
void UpdatePartyMembers(Runtime& rt);
void UpdateEventCharacter(Runtime& rt, int place);
/// The event's parallel page interpreter: restarted when finished, one turn.
void RunEventParallel(Runtime& rt, int place);
/// The second pass over the map characters late in the frame: each parallel
/// page gets its second turn (motion ran once, in UpdateMap).
void UpdateMapCharactersAgain(Runtime& rt);
/// Puts every party member on the player and clears the step history.
void GatherParty(Runtime& rt);

// ---- events ----------------------------------------------------------------------

/// Asks the main interpreter to run the event's active page.
void StartEvent(Character& c);
/// The event turns towards the player while its commands run; EndTalk gives
/// it its facing back.
void BeginTalk(Runtime& rt, Character& c);
void EndTalk(Character& c);
/// Erases the event over `fade` frames (at once when 0 or less).
void EraseEvent(Runtime& rt, Character& c, int32_t fade);

/// A fresh player for a new game (graphic and settings from Game.dat).
Character MakePlayer(Runtime& rt);
/// A fresh player and fresh party members, all with the settings of Game.dat
/// (eight-direction graphics, walking patterns, step size).
void ResetPlayerAndParty(Runtime& rt);

}  // namespace lantern
