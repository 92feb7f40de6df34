#include "persistence/replay.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "runtime/runtime.h"
#include "shell/scene.h"
#include "input/key_config.h"
#include "support/fake_devices.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using Entries = std::vector<ReplayEntry>;

TEST(Replay, RunsOfOneInputAreCutAt240) {
  ReplayLog log;
  StartRecording(log, 9);
  for (int i = 0; i < 500; ++i) RecordFrame(log, 0x11);
  MarkSaveCheckpoint(log, 3);
  EXPECT_EQ(log.entries.ToVector(), (Entries{{250, 9}, {240, 0x11}, {240, 0x11}, {20, 0x11}, {251, 3}}));
}

TEST(Replay, ASaveAfterTenIdleFramesHoldsOneRun) {
  ReplayLog log;
  StartRecording(log, 1);
  for (int i = 0; i < 10; ++i) RecordFrame(log, 0);
  MarkSaveCheckpoint(log, 2);
  EXPECT_EQ(log.entries.ToVector(), (Entries{{250, 1}, {10, 0}, {251, 2}}));
  RecordFrame(log, 4);
  RecordFrame(log, 4);
  RecordFrame(log, 0);
  FlushRun(log);
  EXPECT_EQ(log.entries.ToVector(), (Entries{{250, 1}, {10, 0}, {251, 2}, {2, 4}, {1, 0}}));
}

// Playback gives the recorded bytes frame by frame, compares checkpoints
// only past entry 9, and reports its end once the runs are used up.
TEST(Replay, PlaybackFollowsTheLogAndReportsItsEnd) {
  testing::RecordingReporter reporter;
  ReplayLog log;
  log.entries = {{250, 1}, {2, 0x10}, {251, 99}, {1, 0x2}};
  bool end = false;
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) got.push_back(PlayFrame(log, 5, &reporter, end));
  EXPECT_EQ(got, (std::vector<int>{0x10, 0x10, 0x2}));
  EXPECT_TRUE(reporter.notices.empty());  // the checkpoint at index 2 is not compared
  EXPECT_FALSE(end);
  EXPECT_EQ(PlayFrame(log, 5, &reporter, end), 0);
  EXPECT_TRUE(end);
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, "リプレイデータが終了しました");
  EXPECT_EQ(log.playedFrames, 4);

  ReplayLog late;
  for (int i = 0; i < 10; ++i) late.entries.push_back({1, 0});
  late.entries.push_back({251, 7});
  late.entries.push_back({1, 0});
  testing::RecordingReporter r2;
  for (int i = 0; i < 11; ++i) PlayFrame(late, 8, &r2, end);
  ASSERT_EQ(r2.notices.size(), 1u);
  EXPECT_EQ(r2.notices[0].first, "乱数シードが違います 保存=7 現在=8");
}

// Recording stops at the limit a load accepts, so a save after a longer
// play still loads (its replay ends early); a log beyond it is damaged.
TEST(Replay, RecordingStopsAtTheLimitThatALoadAccepts) {
  ReplayLog log;
  StartRecording(log, 1);
  for (int64_t i = 0; i < kReplayMaxFrames + 3; ++i) RecordFrame(log, static_cast<uint8_t>(i & 1));
  MarkSaveCheckpoint(log, 2);
  // A new input every frame fills the entries first.
  EXPECT_EQ(log.entries.size(), kReplayMaxEntries);
  EXPECT_LE(log.entries.Frames(), kReplayMaxFrames);
  SaveFile save;
  save.replay = log.entries;
  SaveFile back;
  ASSERT_TRUE(ReadSaveFile(WriteSaveFile(save), back).Ok());
  EXPECT_EQ(back.replay, log.entries);

  save.replay.push_back({1, 0});
  EXPECT_EQ(ReadSaveFile(WriteSaveFile(save), back).status, SaveReadStatus::Damaged);
  ReplayEntries idle;  // entries without frames count too
  for (size_t i = 0; i <= kReplayMaxEntries; ++i) idle.push_back({0, 0});
  save.replay = idle;
  EXPECT_EQ(ReadSaveFile(WriteSaveFile(save), back).status, SaveReadStatus::Damaged);
}

TEST(Replay, ALogWithoutItsStartSeedCannotBePlayed) {
  ReplayLog log;
  uint32_t seed = 0;
  EXPECT_FALSE(ReplayStartSeed(log, seed));
  log.entries = {{3, 0}};
  EXPECT_FALSE(ReplayStartSeed(log, seed));
  log.entries = {{250, -2}, {3, 0}};
  ASSERT_TRUE(ReplayStartSeed(log, seed));
  EXPECT_EQ(seed, 0xFFFFFFFEu);
}

// The input update records the effective directions and buttons, and plays
// them back in place of the devices.
TEST(Replay, TheInputUpdateRecordsAndPlaysBack) {
  testing::FakeInputDevices devices;
  Runtime rt;
  rt.kit.input = &devices;
  StartRecording(rt.replay, 0);
  std::vector<InputState> live;
  const uint8_t keys[] = {dik::kZ, dik::kZ, 0, dik::kLeft, dik::kX};
  for (uint8_t key : keys) {
    devices.keys = {};
    if (key) devices.keys[key] = 1;
    UpdateInput(rt);
    live.push_back(rt.input);
  }
  FlushRun(rt.replay);

  Runtime again;
  again.kit.input = &devices;
  again.replay.entries = rt.replay.entries;
  again.replayFlags.playing = true;
  devices.keys = {};
  for (size_t i = 0; i < live.size(); ++i) {
    UpdateInput(again);
    EXPECT_EQ(again.input.held, live[i].held) << i;
    EXPECT_EQ(again.input.dir8, live[i].dir8) << i;
    EXPECT_EQ(again.input.pressed, live[i].pressed) << i;
  }
}

}  // namespace
}  // namespace lantern
