#include "variables/frame_rate.h"

#include <algorithm>

#include "variables/variable_store.h"

namespace lantern {
namespace {

constexpr float kRatios[kMaxFrameSkipLevel + 1] = {1.0f, 0.834f, 0.67f, 0.5f, 0.34f, 0.25f};

}  // namespace

float DrawRatio(int level) { return kRatios[std::clamp(level, 0, kMaxFrameSkipLevel)]; }

// 16.6 ms per sixtieth, rounded half up, in integer tenths so that no
// floating-point rounding can move the result.
int NominalFrameMs(int frameDivider) { return (frameDivider * 166 + 5) / 10; }
int ThreeFrameWindowMs(int frameDivider) { return (frameDivider * 498 + 5) / 10; }

void SetFrameSkipLevel(EngineValues& engine, int level) {
  engine.frameSkipLevel = std::clamp(level, 0, kMaxFrameSkipLevel);
  engine.frameSkipWritten = engine.frameSkipLevel;
}

}  // namespace lantern
