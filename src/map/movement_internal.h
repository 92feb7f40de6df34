// Helpers shared by the character files of the map folder.
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;
struct MapState;
struct Character;

/// a − b in cells along one axis; on a looping axis the shorter way round.
int64_t CellDelta(const MapState& map, int32_t a, int32_t b, bool horizontal);

/// Whether cell (x, y) lies in the touch area of `event` standing at
/// (ex, ey): x within ex ± (widening x + extraX), y within ey − widening y …
/// ey + widening y (one more below for tall collision).
bool InTouchArea(const MapState& map, const Character& event, int32_t ex, int32_t ey, int32_t x, int32_t y,
                 int32_t extraX);

/// Notes a step of the player for the party (history or formation).
void RecordPlayerStep(Runtime& rt, int direction);

}  // namespace lantern
