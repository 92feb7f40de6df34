// What scripts may ask of a picture (the engine-value command).
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

/// Item `item` of picture `number`: 0 x, 1 y, 2 width, 3 height, 4 pattern,
/// 5 opacity, 6 angle, 7 zoom; -1 when no picture has the number or the item
/// is none of these.
int32_t PictureInfo(Runtime& rt, int32_t number, int32_t item);

}  // namespace lantern
