// A character on the map: the player, a party member or a map event. One
// record type serves all three; the fields that only events use stay at
// their defaults for the player and the party.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/command.h"
#include "interpreter/script_context.h"
#include "map/move_route.h"

namespace lantern {

/// Event number of characters that are not map events (player, party).
inline constexpr int32_t kNotAnEvent = -2;

/// Height offsets stay within ±2^24 pixels, like cells: far beyond any
/// screen, and the sprite's ground line can never overflow.
inline constexpr int32_t kHeightOffsetLimit = 1 << 24;
constexpr int32_t ClampHeightOffset(int32_t v) {
  return v < -kHeightOffsetLimit ? -kHeightOffsetLimit : v > kHeightOffsetLimit ? kHeightOffsetLimit : v;
}
/// Tile numbers a character shows stay below 2^24 (an image of 16 Mi pixels
/// holds fewer tiles); a higher one shows no tile (−1), so the sprite's cell
/// number never overflows.
inline constexpr int32_t kMaxCharacterTile = (1 << 24) - 1;
constexpr int32_t CharacterTile(int32_t tile) { return tile <= kMaxCharacterTile ? tile : -1; }

/// Start conditions of an event page (the page's trigger byte).
enum EventTrigger : uint8_t {
  kTriggerConfirm = 0,
  kTriggerAuto = 1,
  kTriggerParallel = 2,
  kTriggerPlayerTouch = 3,
  kTriggerEventTouch = 4,
};

struct Character {
  // ---- identity and place ---------------------------------------------------
  int32_t eventNumber = kNotAnEvent;
  int32_t cellX = 0, cellY = 0;  ///< half-tile cells (a tile is 2)
  int32_t fineX = 0, fineY = 0;  ///< fine units (4 per pixel); at rest 2T · cell
  int32_t heightOffset = 0;      ///< vertical draw offset in pixels (script-writable, saved)

  // ---- facing and animation -------------------------------------------------
  int16_t direction = 2;         ///< numeric-keypad direction
  int16_t pageDirection = -1;    ///< the page direction last applied
  int16_t pattern = 1;           ///< sheet column shown
  int16_t basePattern = 1;       ///< 1 with 3 walking patterns, 2 with 5
  int16_t pagePattern = -1;      ///< the page pattern last applied
  int16_t animationPhase = 0;
  double animationCounter = 0;

  // ---- look -------------------------------------------------------------------
  int32_t tile = -1;             ///< tile number shown instead of an image; -1 none
  std::string graphic;           ///< character image file name (Shift-JIS); "" none
  int16_t opacity = 255;
  int16_t blend = 0;
  uint8_t shadow = 0;            ///< shadow number (255 none)
  int16_t lastLoadedShadow = -1; ///< shadow the sprite last loaded; -1 makes it load again
  uint8_t widenX = 0, widenY = 0;  ///< touch widening from the page trailer

  // ---- movement settings ------------------------------------------------------
  int16_t moveType = 0;
  int16_t moveSpeed = 4;
  int16_t moveFrequency = 0;
  int16_t animationSpeed = 2;    ///< 0–6 where used
  int8_t stepSize = 1;           ///< cells per step: 1, or 2 with whole-tile steps

  // ---- options --------------------------------------------------------------
  bool steppingAnimation = false;
  bool walkingAnimation = true;
  bool directionFix = false;
  bool passThrough = false;
  bool aboveAll = false;
  bool tallCollision = false;
  bool eightDirectionGraphics = false;
  bool isPlayer = false;
  bool diagonalSlide = false;    ///< player: a blocked diagonal slides along the free axis
  bool slideOnce = false;        ///< set by approach moves: the next blocked diagonal slides

  // ---- stepping -----------------------------------------------------------------
  int32_t idleCounter = 0;       ///< frames since the last step (compared with the move frequency)
  int16_t lastStepDirection = 0; ///< direction of a step taken this frame; 0 none

  // ---- jumps ----------------------------------------------------------------------
  int32_t jumpRemaining = 0;     ///< a jump runs while above 0
  int32_t jumpHalf = 0;

  // ---- map events only --------------------------------------------------------
  int32_t eventIndex = -1;       ///< place of the event in the map's event list (its pages)
  int32_t pageIndex = -1;        ///< active page; -1 none
  uint8_t trigger = kTriggerConfirm;
  Script commands;               ///< the active page's commands
  Interpreter parallel;          ///< runs the page's commands with a parallel trigger
  bool startRequested = false;
  bool erased = false;
  int32_t eraseRemaining = 0, eraseTotal = 0, eraseStartOpacity = 0;

  // ---- talk ---------------------------------------------------------------------
  bool talking = false;
  int16_t talkDirection = 2;     ///< facing saved when the talk began

  /// Numbers kept with the character for saves; never read otherwise.
  std::vector<int32_t> keptNumbers;

  RouteState route;              ///< route and movement-type state

  bool HasGraphic() const { return tile != -1 || !graphic.empty(); }
  bool AtRest(int tileSize) const { return fineX == 2 * tileSize * cellX && fineY == 2 * tileSize * cellY; }
};

}  // namespace lantern
