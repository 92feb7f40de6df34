#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit.h"
#include "input/input_state.h"
#include "support/fake_devices.h"
#include "variables/variable_store.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

struct FakeClock : testing::ManualClock {
  FakeClock() { now = 1000; }
};

// Runs `frames` frames that each take `workMs` of logic; returns which were drawn.
std::vector<bool> RunFrames(FramePacer& pacer, FakeClock& clock, int frames, int workMs, float ratio,
                            int divider = 1, ReplaySpeed speed = ReplaySpeed::Normal) {
  std::vector<bool> drawn;
  pacer.Start(clock, divider, ratio);
  for (int i = 0; i < frames; ++i) {
    clock.now += workMs;
    drawn.push_back(pacer.DecideDraw(ratio, speed, false));
    pacer.EndFrame(clock, speed);
  }
  return drawn;
}

TEST(FramePacer, NominalTimesFromTheFrameDivider) {
  EXPECT_EQ(NominalFrameMs(1), 17);
  EXPECT_EQ(NominalFrameMs(2), 33);
  EXPECT_EQ(ThreeFrameWindowMs(1), 50);
  EXPECT_EQ(ThreeFrameWindowMs(2), 100);
}

TEST(FramePacer, LevelThreeDrawsEverySecondFrame) {
  FramePacer pacer;
  FakeClock clock;
  auto drawn = RunFrames(pacer, clock, 20, 0, DrawRatio(3));
  // The accumulator starts at 0.5: 1.0 is not enough (it must exceed 1.0), 1.5 draws.
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], i % 2 == 1) << "frame " << i;
}

TEST(FramePacer, DrawnShareFollowsEachLevel) {
  struct Row {
    int level;
    int drawnOf600;
  } rows[] = {{0, 600}, {1, 500}, {2, 402}, {3, 300}, {4, 204}, {5, 150}};
  for (auto row : rows) {
    FramePacer pacer;
    FakeClock clock;
    auto drawn = RunFrames(pacer, clock, 600, 0, DrawRatio(row.level));
    int count = 0;
    for (bool d : drawn) count += d;
    EXPECT_NEAR(count, row.drawnOf600, 1) << "level " << row.level;
  }
  EXPECT_EQ(DrawRatio(-3), 1.0f);
  EXPECT_EQ(DrawRatio(9), 0.25f);
}

TEST(FramePacer, AlwaysLateMachineDrawsOneFrameInNine) {
  FramePacer pacer;
  FakeClock clock;
  auto drawn = RunFrames(pacer, clock, 90, 30, 1.0f);
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], i % 9 == 0) << "frame " << i;
  EXPECT_EQ(clock.waited, 0);
}

TEST(FramePacer, FastMachineWaitsOneWindowPerThreeFrames) {
  struct Row {
    int divider;
    int windowMs;
  } rows[] = {{1, 50}, {2, 100}};
  for (auto row : rows) {
    FramePacer pacer;
    FakeClock clock;
    uint32_t start = clock.now;
    auto drawn = RunFrames(pacer, clock, 300, 0, 1.0f, row.divider);
    for (bool d : drawn) EXPECT_TRUE(d);
    // 100 windows of three frames, give or take the first frame's share.
    EXPECT_NEAR(static_cast<int>(clock.now - start), 100 * row.windowMs, row.windowMs / 2) << row.divider;
  }
}

TEST(FramePacer, SlowFrameIsAbsorbedByTheNextFastOnes) {
  FramePacer pacer;
  FakeClock clock;
  pacer.Start(clock, 1, 1.0f);
  clock.now += 30;  // one slow frame: the debt makes the next frame undrawn
  EXPECT_TRUE(pacer.DecideDraw(1.0f, ReplaySpeed::Normal, false));
  pacer.EndFrame(clock, ReplaySpeed::Normal);
  EXPECT_FALSE(pacer.InTime());
  EXPECT_EQ(pacer.Debt(), 13);
  EXPECT_FALSE(pacer.DecideDraw(1.0f, ReplaySpeed::Normal, false));
  pacer.EndFrame(clock, ReplaySpeed::Normal);  // 0 ms: overrun -17 puts the loop back in time
  EXPECT_TRUE(pacer.InTime());
  EXPECT_EQ(clock.waited, 0);  // the first in-time frame does not wait yet
  EXPECT_TRUE(pacer.DecideDraw(1.0f, ReplaySpeed::Normal, false));
}

TEST(FramePacer, ExactNominalClockNeverWaitsAndDrawsAll) {
  // The headless clock advances by the nominal frame time per frame.
  FramePacer pacer;
  FakeClock clock;
  auto drawn = RunFrames(pacer, clock, 60, 17, 1.0f);
  for (bool d : drawn) EXPECT_TRUE(d);
  EXPECT_LE(clock.waited, 0);
}

TEST(FramePacer, ScreenFreezeSkipsDrawingButKeepsCounting) {
  FramePacer pacer;
  FakeClock clock;
  pacer.Start(clock, 1, 1.0f);
  EXPECT_FALSE(pacer.DecideDraw(1.0f, ReplaySpeed::Normal, true));
  EXPECT_TRUE(pacer.DecideDraw(1.0f, ReplaySpeed::Normal, false));
}

TEST(FramePacer, FastReplayRunsShortFramesAndDrawsLess) {
  struct Row {
    ReplaySpeed speed;
    int frameMs;
    int drawnOf300;
  } rows[] = {{ReplaySpeed::Fast, 5, 100}, {ReplaySpeed::Fastest, 1, 20}};
  for (auto row : rows) {
    FramePacer pacer;
    FakeClock clock;
    uint32_t start = clock.now;
    auto drawn = RunFrames(pacer, clock, 300, 0, 1.0f, 1, row.speed);
    int count = 0;
    for (bool d : drawn) count += d;
    EXPECT_NEAR(count, row.drawnOf300, 1);
    EXPECT_NEAR(static_cast<int>(clock.now - start), 300 * row.frameMs, 3 * row.frameMs);
  }
}

TEST(FramePacer, LiveButtonsChooseTheReplaySpeed) {
  InputState in;
  in.liveHeld[2] = true;
  EXPECT_EQ(ReplaySpeedFor(in, true), ReplaySpeed::Normal);  // sub alone does nothing
  in.liveHeld[0] = true;
  EXPECT_EQ(ReplaySpeedFor(in, true), ReplaySpeed::Fastest);
  EXPECT_EQ(ReplaySpeedFor(in, false), ReplaySpeed::Normal);
  in.liveHeld[2] = false;
  in.held[2] = true;  // the replayed buttons do not steer the playback
  EXPECT_EQ(ReplaySpeedFor(in, true), ReplaySpeed::Fast);
}

TEST(FrameClock, CountsFramesPerHalfSecondAndWholeSecondsWithoutLoss) {
  FrameClock clock;
  int32_t seconds = 0, ms = 0;
  CountFrame(clock, true, 0, seconds, ms);
  for (uint32_t t = 17; t < 490; t += 17) CountFrame(clock, true, t, seconds, ms);
  EXPECT_EQ(CountFrame(clock, true, 510, seconds, ms), 60);  // 30 frames in the half second, doubled
  CountFrame(clock, false, 1010, seconds, ms);
  EXPECT_EQ(seconds, 1);
  EXPECT_EQ(ms, 10);
  CountFrame(clock, false, 2005, seconds, ms);  // the base moved by exactly 1000, not to 1010
  EXPECT_EQ(seconds, 2);
  EXPECT_EQ(ms, 5);
  seconds = INT32_MAX;  // a script may write anything into the play time
  CountFrame(clock, false, 3005, seconds, ms);
  EXPECT_EQ(seconds, INT32_MIN);
}

TEST(FrameSkipLevel, IsClampedIntoTheLevels) {
  EngineValues engine;
  SetFrameSkipLevel(engine, 9);
  EXPECT_EQ(engine.frameSkipLevel, 5);
  SetFrameSkipLevel(engine, -1);
  EXPECT_EQ(engine.frameSkipLevel, 0);
  SetFrameSkipLevel(engine, 3);
  EXPECT_EQ(engine.frameSkipLevel, 3);
  EXPECT_EQ(engine.frameSkipWritten, 3);
}

}  // namespace
}  // namespace lantern
