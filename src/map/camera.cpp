// The camera and its limits, the scroll effect and the shake effect.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "map/map_state.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Highest camera position on an axis of `tiles` tiles showing `screenTiles`.
int64_t CameraLimit(int tileSize, int32_t tiles, int32_t screenTiles) {
  // A tile spans 4 · tileSize fine units. For example, with tileSize 16, a map 30 tiles wide and
  // 20 on screen gives 4 · 16 · 10 = 640. Maps no larger than the screen give 0.
  return std::max<int64_t>(0, int64_t{4} * tileSize * (int64_t{tiles} - screenTiles));
}

}  // namespace

// The lock lives on the interpreter state; while it is set, ScrollCamera ignores every move,
// including scroll-effect steps and following the player.
bool CameraLocked(const Runtime& rt) { return rt.interpreter.cameraLocked; }
void SetCameraLocked(Runtime& rt, bool locked) { rt.interpreter.cameraLocked = locked; }

namespace {

// The camera that shows fine position (fx, fy) 9.5 tiles from the left and
// 7 from the top of the screen, within the map's edges unless it loops.
std::pair<int32_t, int32_t> CameraShowing(const Runtime& rt, int64_t fx, int64_t fy) {
  const MapState& map = rt.map;
  const int64_t t = rt.tileSize;
  // 38·t is 9.5 tiles of 4·t fine units, and 28·t is 7 tiles, the points of a 20×15-tile screen.
  int64_t cx = fx - 38 * t, cy = fy - 28 * t;
  if (!map.loopX) cx = std::clamp<int64_t>(cx, 0, CameraLimit(rt.tileSize, map.data.width, 20));
  if (!map.loopY) cy = std::clamp<int64_t>(cy, 0, CameraLimit(rt.tileSize, map.data.height, 15));
  // Looping axes skip the map limits but still pass through ClampCameraFine.
  return {ClampCameraFine(cx), ClampCameraFine(cy)};
}

}  // namespace

void CenterCamera(Runtime& rt, int32_t x, int32_t y) {
  const int64_t t = rt.tileSize;
  // x and y are tiles here, 4·t fine units each, not half-tile cells.
  std::tie(rt.map.cameraX, rt.map.cameraY) = CameraShowing(rt, 4 * t * x, 4 * t * y);
}

void ScrollBackToPlayer(Runtime& rt, int32_t speed) {
  const auto [x, y] = CameraShowing(rt, rt.player.fineX, rt.player.fineY);
  // The scroll effect covers the gap between the current camera and one showing the player, so it
  // ends with the player at the usual screen point.
  StartScroll(rt, int64_t{x} - rt.map.cameraX, int64_t{y} - rt.map.cameraY, speed);
}

void ScrollCamera(Runtime& rt, int direction, int32_t fine) {
  if (CameraLocked(rt)) return;
  MapState& map = rt.map;
  const bool horizontal = direction == 4 || direction == 6;
  // Directions 4 and 6 move along x and 2 and 8 along y; any other direction is ignored.
  if (!horizontal && direction != 2 && direction != 8) return;
  int32_t& camera = horizontal ? map.cameraX : map.cameraY;
  const bool loops = horizontal ? map.loopX : map.loopY;
  const int64_t limit = horizontal ? CameraLimit(rt.tileSize, map.data.width, 20)
                                   : CameraLimit(rt.tileSize, map.data.height, 15);
  const bool forward = direction == 6 || direction == 2;
  int64_t v = int64_t{camera} + (forward ? int64_t{fine} : -int64_t{fine});
  // Non-looping axes stop at 0 and at CameraLimit; looping axes only pass through ClampCameraFine.
  if (!loops) v = forward ? std::min(v, limit) : std::max<int64_t>(v, 0);
  camera = ClampCameraFine(v);
}

void StartScroll(Runtime& rt, int64_t dx, int64_t dy, int32_t speed) {
  MapScroll& s = rt.map.scroll;
  dx = std::clamp(dx, -kCameraFineLimit, kCameraFineLimit);
  dy = std::clamp(dy, -kCameraFineLimit, kCameraFineLimit);
  // A zero distance gets direction 4 or 8 and a remaining count of 0, and the step sizes are then
  // left as they were.
  s.directionX = dx > 0 ? 6 : 4;
  s.directionY = dy > 0 ? 2 : 8;
  s.remainingX = static_cast<int32_t>(std::abs(dx));
  s.remainingY = static_cast<int32_t>(std::abs(dy));
  if (dx == 0 && dy == 0) return;
  speed = std::clamp(speed, 0, 8);
  // f is 2^(speed+1): 2 at speed 0, 256 at speed 7. Speed 8 makes each step the whole distance.
  // For example, dx 300, dy 400 and speed 3 give f 16 and d 500, so stepX = floor(4800/500) = 9
  // and stepY = floor(6400/500) = 12, and both axes end within a frame of each other.
  const double f = speed == 8 ? 100000000.0 : static_cast<double>(int64_t{1} << (speed + 1));
  const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  auto step = [&](int32_t part) {
    const double v = std::floor(part * f / d);
    return v >= 1 ? static_cast<int32_t>(std::min(v, double{std::numeric_limits<int32_t>::max()})) : 1;
  };
  s.stepX = step(s.remainingX);
  s.stepY = step(s.remainingY);
}

bool IsScrolling(const MapState& map) { return map.scroll.remainingX > 0 || map.scroll.remainingY > 0; }

void StartShake(MapState& map, int32_t a, int32_t b, int32_t axis, int32_t frames) {
  if (axis != 0 && axis != 1) return;
  // Axis 0 shakes the vertical offset and axis 1 the horizontal one.
  ShakeAxis& s = axis == 0 ? map.shakeY : map.shakeX;
  // Exponents are 4-bit fields of the screen command; beyond 15 the product overflows.
  s.amplitude = 1 << std::clamp(a, 0, 15);
  s.speed = 1 << std::clamp(b, 0, 15);
  // remaining is frames + 1; the clamp keeps that +1 from overflowing.
  s.remaining = std::clamp(frames, 0, std::numeric_limits<int32_t>::max() - 1) + 1;
  s.direction = 1;
}

void StopShake(MapState& map) {
  map.shakeX.remaining = 0;
  map.shakeY.remaining = 0;
}

int32_t ShakePixels(const ShakeAxis& axis, int tileSize) {
  // Offsets are in 1/2048 of a tile. For example, offset 512 with tileSize 16 is 4 pixels.
  return static_cast<int32_t>(std::clamp<int64_t>(tileSize * axis.offset / 2048, -32767, 32767));
}

// One frame of the scroll and shake effects (part of UpdateMap).
void UpdateMapEffects(Runtime& rt) {
  MapState& map = rt.map;
  MapScroll& s = map.scroll;
  // Each frame moves at most the remaining distance. If the camera is locked, ScrollCamera ignores
  // the move but remaining still counts down, so that part of the scroll is lost.
  if (s.remainingX >= 1) {
    ScrollCamera(rt, s.directionX, std::min(s.stepX, s.remainingX));
    s.remainingX = std::max(0, s.remainingX - s.stepX);
  }
  if (s.remainingY >= 1) {
    ScrollCamera(rt, s.directionY, std::min(s.stepY, s.remainingY));
    s.remainingY = std::max(0, s.remainingY - s.stepY);
  }
  const int64_t divider = std::max(rt.frameDivider, 1);
  for (ShakeAxis* axis : {&map.shakeX, &map.shakeY}) {
    ShakeAxis& a = *axis;
    // An axis is idle once it has no frames left and sits at 0. An axis out of frames but off
    // centre keeps moving until it reaches 0.
    if (a.remaining <= 0 && a.offset == 0) continue;
    // For example, amplitude 4, speed 2, direction 1 and divider 1 give 4·2·1·64/1/10 = 51 per
    // frame.
    const int64_t delta = int64_t{a.amplitude} * a.speed * a.direction * 64 / divider / 10;
    const int64_t moved = a.offset + delta;
    const bool keepsSign = (a.offset > 0 && moved > 0) || (a.offset < 0 && moved < 0);
    // On the last frame, and after it, the offset moves only while it stays on the same side of
    // zero, and it snaps to 0 when it would cross.
    a.offset = a.remaining > 1 || keepsSign ? moved : 0;
    // The shake turns back beyond ±amplitude·128, for example ±512 at amplitude 4.
    if (a.offset > int64_t{a.amplitude} * 128) a.direction = -1;
    if (a.offset < -int64_t{a.amplitude} * 128) a.direction = 1;
    if (a.remaining > 0) --a.remaining;
  }
}

}  // namespace lantern
