// The frame-skip levels and the nominal frame time: what the frame pacer
// runs on, what saves keep and what scripts read (system variable 33).
#pragma once

namespace lantern {

struct EngineValues;

inline constexpr int kMaxFrameSkipLevel = 5;

/// Draw ratio of a frame-skip level (clamped into 0..5).
float DrawRatio(int level);

/// ⌊divider × 16.6 + 0.5⌋ and ⌊divider × 16.6 × 3 + 0.5⌋ in milliseconds.
int NominalFrameMs(int frameDivider);
int ThreeFrameWindowMs(int frameDivider);

/// Sets the frame-skip level clamped into 0..5 (system variable 33 reads
/// it; it is also the level written back to Game.ini at exit).
void SetFrameSkipLevel(EngineValues& engine, int level);

}  // namespace lantern
