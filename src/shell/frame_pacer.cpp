#include "shell/frame_pacer.h"

#include <algorithm>

#include "platform/kit.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "variables/frame_rate.h"
#include "variables/variable_store.h"

namespace lantern {
namespace {

// Milliseconds between two readings of a 32-bit clock that may wrap.
int Elapsed(uint32_t now, uint32_t since) {
  return static_cast<int32_t>(now - since);
}

int BudgetMs(ReplaySpeed speed, int nominal) {
  switch (speed) {
    case ReplaySpeed::Fast:
      return 5;
    case ReplaySpeed::Fastest:
      return 1;
    default:
      return nominal;
  }
}

}  // namespace

ReplaySpeed ReplaySpeedFor(const InputState& input, bool replayPlaying) {
  if (!replayPlaying || !input.liveHeld[0]) return ReplaySpeed::Normal;
  return input.liveHeld[2] ? ReplaySpeed::Fastest : ReplaySpeed::Fast;
}

void FramePacer::Start(Clock& clock, int frameDivider, float drawRatio) {
  accumulator_ = drawRatio;
  lastTick_ = clock.Millis();
  nominal_ = NominalFrameMs(frameDivider);
  window_ = ThreeFrameWindowMs(frameDivider);
  budget_ = nominal_;
  recent_.fill(nominal_);
  debt_ = 0;
  lateCount_ = 0;
  lastWait_ = 0;
}

bool FramePacer::DecideDraw(float drawRatio, ReplaySpeed speed, bool screenFrozen) {
  float increment = drawRatio;
  if (speed != ReplaySpeed::Normal) increment /= 3.0f;
  if (speed == ReplaySpeed::Fastest) increment /= 5.0f;
  accumulator_ += increment;
  if (!inTime_ || accumulator_ <= 1.0f || screenFrozen) return false;
  accumulator_ -= 1.0f;
  return true;
}

void FramePacer::EndFrame(Clock& clock, ReplaySpeed speed) {
  budget_ = BudgetMs(speed, nominal_);
  uint32_t now = clock.Millis();
  int frameMs = Elapsed(now, lastTick_);
  int overrun = frameMs - budget_;
  debt_ = inTime_ ? debt_ + std::max(overrun, 0) : overrun;
  recent_ = {frameMs, recent_[0], recent_[1]};
  lastWait_ = 0;
  if (debt_ > 0) {
    inTime_ = false;
    if (++lateCount_ > 8) {  // draw at least one frame in nine
      inTime_ = true;
      lateCount_ = 0;
      debt_ = 0;
    }
  } else {
    if (inTime_) {
      // Fast replay aims at three of its short budgets, so that it really
      // runs faster than the game's rate on a machine that keeps up.
      int window = speed == ReplaySpeed::Normal ? window_ : 3 * budget_;
      lastWait_ = std::max(0, window - (recent_[0] + recent_[1] + recent_[2]));
      if (lastWait_ > 0) clock.Wait(lastWait_);
      recent_[0] += lastWait_;
    }
    inTime_ = true;
    lateCount_ = 0;
  }
  // Read again: the wait belongs to this frame, not to the next one.
  lastTick_ = clock.Millis();
}

void FramePacer::EndFrameFast(Clock& clock, int speed) {
  const uint32_t now = clock.Millis();
  recent_ = {Elapsed(now, lastTick_), recent_[0], recent_[1]};
  debt_ = 0;
  lateCount_ = 0;
  inTime_ = true;
  lastWait_ = 0;
  if (speed > 0) {
    lastWait_ = std::max(0, window_ / speed - (recent_[0] + recent_[1] + recent_[2]));
    if (lastWait_ > 0) clock.Wait(lastWait_);
    recent_[0] += lastWait_;
  }
  lastTick_ = clock.Millis();
}

bool FramePacer::FastDrawDue(uint32_t nowMs) {
  // 16 ms: one refresh of a 60 Hz display, and no more than the game's own
  // frame time, so a run on a virtual clock draws the frames it always did.
  constexpr int kRefreshMs = 16;
  if (fastDrawn_ && Elapsed(nowMs, lastFastDraw_) < kRefreshMs) return false;
  fastDrawn_ = true;
  lastFastDraw_ = nowMs;
  return true;
}

int CountFrame(FrameClock& clock, bool count, uint32_t now, int32_t& playSeconds, int32_t& msSinceTick) {
  if (!clock.started) {
    clock.started = true;
    clock.halfSecondBase = now;
    clock.secondBase = now;
  }
  if (count) {
    ++clock.framesThisHalfSecond;
    if (Elapsed(now, clock.halfSecondBase) >= 500) {
      clock.internalFps = clock.framesThisHalfSecond * 2;
      clock.framesThisHalfSecond = 0;
      clock.halfSecondBase = now;
    }
  }
  if (Elapsed(now, clock.secondBase) >= 1000) {
    clock.secondBase += 1000;
    playSeconds = static_cast<int32_t>(static_cast<uint32_t>(playSeconds) +
                                       1u);  // a script may have written the maximum
  }
  msSinceTick = Elapsed(now, clock.secondBase);
  return clock.internalFps;
}

int CountFrame(Runtime& rt, bool count) {
  if (!rt.kit.clock) return rt.frameClock.internalFps;
  return CountFrame(rt.frameClock, count, rt.kit.clock->Millis(), rt.engine.playSeconds,
                    rt.engine.playMillis);
}

}  // namespace lantern
