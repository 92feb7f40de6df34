// Frame pacing of the scene loop: which frames are drawn and how long the
// loop waits. Logic runs every frame; only drawing is skipped, by two
// mechanisms: time debt (the machine is behind) and the draw ratio of the
// frame-skip level. Also the internal frame counter and play-time clock.
#pragma once

#include <array>
#include <cstdint>

namespace lantern {

class Clock;
struct EngineValues;
struct InputState;
struct Runtime;

// How a replay being played back speeds the loop up (the live confirm and
// sub buttons steer it); `Normal` outside playback.
enum class ReplaySpeed { Normal, Fast, Fastest };

// Fast while a replay plays and the live confirm button is held, fastest
// with the live sub button held as well.
ReplaySpeed ReplaySpeedFor(const InputState& input, bool replayPlaying);

class FramePacer {
 public:
  // Start of the frame loop: accumulator = the current draw ratio, last
  // tick = now, timings recomputed from the frame divider, debt and late
  // count cleared.
  void Start(Clock& clock, int frameDivider, float drawRatio);

  // Draw decision at the end of a frame's logic. Adds the draw ratio
  // (reduced during fast replay) to the accumulator; true when the frame is
  // to be drawn, in which case 1.0 has already been taken off it.
  bool DecideDraw(float drawRatio, ReplaySpeed speed, bool screenFrozen);

  // Pacing after the frame: measures it, updates debt and late count, and
  // waits (through the clock) when the last three frames were faster than
  // the three-frame window.
  void EndFrame(Clock& clock, ReplaySpeed speed);

  // Pacing after a frame of fast-forward at `speed` times the game's rate
  // (0: unlimited): waits only to hold that rate, never counts the machine
  // late, so the draw decision stays the same as at normal speed.
  void EndFrameFast(Clock& clock, int speed);
  // During fast-forward, whether a frame decided for drawing is drawn: at
  // most one in a display refresh. Notes the time of a frame it lets through.
  bool FastDrawDue(uint32_t nowMs);

  bool InTime() const { return inTime_; }
  int Debt() const { return debt_; }
  int LateCount() const { return lateCount_; }
  float Accumulator() const { return accumulator_; }
  int LastWaitMs() const { return lastWait_; }
  const std::array<int, 3>& RecentFrameMs() const { return recent_; }

 private:
  bool inTime_ = true;
  float accumulator_ = 0.0f;
  uint32_t lastTick_ = 0;
  int budget_ = 17;
  int nominal_ = 17;
  int window_ = 50;
  std::array<int, 3> recent_{17, 17, 17};  // newest first
  int debt_ = 0;
  int lateCount_ = 0;
  int lastWait_ = 0;
  uint32_t lastFastDraw_ = 0;
  bool fastDrawn_ = false;
};

// Internal frame counter and the play-time clock, kept for the whole run.
// Play seconds and the milliseconds of the current second are script
// variables and live where the variables live; `CountFrame` moves them.
struct FrameClock {
  bool started = false;
  uint32_t halfSecondBase = 0;
  uint32_t secondBase = 0;
  int framesThisHalfSecond = 0;
  int internalFps = 0;  // logic frames per 500 ms, doubled
};

// Counts one logic frame when `count` is true and always advances the
// clocks: every whole second since the second base adds one to
// `playSeconds` (the base moves by exactly 1000 so no time is lost), and
// `msSinceTick` becomes the milliseconds into the current second. Returns
// the internal frames per second.
int CountFrame(FrameClock& clock, bool count, uint32_t now, int32_t& playSeconds, int32_t& msSinceTick);
// The same on the runtime: the kit's clock, play time in system variables
// 29 and 30 (system variable 31 reads `rt.frameClock.internalFps`).
int CountFrame(Runtime& rt, bool count);

}  // namespace lantern
