// A character on the map: the player, a party member or a map event. Only
// the position fields exist so far; movement and animation grow here.
#pragma once

#include <cstdint>
#include <string>

#include "map/move_route.h"

namespace lantern {

struct Character {
  int32_t cellX = 0, cellY = 0;  // half-tile cells (a tile is 2)
  int32_t fineX = 0, fineY = 0;  // fine units (4 per pixel)
  int32_t heightOffset = 0;      // pixels
  int32_t direction = 2;         // numeric-keypad direction
  int32_t animationPhase = 0;
  std::string image;             // character image file name (Shift-JIS)
  RouteState route;              // route and movement-type state
};

}  // namespace lantern
