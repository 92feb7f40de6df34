// The route executor and the movement types.
#include "map/move_route.h"

#include "map/character.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

bool Moving(const Runtime& rt, const Character& c) {
  const int32_t unit = 2 * rt.tileSize;
  return c.fineX != unit * c.cellX || c.fineY != unit * c.cellY;
}

// Puts back the route a forced route replaced.
void EndForcedRoute(RouteState& r) {
  r.current = std::move(r.saved);
  r.saved = MoveRoute{};
  r.index = r.savedIndex;
  r.savedIndex = 0;
  r.forced = false;
}

}  // namespace

void UpdateMovement(Runtime& rt, Character& c) {
  RouteState& r = c.route;
  if (r.wait > 0) r.wait -= rt.frameDivider;
  if (r.forced) RunRoute(rt, c);
}

void RunMoveType(Runtime& rt, Character& c) { RunRoute(rt, c); }

void RunRoute(Runtime& rt, Character& c) {
  RouteState& r = c.route;
  if (Moving(rt, c)) return;
  const int32_t length = static_cast<int32_t>(r.current.steps.size());
  // An empty forced route ends at once; testing the repeat flag first would
  // keep it forever (and hold the player and any movement wait).
  if (length == 0) {
    if (r.forced) EndForcedRoute(r);
    return;
  }
  while (r.wait <= 0 && r.index >= 0 && r.index <= length) {
    if (r.index == length) {
      if (r.current.routeFlags & kRouteRepeat) {
        r.index = 0;
      } else if (r.forced) {
        EndForcedRoute(r);
      }
      return;
    }
    ++r.index;  // commands come with the characters
  }
}

void ForceRoute(Runtime& rt, Character& c, const MoveRoute& route) {
  RouteState& r = c.route;
  if (!r.forced) {
    r.saved = std::move(r.current);
    r.savedIndex = r.index;
  }
  r.current = route;
  r.index = 0;
  r.forced = true;
  r.wait = 0;
  RunRoute(rt, c);
}

bool RouteRunning(const Character& c) { return c.route.forced; }

void FacePlayer(Runtime&, Character&, bool) {}

}  // namespace lantern
