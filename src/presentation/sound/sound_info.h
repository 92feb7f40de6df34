// What scripts may ask of the music and the background sound (the
// engine-value command).
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

/// Engine-value items 1–6: 1 the current music number (-1 none), 2 the
/// current background sound number, 3 and 4 their playback positions and
/// 5 and 6 their lengths in milliseconds (-1 without a loaded sound handle).
int32_t SoundInfo(Runtime& rt, int32_t item);

}  // namespace lantern
