// The map state: the current map with its tileset copy, its characters, the
// camera with the scroll and shake effects, the party that follows the
// player, and the transfer request that moves the player to another map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/character.h"
#include "map/map_data.h"
#include "map/occupancy.h"
#include "map/tileset.h"

namespace lantern {

struct Runtime;

struct TransferRequest {
  bool requested = false;
  int32_t map = 0, x = 0, y = 0;  // tiles
};

/// The scroll effect of the screen-scroll command.
struct MapScroll {
  int8_t directionX = 6, directionY = 2;  ///< 4 or 6; 8 or 2
  int32_t remainingX = 0, remainingY = 0; ///< fine units
  int32_t stepX = 4, stepY = 4;           ///< fine units per frame
};

/// One axis of the shake effect.
struct ShakeAxis {
  int32_t amplitude = 0, speed = 0;  ///< 2^a and 2^b
  int32_t direction = 1;             ///< +1 or −1
  int32_t remaining = 0;             ///< frames
  int64_t offset = 0;                ///< in 1/2048 of a tile
};

/// Number of party members behind the player.
inline constexpr int kPartyMembers = 5;
/// Steps of the player's history kept for the party (the gather resets it to this many).
inline constexpr size_t kStepHistory = 100;

/// The party members and what they follow.
struct Party {
  std::array<Character, kPartyMembers> members;
  /// The player's step directions, newest first (0: no step).
  std::vector<int8_t> history = std::vector<int8_t>(kStepHistory, 0);
  bool playerStepped = false;  ///< the player began a step this frame
};

/// The formation of the party command: lives for the whole run, neither
/// saved nor reset by a return to the title or a load.
struct PartyFormation {
  bool active = false;
  int8_t direction = 0;
};

struct MapState {
  int32_t mapNumber = -1;  ///< -1: no map yet (the first frame transfers to the start)
  MapData data;
  Tileset tileset;                          ///< the map's copy of its tileset (the second attribute copy)
  std::vector<uint32_t> attributes;         ///< working attribute list (saved with the game)
  std::string baseImage;                    ///< current base tile image (saved with the game)
  std::array<std::string, 7> autotileImages;  ///< current autotile images (saved with the game)
  int32_t cameraX = 0, cameraY = 0;         ///< fine units, top-left of the screen
  bool loopX = false, loopY = false;
  std::vector<Character> characters;        ///< one per map event, in event order
  std::vector<std::vector<Script>> pageScripts;  ///< [event][page] commands, shared with the characters
  Occupancy occupancy;                      ///< map characters by cell, for collisions
  MapScroll scroll;
  ShakeAxis shakeX, shakeY;
  int32_t frameCounter = 0;                 ///< 0..239 (autotile animation)
  bool refreshPages = false;                ///< the next UpdateMap re-evaluates every page
  std::vector<int32_t> keptNumbers;         ///< saved with the game, otherwise unused
  Party party;
  TransferRequest transfer;
};

// ---- the map ---------------------------------------------------------------

/// Loads map `m` (file, tileset, loop settings) and builds its characters
/// and parallel common events. A map that fails to load is empty.
void LoadMap(Runtime& rt, int32_t m);

/// Builds the characters of the loaded map's events (pages selected) and
/// their collision index.
void BuildMapCharacters(Runtime& rt);

/// Performs the requested transfer (or, with no map yet, the transfer to the
/// start position): loads the map when it changes and places the player and
/// the party.
void ChangeMap(Runtime& rt);

/// Per-frame map update: pending page refresh, scroll, shake, every map
/// character with its parallel page, the parallel common events.
void UpdateMap(Runtime& rt);

/// Re-selects the page of every map character and re-checks the parallel
/// common events.
void RefreshPages(Runtime& rt);

// ---- camera and effects ----------------------------------------------------

/// Camera positions and scroll distances stay within ±2^30 fine units, so
/// that sums of two never overflow.
inline constexpr int64_t kCameraFineLimit = int64_t{1} << 30;
constexpr int32_t ClampCameraFine(int64_t v) {
  return static_cast<int32_t>(v < -kCameraFineLimit ? -kCameraFineLimit : v > kCameraFineLimit ? kCameraFineLimit : v);
}

/// Puts the camera so that tile (x, y) appears at the player's screen position.
void CenterCamera(Runtime& rt, int32_t x, int32_t y);

/// Moves the camera by `fine` fine units towards `direction` (2, 4, 6, 8)
/// within its limits; nothing while the camera is locked.
void ScrollCamera(Runtime& rt, int direction, int32_t fine);

/// Starts the scroll effect by (dx, dy) fine units at speed 0–8.
void StartScroll(Runtime& rt, int64_t dx, int64_t dy, int32_t speed);
bool IsScrolling(const MapState& map);
/// Scrolls at speed 0–8 to where the camera would stand for the player,
/// within the map's edges unless it loops.
void ScrollBackToPlayer(Runtime& rt, int32_t speed);

/// Starts the shake: amplitude 2^a, speed 2^b, axis 0 vertical / 1 horizontal, n frames.
void StartShake(MapState& map, int32_t a, int32_t b, int32_t axis, int32_t frames);
/// Ends both shakes; their offsets settle back to 0.
void StopShake(MapState& map);
/// Pixel offset of a shake axis for drawing (tile size T).
int32_t ShakePixels(const ShakeAxis& axis, int tileSize);

/// The camera lock of the interpreter record (saved with the game).
bool CameraLocked(const Runtime& rt);
void SetCameraLocked(Runtime& rt, bool locked);

// ---- characters --------------------------------------------------------------

/// Puts `c` on tile (x, y) of the current map; a tile outside the map is
/// reported and clamped into it.
void PlaceCharacter(Runtime& rt, Character& c, int32_t x, int32_t y);

/// The map character of event `eventNumber`, or null when the map lacks it.
Character* FindEventCharacter(MapState& map, int32_t eventNumber);
/// Place of event `eventNumber` in the character list, or -1.
int FindEventPlace(const MapState& map, int32_t eventNumber);

}  // namespace lantern
