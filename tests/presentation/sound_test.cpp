// The game's sound operations: the database entries, fades, the effect
// queue, the launch setting's switch, the map's music and the faults the
// plain reading would have (numbers outside the tables, negative fades, a
// refused MP3 effect, a kind above 2).
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "data/data_fixtures.h"
#include "platform/text.h"
#include "platform/audio/mixer.h"
#include "presentation/sound/sound.h"
#include "support/midi_writer.h"
#include "support/script_fixture.h"
#include "support/wav_writer.h"

namespace lantern::testing {
namespace {

using Line = std::tuple<int, std::string, int32_t, std::string, int, int>;  // kind, action, number, file, volume, pitch

const char* const kActions[] = {"play", "stop", "fade", "preload", "release"};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime& rt = game.rt;
    rt.files = folder.Files();
    rt.launchSettings.sound = 3;
    Database& sys = rt.databases.system;
    sys = EmptyDatabase();
    std::vector<FieldSpec> sound = {{2000}, {1000}, {1001}, {1002}};
    // Map 0: music 1 and background sound 0; map 1: music 0, background sound kept.
    AddType(sys, {{2000}, {1000}, {1001}, {1002}, {1003}}, {{"a", 1, 0, 0, -1}, {"b", 0, -2, 0, -1}}, "maps");
    AddType(sys, sound,
            {{"BGM\\m0.wav", 0, 0, 0}, {"BGM\\m1.wav", 80, 0, 0}, {"BGM\\gone.wav", 0, 0, 0}, {"", 0, 0, 0},
             {"BGM\\x.mp3", 0, 0, 0}});
    AddType(sys, sound, {{"BGS\\b0.wav", 50, 0, 0}});
    AddType(sys, sound,
            {{"SE\\e0.wav", 0, 0, 0}, {"SE\\e1.wav", 80, 150, 1}, {"SE\\x.mp3", 0, 0, 0}, {"SE\\lost.wav", 0, 0, 0}});
    for (const char* name : {"Data\\BGM\\m0.wav", "Data\\BGM\\m1.wav", "Data\\BGM\\x.mp3", "Data\\BGS\\b0.wav"})
      folder.Write(name, FlatWav(1000));
    folder.Write("Data\\SE\\e0.wav", FlatWav(100));
    folder.Write("Data\\SE\\e1.wav", FlatWav(100));
    folder.Write("Data\\SE\\x.mp3", FlatWav(100));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      UpdateSound(game.rt);
      ++game.rt.soundLog.frame;
    }
  }

  std::vector<Line> Log(int kind = -1) const {
    std::vector<Line> out;
    for (const SoundLogEntry& e : game.rt.soundLog.entries)
      if (kind < 0 || e.kind == kind)
        out.emplace_back(e.kind, kActions[e.action], e.number, SjisToUtf8(e.file), e.volume, e.pitch);
    return out;
  }

  int Loaded(int kind, int32_t number) const {
    const auto& table = game.rt.sound.tables[kind];
    auto it = table.find(number);
    return it == table.end() ? 0 : it->second;
  }

  TempGame folder;
  ScriptGame game;
};

TEST_F(SoundTest, PlaysEntriesOfTheDatabaseAndLogsThem) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundMusic, 1, 0);
  SoundControl(rt, kSoundBackground, 0, 0);
  SoundControl(rt, kSoundEffect, 0, 0);
  SoundControl(rt, kSoundEffect, 1, 0);
  Frames(2);
  EXPECT_EQ(rt.interpreter.musicNumber, 1);
  EXPECT_EQ(rt.interpreter.backgroundSoundNumber, 0);
  EXPECT_EQ(Log(), (std::vector<Line>{{0, "play", 1, "BGM\\m1.wav", 80, 100},
                                      {1, "play", 0, "BGS\\b0.wav", 50, 100},
                                      {2, "play", 0, "SE\\e0.wav", 100, 100},
                                      {2, "play", 1, "SE\\e1.wav", 80, 150}}));
  // Pitch 150 plays the effect at one and a half times its rate.
  EXPECT_EQ(rt.mixer.Frequency(Loaded(kSoundEffect, 1)), 8000);
  // Fade 0 still takes one frame: the music is at its volume after it.
  EXPECT_NEAR(rt.mixer.Level(rt.sound.music.currentHandle), 0.8, 1e-6);
  EXPECT_TRUE(rt.mixer.IsPlaying(rt.sound.music.currentHandle));
}

TEST_F(SoundTest, CrossFadeLowersTheOldMusicAndReleasesItAfterTheFade) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundMusic, 0, 0);
  Frames(2);
  int old = rt.sound.music.currentHandle;
  SoundControl(rt, kSoundMusic, 1, 30);  // over 31 frame units
  int fresh = rt.sound.music.currentHandle;
  Frames(16);
  EXPECT_NEAR(rt.mixer.Level(old), (100.0 * 16 / 31) / 100, 0.011);
  EXPECT_NEAR(rt.mixer.Level(fresh), (80.0 * 15 / 31) / 100, 0.011);
  Frames(15);
  EXPECT_TRUE(rt.mixer.Exists(old));
  Frames(1);
  EXPECT_FALSE(rt.mixer.Exists(old));
  EXPECT_NEAR(rt.mixer.Level(fresh), 0.8, 1e-6);
  // The release names the file let go.
  EXPECT_EQ(Log(kSoundMusic).back(), Line(0, "release", 0, "BGM\\m0.wav", 100, 100));
}

TEST_F(SoundTest, SameMusicIsNotRestartedAndStopsFadeOut) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundMusic, 0, 0);
  Frames(30);
  int64_t at = rt.mixer.PositionMs(rt.sound.music.currentHandle);
  SoundControl(rt, kSoundMusic, 0, 0);
  SoundControl(rt, kSoundMusic, 0, 0, 200);  // a start position does not restart it either
  EXPECT_EQ(rt.mixer.PositionMs(rt.sound.music.currentHandle), at);
  EXPECT_EQ(SoundPositionMs(rt, kSoundMusic), at);
  EXPECT_EQ(SoundLengthMs(rt, kSoundMusic), 1000);
  EXPECT_EQ(Log(kSoundMusic).size(), 1u);
  SoundControl(rt, kSoundMusic, 65535, 20);
  EXPECT_EQ(rt.interpreter.musicNumber, -1);
  EXPECT_EQ(SoundPositionMs(rt, kSoundMusic), -1);
  EXPECT_EQ(Log(kSoundMusic).back(), Line(0, "fade", 0, "BGM\\m0.wav", 100, 100));
}

TEST_F(SoundTest, LaunchSettingSwitchesKinds) {
  for (int setting = 0; setting <= 3; ++setting) {
    SetUp();
    Runtime& rt = game.rt;
    rt.soundLog = {};
    ResetSound(rt);
    rt.interpreter.musicNumber = -1;
    rt.launchSettings.sound = setting;
    OnMapChange(rt, 0);
    SoundControl(rt, kSoundEffect, 0, 0);
    Frames(1);
    bool music = setting >= 2, effects = setting == 1 || setting == 3;
    EXPECT_EQ(rt.interpreter.musicNumber, music ? 1 : -1) << setting;
    EXPECT_EQ(rt.interpreter.backgroundSoundNumber, music ? 0 : -1) << setting;
    EXPECT_EQ(Log(kSoundEffect).size(), effects ? 1u : 0u) << setting;
  }
}

TEST_F(SoundTest, EffectDelayAndStopRequestsInTheQueue) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundEffect, 0, 10);
  Frames(10);
  EXPECT_TRUE(Log().empty());
  Frames(1);
  EXPECT_EQ(Log().size(), 1u);

  // A stop behind a later effect empties the queue when its own countdown ends.
  SoundControl(rt, kSoundEffect, 0, 5);
  SoundControl(rt, kSoundEffect, 65535, 2);
  Frames(10);
  EXPECT_EQ(Log().back(), Line(2, "stop", -1, "", 100, 100));
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_TRUE(rt.sound.effects.empty());
}

TEST_F(SoundTest, EffectsWithTheUnloadFlagAreReleasedAfterPlaying) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundEffect, 0, 0);
  SoundControl(rt, kSoundEffect, 1, 0);
  Frames(3);
  EXPECT_NE(Loaded(kSoundEffect, 1), 0);
  Frames(10);  // 100 ms at 150 %: gone after about 4 frames
  EXPECT_EQ(Loaded(kSoundEffect, 1), 0);
  EXPECT_NE(Loaded(kSoundEffect, 0), 0);
  EXPECT_EQ(Log().back(), Line(2, "release", 1, "SE\\e1.wav", 80, 150));
}

TEST_F(SoundTest, EffectsOverlapUpToFiveTimes) {
  Runtime& rt = game.rt;
  for (int i = 0; i < 7; ++i) SoundControl(rt, kSoundEffect, 0, 0);
  Frames(1);
  EXPECT_EQ(Log().size(), 7u);
  EXPECT_TRUE(rt.mixer.IsPlaying(Loaded(kSoundEffect, 0)));
}

TEST_F(SoundTest, MissingEmptyAndMp3Files) {
  Runtime& rt = game.rt;
  SoundControl(rt, kSoundMusic, 2, 0);
  SoundControl(rt, kSoundMusic, 3, 0);
  SoundControl(rt, kSoundMusic, 4, 0);
  SoundControl(rt, kSoundEffect, 3, 0);
  Frames(1);
  ASSERT_EQ(game.reporter.notices.size(), 2u);
  EXPECT_EQ(game.reporter.notices[0].first, "ファイル読み込みエラー");
  EXPECT_EQ(game.reporter.notices[0].second, "■SoundControl error:ファイル Type0-2:Data\\BGM\\gone.wav が見つかりません\n");
  EXPECT_EQ(game.reporter.notices[1].second, "■SoundControl error:ファイル Type2-3:Data\\SE\\lost.wav が見つかりません\n");
  EXPECT_EQ(rt.interpreter.musicNumber, -1);
  EXPECT_EQ(Loaded(kSoundMusic, 4), kSoundRefused);
  EXPECT_TRUE(Log().empty());
}

// Faults the plain reading has: numbers outside the type, negative or huge
// fades, a refused MP3 effect read as a stop request, kinds above 2.
TEST_F(SoundTest, OutOfRangeNumbersFadesAndKindsAreHarmless) {
  Runtime& rt = game.rt;
  for (int32_t number : {-5, 5, 2000000000}) SoundControl(rt, kSoundMusic, number, 0);
  PreloadSound(rt, kSoundEffect, -7);
  EXPECT_TRUE(game.reporter.notices.empty());
  EXPECT_TRUE(rt.sound.tables[kSoundMusic].empty());

  SoundControl(rt, kSoundMusic, 0, -1);
  Frames(2);
  EXPECT_NEAR(rt.mixer.Level(rt.sound.music.currentHandle), 1.0, 1e-6);
  SoundControl(rt, kSoundMusic, 1, INT32_MAX);
  Frames(3);
  double level = rt.mixer.Level(rt.sound.music.currentHandle);
  EXPECT_TRUE(std::isfinite(level) && level >= 0 && level < 0.01);

  SoundControl(rt, kSoundEffect, 0, 3);
  SoundControl(rt, kSoundEffect, 2, -4);  // a refused MP3: nothing queued
  Frames(5);
  EXPECT_EQ(std::get<1>(Log(kSoundEffect).back()), "play");

  game.AddCommonEvent({Cmd(140, {(3 << 4) | (0 << 8), 0, 0}), Cmd(140, {(15 << 4) | (1 << 8), 0, 0}), Let(V(99), 1)},
                      Trigger(1, 2), V(99), 0);
  game.Begin();
  size_t before = Log().size();
  game.RunFrames(2);
  EXPECT_EQ(Log().size(), before);
}

// Effects decoded in full stay within the mixer's budget: the one played
// least recently goes first (it loads again when asked for), never one that
// plays or waits in the queue.
TEST_F(SoundTest, DecodedEffectsStayWithinTheBudget) {
  Runtime& rt = game.rt;
  folder.Write("Data\\SE\\lost.wav", FlatWav(100));
  rt.mixer.SetDecodedBudget(4000);  // one effect of 100 ms at 8 kHz stereo (3,200 bytes)
  PreloadSound(rt, kSoundEffect, 0);
  PreloadSound(rt, kSoundEffect, 3);  // effect 0 goes
  SoundControl(rt, kSoundEffect, 3, 0);
  Frames(1);
  SoundControl(rt, kSoundEffect, 0, 0);  // loads again; effect 3 plays and stays
  EXPECT_GT(Loaded(kSoundEffect, 3), 0);
  Frames(10);  // both have played, effect 3 first
  PreloadSound(rt, kSoundEffect, 1);
  EXPECT_EQ(Log(kSoundEffect), (std::vector<Line>{{2, "preload", 0, "SE\\e0.wav", 100, 100},
                                                  {2, "release", 0, "SE\\e0.wav", 100, 100},
                                                  {2, "preload", 3, "SE\\lost.wav", 100, 100},
                                                  {2, "play", 3, "SE\\lost.wav", 100, 100},
                                                  {2, "play", 0, "SE\\e0.wav", 100, 100},
                                                  {2, "release", 3, "SE\\lost.wav", 100, 100},
                                                  {2, "release", 0, "SE\\e0.wav", 100, 100},
                                                  {2, "preload", 1, "SE\\e1.wav", 80, 150}}));
  EXPECT_EQ(rt.mixer.DecodedBytes(), 3200);
}

TEST_F(SoundTest, EffectsAreCutAtTheLimitWithANoticeInTestPlay) {
  Runtime& rt = game.rt;
  folder.Write("Data\\SE\\lost.wav", FlatWav((kMaxEffectSeconds + 1) * 1000));
  PreloadSound(rt, kSoundEffect, 3);
  EXPECT_EQ(rt.mixer.LengthMs(Loaded(kSoundEffect, 3)), kMaxEffectSeconds * 1000);
  EXPECT_TRUE(game.reporter.notices.empty());
  ReleaseSound(rt, kSoundEffect, 3);
  rt.testPlay = true;
  PreloadSound(rt, kSoundEffect, 3);
  ASSERT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_EQ(game.reporter.notices[0].first, "【テストプレイ専用エラー】");
  EXPECT_EQ(game.reporter.notices[0].second,
            "■SoundControl:効果音 Type2-3:Data\\SE\\lost.wav は60秒を超えるため、60秒で切りました");
}

// The browser build has no synthesizer: MIDI plays as silence of its own
// length, and test play hears of it once a run. Native builds play it.
TEST_F(SoundTest, MidiThatPlaysSilentIsSaidOnceInTestPlay) {
  Runtime& rt = game.rt;
  rt.testPlay = true;
  folder.Write("Data\\BGM\\m0.wav", MidiTune(4));
  folder.Write("Data\\BGM\\m1.wav", MidiTune(6));
  SoundControl(rt, kSoundMusic, 0, 0);
  SoundControl(rt, kSoundMusic, 1, 0);
  ResetSound(rt);
  SoundControl(rt, kSoundMusic, 0, 0);
  int said = 0;
  for (const auto& [line1, line2] : game.reporter.notices)
    if (line2.find("MIDI") != std::string::npos) {
      ++said;
      EXPECT_EQ(line2, "■SoundControl:この版はMIDIを再生しません(Type0-0:Data\\BGM\\m0.wav は無音です)");
    }
#ifdef __EMSCRIPTEN__
  EXPECT_EQ(said, 1);
  EXPECT_EQ(rt.mixer.LengthMs(rt.sound.music.currentHandle), 2000);
#else
  EXPECT_EQ(said, 0);
#endif
}

TEST_F(SoundTest, CommandNumberSourcesPreloadAndRelease) {
  Runtime& rt = game.rt;
  const int32_t fromVariable = 1 << 24;
  game.AddCommonEvent({Let(V(2), 0), Let(V(3), -2),
                       Cmd(140, {kSoundMusic << 4 | fromVariable, 0, V(2)}),        // music 0 from V2
                       Cmd(140, {kSoundBackground << 4 | fromVariable, 0, V(3)}),   // -2: nothing
                       Cmd(140, {1 | kSoundEffect << 4 | (1 << 8), 0, 0}),            // preload effect 1
                       Cmd(140, {2 | kSoundEffect << 4 | (1 << 8), 0, 0}),            // release it
                       Cmd(140, {2 | kSoundMusic << 4 | (0 << 8), 0, 0}),             // the current music stays
                       Cmd(140, {kSoundMusic << 4 | (1 << 8), 7, 0, 250}),            // music 1 from 250 ms
                       Let(V(99), 1)},
                      Trigger(1, 2), V(99), 0);
  game.Begin();
  game.RunFrames(1);
  EXPECT_EQ(Log(), (std::vector<Line>{{0, "play", 0, "BGM\\m0.wav", 100, 100},
                                      {2, "preload", 1, "SE\\e1.wav", 80, 150},
                                      {2, "release", 1, "SE\\e1.wav", 80, 150},
                                      {0, "play", 1, "BGM\\m1.wav", 80, 100}}));
  EXPECT_EQ(SoundPositionMs(rt, kSoundMusic), 250);
  EXPECT_EQ(rt.sound.music.fadeLength, 8);
}

TEST_F(SoundTest, MapMusicKeepMarkerAndRestartAfterLoad) {
  Runtime& rt = game.rt;
  OnMapChange(rt, 0);
  OnMapChange(rt, 1);
  EXPECT_EQ(rt.interpreter.musicNumber, 0);
  EXPECT_EQ(rt.interpreter.backgroundSoundNumber, 0);
  EXPECT_EQ(rt.sound.music.fadeLength, 6);

  ResetSound(rt);
  rt.interpreter.musicNumber = 1;  // as a loaded save remembers them
  rt.interpreter.backgroundSoundNumber = 0;
  RestartRememberedSound(rt);
  EXPECT_EQ(rt.interpreter.musicNumber, 1);
  EXPECT_EQ(rt.sound.music.fadeLength, 21);
  EXPECT_TRUE(rt.mixer.IsPlaying(rt.sound.backgroundSound.currentHandle));
}

TEST_F(SoundTest, MusicPlayerRoute) {
  Runtime& rt = game.rt;
  rt.musicPlayerBgm = true;
  SoundControl(rt, kSoundEffect, 0, 0);
  SoundControl(rt, kSoundMusic, 4, 10);  // an MP3 plays through the music player
  EXPECT_EQ(rt.interpreter.musicNumber, 4);
  EXPECT_TRUE(rt.sound.tables[kSoundEffect].empty());  // everything loaded was released
  EXPECT_EQ(SoundPositionMs(rt, kSoundMusic), -1);
  Frames(11);
  // Volume 0 means 100, which the player takes as 2 * 100 + 15, capped at 255.
  EXPECT_NEAR(rt.mixer.Level(rt.sound.musicPlayerHandle), 215.0 / 255, 1e-6);
  SoundControl(rt, kSoundMusic, -1, 4);
  Frames(5);
  EXPECT_EQ(rt.sound.musicPlayerHandle, 0);
}

}  // namespace
}  // namespace lantern::testing
