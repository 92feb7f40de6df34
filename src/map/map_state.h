// The map state: which map is current and the transfer request that moves
// the player to another map.
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

struct TransferRequest {
  bool requested = false;
  int32_t map = 0, x = 0, y = 0;
};

struct MapState {
  int32_t mapNumber = -1;  // -1: no map yet (the first frame transfers to the start)
  TransferRequest transfer;
};

// Performs the requested transfer (or, with no map yet, the transfer to the
// start position): loads the map and places the player.
void ChangeMap(Runtime& rt);

// Per-frame map update: pending page refreshes, scrolling, map characters
// with their parallel pages, and the parallel common events.
void UpdateMap(Runtime& rt);

}  // namespace lantern
