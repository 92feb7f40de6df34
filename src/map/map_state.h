// The map state: the current map with its tileset copy, the camera, and the
// transfer request that moves the player to another map.
#pragma once

#include <cstdint>

#include "map/character.h"
#include "map/map_data.h"
#include "map/tileset.h"

namespace lantern {

struct Runtime;

struct TransferRequest {
  bool requested = false;
  int32_t map = 0, x = 0, y = 0;  // tiles
};

struct MapState {
  int32_t mapNumber = -1;  // -1: no map yet (the first frame transfers to the start)
  MapData data;
  Tileset tileset;                    // the map's copy of its tileset
  std::vector<uint32_t> attributes;   // working attribute list (saved with the game)
  int32_t cameraX = 0, cameraY = 0;   // fine units, top-left of the screen
  bool loopX = false, loopY = false;
  bool refreshPages = false;
  int32_t frameCounter = 0;           // 0..239
  TransferRequest transfer;
};

// Loads map `m` (file, tileset, loop settings) into the map state.
void LoadMap(Runtime& rt, int32_t m);

// Performs the requested transfer (or, with no map yet, the transfer to the
// start position): loads the map when it changes and places the player.
void ChangeMap(Runtime& rt);

// Puts `c` on tile (x, y) of the current map; a tile outside the map is
// reported and clamped into it.
void PlaceCharacter(Runtime& rt, Character& c, int32_t x, int32_t y);

// Puts the camera so that tile (x, y) appears at the player's screen position.
void CenterCamera(Runtime& rt, int32_t x, int32_t y);

// Per-frame map update: pending page refreshes, map characters with their
// parallel pages, and the parallel common events.
void UpdateMap(Runtime& rt);

}  // namespace lantern
