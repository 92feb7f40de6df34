// Saving and loading in whole headless sessions over game folders made in
// code: what a load restores, what it refuses, values inside saves, and
// byte-identical saves from identical runs.
#include "persistence/save_game.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/headless/headless_kit.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/game_folder.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

constexpr int32_t kSlotFile = 3000009;  // string variable 9 holds a file name

CommonEvent AutoOnce(CommandList commands, int32_t guard = V(0)) {
  CommonEvent e;
  e.trigger = Trigger(1, 2);  // auto-start while guard == 0
  e.conditionVariable = guard;
  e.conditionValue = 0;
  commands.insert(commands.begin(), Let(guard, 1));
  commands.push_back(EventCommand{});
  e.commands = Script(std::move(commands));
  return e;
}

EventCommand SaveTo(int32_t slot) { return Cmd(220, {0, slot}); }
EventCommand LoadFrom(int32_t slot) { return Cmd(220, {1, slot}); }
EventCommand ReadSaved(int32_t dest, int32_t slot, int32_t id) { return Cmd(221, {dest, slot, id}); }
EventCommand WriteSaved(int32_t value, int32_t slot, int32_t id) { return Cmd(222, {value, slot, id}); }

struct Session {
  explicit Session(const TempGame& folder) : game(folder) {
    kit.SetLineSink([](std::string_view) {});
    rt.kit = kit.Interfaces();
    rt.files = game.Files();
    rt.reporter = &reporter;
  }
  int Run(int64_t frames, std::function<void(Runtime&)> beforeStart = {}) {
    SessionOptions options;
    options.frameLimit = frames;
    return RunGame(rt, scene, options, [&] {
      if (beforeStart) beforeStart(rt);
      return true;
    });
  }
  std::vector<std::string> Notices() const {
    std::vector<std::string> lines;
    for (const auto& [a, b] : reporter.Notices()) lines.push_back(a + " | " + b);
    return lines;
  }
  int32_t Var(int32_t i) { return ReadInt(rt, V(i)); }

  const TempGame& game;
  HeadlessKit kit;
  Runtime rt;
  RuntimeReporter reporter{rt.kit};
  Scene scene;
};

std::vector<uint8_t> FileBytes(const TempGame& game, std::string_view path) {
  auto bytes = game.Files().Read(path);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// A save and a load in one script: the load restores variables, strings and
// self variables, and nothing after the load command runs.
TEST(SaveGame, SaveThenLoadRestoresTheSavedState) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({
      Let(V(1), 5), SetText(S(0), "abc"), Let(15000000 + 3, 8),  // common self variable 3 of event 0
      SaveTo(3),
      Let(V(1), 9), SetText(S(0), "changed"), Let(15000000 + 3, 1), Wait(2),
      LoadFrom(3),
      Let(V(2), 1),
  }));
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  EXPECT_EQ(s.Run(20), 0);
  EXPECT_TRUE(game.Files().Exists("Save\\SaveData03.sav"));
  EXPECT_EQ(s.Var(1), 5);
  EXPECT_EQ(ReadString(s.rt, S(0)), "abc");
  EXPECT_EQ(ReadInt(s.rt, 15000003), 8);
  EXPECT_EQ(s.Var(2), 0);
  EXPECT_EQ(ReadInt(s.rt, 9000025), 3);
  EXPECT_TRUE(s.Notices().empty()) << s.Notices()[0];
}

// The player's place, the camera and the key configuration come back too.
TEST(SaveGame, PlayerCameraAndKeysComeBack) {
  GameSpec spec;
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(2), 0);
  s.rt.player.cellX = 6;
  s.rt.player.direction = 4;
  s.rt.map.cameraX = 12;
  s.rt.keyConfig.keyboard[0] = 150;
  ASSERT_TRUE(SaveGame(s.rt, 1, true, kDefaultSavePrefix));
  s.rt.player.cellX = 2;
  s.rt.map.cameraX = 0;
  s.rt.keyConfig = KeyConfig{};
  ASSERT_TRUE(LoadGame(s.rt, 1, LoadMode::Apply, kDefaultSavePrefix));
  EXPECT_EQ(s.rt.player.cellX, 2);  // nothing changes before the frame's scripts stop
  ApplyPendingLoad(s.rt);
  EXPECT_EQ(s.rt.player.cellX, 6);
  EXPECT_EQ(s.rt.player.direction, 4);
  EXPECT_EQ(s.rt.map.cameraX, 12);
  EXPECT_EQ(s.rt.keyConfig.keyboard[0], 150);
  EXPECT_EQ(s.rt.map.mapNumber, 1);
}

// A save of another game, a damaged save and a missing one are refused with
// their messages (none for a missing file), the script goes on and nothing
// of the running game changes.
TEST(SaveGame, ForeignDamagedAndMissingSavesAreRefused) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({Let(V(1), 5), SaveTo(1), SaveTo(2)}));
  TempGame game;
  WriteGame(game, spec);
  {
    Session first(game);
    ASSERT_EQ(first.Run(5), 0);
  }
  // Slot 1 becomes another game's save; slot 2 loses its last byte.
  SaveFile other;
  ASSERT_TRUE(ReadSaveFile(FileBytes(game, "Save\\SaveData01.sav"), other).Ok());
  other.title = Utf8ToSjis("別のゲーム");
  game.Write("Save\\SaveData01.sav", WriteSaveFile(other));
  auto cut = FileBytes(game, "Save\\SaveData02.sav");
  cut.pop_back();
  game.Write("Save\\SaveData02.sav", cut);

  spec.commonEvents = {AutoOnce({Let(V(1), 7), LoadFrom(1), Let(V(2), 1), LoadFrom(2), Let(V(3), 1),
                                 ReadSaved(V(5), 2, V(1)), LoadFrom(4), Let(V(4), 1)})};
  WriteGame(game, spec);
  Session second(game);
  ASSERT_EQ(second.Run(5), 0);
  EXPECT_EQ(second.Var(1), 7);
  EXPECT_EQ(second.Var(2), 1);
  EXPECT_EQ(second.Var(3), 1);
  EXPECT_EQ(second.Var(4), 1);
  EXPECT_EQ(second.Var(5), 0);  // the damaged slot answers from an empty state
  EXPECT_EQ(second.Notices(), (std::vector<std::string>{
                                  "セーブエラー | 異なるゲーム「別のゲーム」のセーブデータをロードしようとしました",
                                  "セーブデータ02が破損しています 0秒 | "}));
  EXPECT_EQ(FileBytes(game, "Save\\SaveData02.sav"), cut);
}

// Values inside a save: a missing save reads 0 and is not created; a write
// creates it from a fresh state; a damaged save is never overwritten.
TEST(SaveGame, ValuesAreReadAndWrittenInsideSaves) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({
      ReadSaved(V(1), 2, V(7)),
      WriteSaved(44, 2, V(7)),
      ReadSaved(V(2), 2, V(7)),
      SetText(S(1), "name"),
      WriteSaved(S(1), 2, S(3)),
      ReadSaved(S(2), 2, S(3)),
      Let(V(10), 123), SaveTo(5), Let(V(10), 0),
      WriteSaved(7, 5, V(11)),
      ReadSaved(V(3), 5, V(10)),
      ReadSaved(V(4), 5, V(11)),
      ReadSaved(V(5), 5, 9000029),  // play time inside the save
  }));
  TempGame game;
  WriteGame(game, spec);
  {
    Session s(game);
    ASSERT_EQ(s.Run(4), 0);
    EXPECT_EQ(s.Var(1), 0);
    EXPECT_EQ(s.Var(2), 44);
    EXPECT_EQ(ReadString(s.rt, S(2)), "name");
    EXPECT_EQ(s.Var(3), 123);
    EXPECT_EQ(s.Var(4), 7);
    EXPECT_EQ(s.Var(10), 0);
    EXPECT_TRUE(s.Notices().empty());
  }
  SaveFile written;
  ASSERT_TRUE(ReadSaveFile(FileBytes(game, "Save\\SaveData02.sav"), written).Ok());
  EXPECT_EQ(written.variables.store.sets.at(0).at(7), 44);
  ASSERT_TRUE(ReadSaveFile(FileBytes(game, "Save\\SaveData05.sav"), written).Ok());
  EXPECT_EQ(written.variables.store.sets.at(0).at(11), 7);
  EXPECT_EQ(written.variables.store.sets.at(0).at(10), 123);

  // A damaged slot 5 is left alone by a write.
  auto cut = FileBytes(game, "Save\\SaveData05.sav");
  cut.resize(cut.size() - 300);
  game.Write("Save\\SaveData05.sav", cut);
  spec.commonEvents = {AutoOnce({WriteSaved(8, 5, V(11))})};
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(3), 0);
  EXPECT_EQ(FileBytes(game, "Save\\SaveData05.sav"), cut);
}

// A value written into a save that did not exist makes an otherwise fresh
// state, saved before any map: loading it enters the start map as a new game
// does, with the value in place and no notice.
TEST(SaveGame, AFreshStateWrittenIntoANewSaveLoadsAsANewGame) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({WriteSaved(1, 6, V(0)), WriteSaved(31, 6, V(4)), LoadFrom(6), Let(V(5), 1)}));
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(4), 0);
  EXPECT_EQ(s.Notices(), std::vector<std::string>{});
  EXPECT_EQ(s.Var(4), 31);
  EXPECT_EQ(s.Var(5), 0);
  EXPECT_EQ(s.rt.engine.lastLoadedSlot, 6);
  EXPECT_EQ(s.rt.map.mapNumber, 1);
  EXPECT_EQ(s.rt.player.cellX, 10);
  EXPECT_EQ(s.rt.player.cellY, 10);
}

// A load reveals the loaded screen through the transition setting of the
// loaded state, which it restores: here a 30-frame fade that holds scripts.
TEST(SaveGame, ALoadRunsTheLoadedStatesTransition) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({Cmd(160, {-1, 30 | (1 << 16)}), SaveTo(1), Cmd(160, {-1, 0}), Wait(1),
                                        LoadFrom(1)}));
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(6), 0);
  const ScreenTransition& t = s.rt.system.transition;
  EXPECT_TRUE(t.running);
  EXPECT_EQ(t.duration, 30);
  EXPECT_TRUE(t.waitFlag);
  EXPECT_GT(t.remaining, 20);
  EXPECT_LT(t.remaining, 30);
  EXPECT_FALSE(s.rt.system.screenFrozen);
}

// A save under a file name of its own is written exactly there; names that
// leave the game folder and negative slots touch no file.
TEST(SaveGame, NamedSavesAndRefusedNames) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({
      SetText(kSlotFile, "Save\\mine.dat"), Let(V(1), 3), SaveTo(kSlotFile),
      SetText(kSlotFile, "..\\escape.sav"), SaveTo(kSlotFile),
      SetText(kSlotFile, "C:\\x.sav"), SaveTo(kSlotFile),
      Let(V(5), -1), SaveTo(V(5)),
      Let(V(1), 4), SetText(kSlotFile, "Save\\mine.dat"), LoadFrom(kSlotFile),
  }));
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(5), 0);
  EXPECT_TRUE(game.Files().Exists("Save\\mine.dat"));
  EXPECT_EQ(s.Var(1), 3);
  EXPECT_FALSE(std::filesystem::exists(game.Root().parent_path() / "escape.sav"));
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(game.Root() / "Save")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"mine.dat"});
}

// Two identical runs write identical saves (the header's seeds come from the
// headless clock).
TEST(SaveGame, IdenticalRunsWriteIdenticalSaves) {
  GameSpec spec;
  spec.commonEvents.push_back(AutoOnce({Wait(90), Cmd(121, {V(1), 0, 100, 0x4 | 0x8 | (6 << 12)}), SaveTo(1)}));
  std::vector<uint8_t> saves[2];
  for (auto& bytes : saves) {
    TempGame game;
    WriteGame(game, spec);
    Session s(game);
    ASSERT_EQ(s.Run(100), 0);
    bytes = FileBytes(game, "Save\\SaveData01.sav");
  }
  ASSERT_FALSE(saves[0].empty());
  EXPECT_EQ(saves[0], saves[1]);
}

// A failed write is reported and leaves the previous save.
TEST(SaveGame, AFailedWriteIsReportedAndKeepsTheOldSave) {
  GameSpec spec;
  TempGame game;
  WriteGame(game, spec);
  Session s(game);
  ASSERT_EQ(s.Run(2), 0);
  ASSERT_TRUE(SaveGame(s.rt, 1, true, kDefaultSavePrefix));
  auto before = FileBytes(game, "Save\\SaveData01.sav");
  s.rt.variables.strings = {std::string(kMaxSavedText + 1, 'x')};
  EXPECT_FALSE(SaveGame(s.rt, 1, true, kDefaultSavePrefix));
  EXPECT_EQ(FileBytes(game, "Save\\SaveData01.sav"), before);
  ASSERT_FALSE(s.reporter.Notices().empty());
  EXPECT_EQ(s.reporter.Notices().back().first, "セーブエラー");
}

// A process id that no longer runs.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A save killed while writing leaves its temporary file. The next start and
// every save remove those of processes that no longer run; a file that a
// writer still locks, one of a running process and other names stay.
TEST(SaveGame, TemporaryFilesOfKilledSavesAreRemoved) {
  TempGame game;
  WriteGame(game, GameSpec{});
  const std::string ended = std::to_string(EndedProcess());
  const std::string stale = "SaveData01.sav.tmp-" + ended, locked = "SaveData02.sav.tmp-" + ended;
  const std::vector<std::string> kept = {locked, "SaveData03.sav.tmp-" + std::to_string(getppid()),
                                         "SaveData04.sav.tmp-0" + ended, "notes.tmp-" + ended + "x",
                                         ".tmp-" + ended, "SaveData05.sav"};
  auto put = [&](const std::string& name) { game.Write("Save\\" + name, std::vector<uint8_t>{'x'}); };
  for (const std::string& name : kept) put(name);
  auto exists = [&](const std::string& name) { return std::filesystem::exists(game.Root() / "Save" / name); };
  const int lock = open((game.Root() / "Save" / locked).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  put(stale);
  Session s(game);
  ASSERT_EQ(s.Run(1), 0);
  EXPECT_FALSE(exists(stale));
  put(stale);
  ASSERT_TRUE(SaveGame(s.rt, 1, true, kDefaultSavePrefix));
  EXPECT_FALSE(exists(stale));
  for (const std::string& name : kept) EXPECT_TRUE(exists(name)) << name;
  close(lock);
}

// A replay started from a save re-enacts the play from the title: the same
// random draws reach the same values at the frame of the save.
TEST(SaveGame, AReplayReachesTheRecordedState) {
  GameSpec spec;
  // Every frame a random draw 0–99 is added to V2; V1 counts frames.
  CommonEvent counter;
  counter.trigger = Trigger(3);
  counter.commands = Script(CommandList{Add(V(1), 1), Cmd(121, {V(3), 0, 99, 0x4 | 0x8 | (6 << 12)}),
                                        Cmd(121, {V(2), V(3), 0, 0x8 | (1 << 8)}), EventCommand{}});
  spec.commonEvents.push_back(counter);
  spec.commonEvents.push_back(AutoOnce({Wait(40), SaveTo(1)}, V(9)));
  TempGame game;
  WriteGame(game, spec);
  int32_t recordedSum = 0, recordedFrames = 0;
  {
    Session s(game);
    ASSERT_EQ(s.Run(60), 0);
    SaveFile save;
    ASSERT_TRUE(ReadSaveFile(FileBytes(game, "Save\\SaveData01.sav"), save).Ok());
    recordedSum = save.variables.store.sets.at(0).at(2);
    recordedFrames = save.variables.store.sets.at(0).at(1);
    ASSERT_GE(save.replay.size(), 2u);
    EXPECT_EQ(save.replay.front().code, kReplayStartSeed);
    EXPECT_EQ(save.replay.back().code, kReplayCheckpoint);
  }
  auto saved = FileBytes(game, "Save\\SaveData01.sav");
  Session replay(game);
  int64_t frames = recordedFrames - 1;  // the first frame's map setup runs one update of its own
  ASSERT_EQ(replay.Run(frames, [](Runtime& rt) { ASSERT_TRUE(LoadGame(rt, 1, LoadMode::Replay, kDefaultSavePrefix)); }),
            0);
  EXPECT_TRUE(replay.rt.replayFlags.playing);
  EXPECT_EQ(replay.Var(1), recordedFrames);
  EXPECT_EQ(replay.Var(2), recordedSum);
  EXPECT_EQ(FileBytes(game, "Save\\SaveData01.sav"), saved);  // saving is skipped while replaying
}

}  // namespace
}  // namespace lantern::testing
