// Save and load of a large game state (10,000 variables, 200 map characters,
// 100 pictures): building the file from the live game and reading it back
// into the live game, without the disk; the whole save with its fsync for
// comparison. The load of long replay logs: the time of the read and of the
// live copy, and the heap they hold against the file's size. And the replay
// from the title of ten minutes of recorded play, headless, as a multiple of
// real time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>

#include "persistence/save_format.h"
#include "persistence/replay.h"
#include "persistence/save_game.h"
#include "persistence/save_state.h"
#include "platform/headless/headless_kit.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/game_folder.h"
#include "support/headless_session.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

class NullReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

struct BigGame {
  BigGame() {
    WriteGame(game, GameSpec{});
    rt.files = game.Files();
    rt.reporter = &reporter;
    rt.gameInfo.strings = {"Bench"};
    rt.map.mapNumber = 1;
    for (int i = 0; i < 10000; ++i) WriteInt(rt, 2000000 + i, i * 7);
    for (int i = 0; i < 200; ++i) WriteString(rt, 3000000 + i, "text of a string variable");
    for (int i = 0; i < 200; ++i) WriteInt(rt, 1000000 + 1 * 10000 + i * 10 + 3, i);
    for (int i = 0; i < 6; ++i) rt.databases.changeable.types.push_back(rt.databases.changeable.types[0]);
  }
  // Characters and pictures have no runtime record yet: they ride in the
  // save record as the file holds them.
  void AddCharactersAndPictures(SaveFile& save) const {
    SaveCharacter c;
    c.graphic = "Chara\\villager.png";
    c.route.steps.assign(8, MoveStep{1, {}, ""});
    save.map.characters.assign(200, c);
    SavePicture p;
    p.name = "Picture\\window.png";
    save.pictures.assign(100, p);
  }
  TempGame game;
  NullReporter reporter;
  Runtime rt;
};

void BM_SaveToBytes(benchmark::State& state) {
  BigGame g;
  SaveFile save;
  for (auto _ : state) {
    CaptureGame(g.rt, save);
    g.AddCharactersAndPictures(save);
    save.header = MakeSaveHeader(1);
    std::vector<uint8_t> bytes = WriteSaveFile(save);
    benchmark::DoNotOptimize(bytes.data());
    state.counters["bytes"] = static_cast<double>(bytes.size());
  }
}
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMicrosecond);

void BM_LoadFromBytes(benchmark::State& state) {
  BigGame g;
  SaveFile save;
  CaptureGame(g.rt, save);
  g.AddCharactersAndPictures(save);
  save.header = MakeSaveHeader(1);
  const std::vector<uint8_t> bytes = WriteSaveFile(save);
  for (auto _ : state) {
    SaveFile loaded;
    if (!ReadSaveFile(bytes, loaded).Ok()) state.SkipWithError("not read");
    RestoreGame(g.rt, loaded);
  }
}
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMicrosecond);

void BM_SaveGameWithFsync(benchmark::State& state) {
  BigGame g;
  for (auto _ : state) SaveGame(g.rt, 1, true, kDefaultSavePrefix);
}
BENCHMARK(BM_SaveGameWithFsync)->Unit(benchmark::kMicrosecond);

// A save whose replay log holds `minutes` of play with a new input every
// frame (one entry a frame, the most a log can take for its frames), saved
// every minute.
std::vector<uint8_t> SaveWithReplay(int64_t minutes) {
  ReplayLog log;
  StartRecording(log, 1);
  for (int64_t frame = 0; frame < minutes * 3600; ++frame) {
    RecordFrame(log, static_cast<uint8_t>(frame & 0x3F));
    if (frame % 3600 == 3599) MarkSaveCheckpoint(log, static_cast<uint32_t>(frame));
  }
  SaveFile save;
  save.replay = log.entries;
  save.header = MakeSaveHeader(1);
  return WriteSaveFile(save);
}

// A load holds the log twice: in the slot's snapshot and in the live log.
// The ceiling is twice the file's size; a log of ReplayEntry records took
// about eight times the file's size for each of the two.
void BM_LoadReplay(benchmark::State& state) {
  const std::vector<uint8_t> bytes = SaveWithReplay(state.range(0));
  double held = 0;
  for (auto _ : state) {
    std::vector<uint8_t> file = bytes;  // what the file layer reads
    const size_t before = mallinfo2().uordblks;
    SaveFile snapshot;
    if (!ReadSaveFile(std::move(file), snapshot).Ok()) state.SkipWithError("not read");
    ReplayLog live;
    live.entries = snapshot.replay;
    held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    benchmark::DoNotOptimize(live.entries.size());
  }
  state.counters["file MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["held / file"] = held / static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadReplay)->Arg(60)->Arg(24 * 60)->Unit(benchmark::kMillisecond);

// The replay of the outside audit: 62 MB, 33 M entries, more than a log may
// hold. Refused from its count, before anything is sized.
void BM_RefuseOversizedReplay(benchmark::State& state) {
  SaveFile save;
  for (int i = 0; i < 33'000'000; ++i) save.replay.push_back({1, static_cast<int32_t>(i & 1)});
  const std::vector<uint8_t> bytes = WriteSaveFile(save);
  for (auto _ : state) {
    SaveFile loaded;
    if (ReadSaveFile(bytes, loaded).status != SaveReadStatus::Damaged) state.SkipWithError("not refused");
  }
  state.counters["file MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_RefuseOversizedReplay)->Unit(benchmark::kMillisecond);

int RunSession(const TempGame& game, int64_t frames, bool replay) {
  return RunHeadlessSession(game.Files(), frames, [&](Runtime& rt) {
    return !replay || LoadGame(rt, 1, LoadMode::Replay, kDefaultSavePrefix);
  });
}

// Ten minutes at 60 frames per second, a parallel event drawing a random
// number every frame, saved at the end; then replayed from the title.
void BM_ReplayTenMinutes(benchmark::State& state) {
  constexpr int64_t kFrames = 10 * 60 * 60;
  TempGame game;
  GameSpec spec;
  CommonEvent counter;
  counter.trigger = Trigger(3);
  counter.commands = Script(CommandList{Add(V(1), 1), Cmd(121, {V(3), 0, 99, 0x4 | 0x8 | (6 << 12)}), EventCommand{}});
  CommonEvent saver;
  saver.trigger = Trigger(1, 2);
  saver.conditionVariable = V(9);
  saver.commands = Script(CommandList{Let(V(9), 1), Wait(kFrames - 10), Cmd(220, {0, 1}), EventCommand{}});
  spec.commonEvents = {counter, saver};
  WriteGame(game, spec);
  RunSession(game, kFrames, false);
  if (!game.Files().Exists("Save\\SaveData01.sav")) state.SkipWithError("no save was recorded");
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    RunSession(game, kFrames, true);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x real time"] = kFrames / 60.0 * state.iterations() / seconds;
}
BENCHMARK(BM_ReplayTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace lantern::testing

BENCHMARK_MAIN();
