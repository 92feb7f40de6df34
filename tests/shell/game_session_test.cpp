#include "shell/game_session.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_kit.h"
#include "support/recording_reporter.h"
#include "support/script_fixture.h"
#include "runtime/runtime.h"
#include "shell/exit_status.h"
#include "shell/runtime_reporter.h"
#include "shell/scene.h"
#include "shell/state_dump.h"
#include "support/game_folder.h"
#include "support/headless_session.h"
#include "support/wav_writer.h"

namespace lantern::testing {
namespace {

CommonEvent Event(CommandList commands, uint8_t trigger, int32_t conditionVariable = 2000000) {
  CommonEvent e;
  e.trigger = trigger;
  e.conditionVariable = conditionVariable;
  commands.push_back(EventCommand{});
  e.commands = Script(std::move(commands));
  return e;
}

// A session over a game folder, on the headless kit.
struct Session : HeadlessSession {
  explicit Session(const GameSpec& spec, const std::string& input = {}) : HeadlessSession(input) {
    WriteGame(game, spec);
    rt.files = game.Files();
  }
  TempGame game;
};

TEST(GameSession, RunsTheRequestedFramesAndWritesGameIni) {
  GameSpec spec;
  // A parallel event counts frames in V0.
  spec.commonEvents.push_back(Event({Add(V(0), 1)}, Trigger(3)));
  Session s(spec);
  EXPECT_EQ(s.Run(25), 0);
  EXPECT_EQ(s.scene.framesRun, 25);
  EXPECT_EQ(s.rt.map.mapNumber, 1);
  // The map transfer of the first frame runs one map update of its own.
  EXPECT_EQ(s.rt.variables.sets.at(0).at(0), 26);
  auto ini = s.game.Files().Read("Game.ini");
  ASSERT_TRUE(ini);
  EXPECT_EQ(std::string(ini->begin(), ini->end()).substr(0, 9), "Start=0\r\n");
  // The first start shows the first-start box once.
  ASSERT_EQ(s.reporter.MessageBoxes().size(), 1u);
}

// A logic-only run shows just its last frame, and that frame is the one a
// run showing every frame ends on. The frames it does not show still run
// their drawing code: a waiting transition ends on a drawn frame.
TEST(GameSession, DrawingOnlyTheLastFrameEndsOnTheSameFrame) {
  GameSpec spec;
  const int32_t threeFramesWaiting = 3 | 1 << 16;
  spec.commonEvents.push_back(
      Event({Cmd(160, {-1, threeFramesWaiting}), Cmd(162), Add(V(0), 1)}, Trigger(3)));
  Session every(spec), last(spec);
  EXPECT_EQ(every.Run(24), 0);
  SessionOptions options;
  options.frameLimit = 24;
  options.drawOnlyLastFrame = true;
  EXPECT_EQ(RunGame(last.rt, last.scene, options, [] { return true; }), 0);
  EXPECT_EQ(every.kit.Presents(), 24);
  EXPECT_EQ(last.kit.Presents(), 1);
  EXPECT_GT(every.rt.variables.sets.at(0).at(0), 2);
  EXPECT_EQ(last.rt.variables.sets.at(0).at(0), every.rt.variables.sets.at(0).at(0));
  EXPECT_EQ(last.kit.LastFrame().pixels, every.kit.LastFrame().pixels);
}

TEST(GameSession, MissingGameDatEndsAsNoGameBeforeTheKitStarts) {
  Session s(GameSpec{});
  s.game.Remove("Game.dat");
  EXPECT_FALSE(HasGame(s.game.Files()));
  bool kitStarted = false;
  SessionOptions options;
  EXPECT_EQ(RunGame(s.rt, s.scene, options, [&] { return kitStarted = true; }), kExitNoGame);
  EXPECT_FALSE(kitStarted);
  EXPECT_FALSE(s.game.Files().Exists("Game.ini"));
  ASSERT_EQ(s.reporter.MessageBoxes().size(), 1u);
  EXPECT_EQ(s.reporter.MessageBoxes()[0].first, "読み込みエラー");
}

TEST(GameSession, KitFailureEndsWithMinusOneAndKeepsTheStartMarker) {
  Session s(GameSpec{});
  SessionOptions options;
  EXPECT_EQ(RunGame(s.rt, s.scene, options, [] { return false; }), -1);
  EXPECT_EQ(s.reporter.MessageBoxes().back().second, "起動に失敗しました");
  auto ini = s.game.Files().Read("Game.ini");
  ASSERT_TRUE(ini);
  EXPECT_EQ(std::string(ini->begin(), ini->end()).substr(0, 9), "Start=1\r\n");
}

TEST(GameSession, ReturningToTheTitleTwiceGivesIdenticalStartingStates) {
  GameSpec spec;
  spec.commonEvents.push_back(Event({Add(V(0), 1), Let(S(0), 0)}, Trigger(3)));
  Session s(spec);
  ASSERT_EQ(s.Run(12), 0);
  ASSERT_GT(s.rt.variables.sets.at(0).at(0), 0);
  s.rt.databases.changeable.types[0].numbers[0] = 99;

  std::vector<std::string> starts;
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_FALSE(BeginGameCycle(s.rt, false).has_value());
    starts.push_back(StateDumpJson(s.rt, s.scene, s.reporter));
    WriteInt(s.rt, V(3), 7);  // play a little between the returns
    s.rt.databases.changeable.types[0].numbers[0] = 42;
  }
  EXPECT_EQ(starts[0], starts[1]);
  EXPECT_EQ(s.rt.databases.changeable.types[0].numbers[0], 42);
  ASSERT_FALSE(BeginGameCycle(s.rt, false).has_value());
  EXPECT_EQ(s.rt.databases.changeable.types[0].numbers[0], 5);  // from the file again
  EXPECT_TRUE(s.rt.variables.sets.empty());
}

TEST(GameSession, F12ReturnsToTheTitleAndTheFrameCountGoesOn) {
  GameSpec spec;
  spec.commonEvents.push_back(Event({Add(V(0), 1)}, Trigger(3)));
  Session s(spec, "10 tap F12\n");
  EXPECT_EQ(s.Run(30), 0);
  EXPECT_EQ(s.scene.framesRun, 30);
  // The counter restarted with the new cycle.
  EXPECT_LT(s.rt.variables.sets.at(0).at(0), 25);
}

// A return to the title plays what the title's map plays, once each, and
// nothing that plays is let go afterwards.
TEST(GameSession, F12RestartsTheTitleSoundAndKeepsItPlaying) {
  GameSpec spec;
  spec.music = {"BGM\\field.wav"};
  spec.backgroundSounds = {"BGS\\wind.wav"};
  spec.mapMusic = spec.mapBackgroundSound = 0;
  Session s(spec, "10 tap F12\n");
  const auto quiet = WavImage(22050, 1, 16, 22050, [](int, int) { return 0; });
  s.game.Write("Data\\BGM\\field.wav", quiet);
  s.game.Write("Data\\BGS\\wind.wav", quiet);
  ASSERT_EQ(s.Run(60), 0);

  int plays[2] = {0, 0};
  for (const SoundLogEntry& e : s.rt.soundLog.entries) {
    if (e.frame <= 10 || e.kind > kSoundBackground) continue;
    EXPECT_NE(e.action, SoundLogEntry::Release) << "kind " << e.kind << " at frame " << e.frame;
    if (e.action == SoundLogEntry::Play) ++plays[e.kind];
  }
  EXPECT_EQ(plays[kSoundMusic], 1);
  EXPECT_EQ(plays[kSoundBackground], 1);
  EXPECT_EQ(s.rt.interpreter.musicNumber, 0);
  EXPECT_EQ(s.rt.interpreter.backgroundSoundNumber, 0);
  for (const SoundChannel* ch : {&s.rt.sound.music, &s.rt.sound.backgroundSound}) {
    EXPECT_TRUE(s.rt.mixer.IsPlaying(ch->currentHandle));
    EXPECT_EQ(ch->previousHandle, 0);
  }
}

TEST(GameSession, CloseEndsTheRunNormally) {
  Session s(GameSpec{}, "5 close\n");
  EXPECT_EQ(s.Run(100), 0);
  // The close is seen by the message pump at the start of the next frame.
  EXPECT_EQ(s.scene.framesRun, 6);
}

}  // namespace
}  // namespace lantern::testing
