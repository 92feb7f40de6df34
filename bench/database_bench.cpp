// Database loading against a plain read of the same bytes, and cell reads.
// Goals: load within 4× the plain read (6× scrambled), printed as x_read;
// GetNumber on a present cell ≤ 10 ns.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>

#include "data/database.h"
#include "data/database_io.h"
#include "platform/files.h"
#include "platform/reporter.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

class QuietReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

// 100 types × 1,000 entries × 20 fields: 10 numbers, 10 short texts.
Database MakeDatabase() {
  Database db;
  db.types.clear();
  db.definitions.clear();
  for (int t = 0; t < 100; ++t) {
    TypeData data;
    TypeDefinition def;
    def.name = "type" + std::to_string(t);
    for (int f = 0; f < 20; ++f) {
      data.fieldCodes.push_back(f < 10 ? 1000 + f : 2000 + f - 10);
      def.fieldNames.push_back("field" + std::to_string(f));
    }
    def.fieldSettingTexts.resize(20);
    def.fieldTextLists.resize(20);
    def.fieldNumberLists.resize(20);
    def.fieldInitialValues.assign(20, 0);
    data.entryCount = 1000;
    data.ReshapeSlots();
    for (int e = 0; e < 1000; ++e) {
      def.entryNames.push_back("entry" + std::to_string(e));
      for (int f = 0; f < 10; ++f) data.numbers[e * 10 + f] = e * 31 + f;
      for (int f = 0; f < 10; ++f) data.texts.Set(e * 10 + f, "text" + std::to_string((e + f) % 977));
    }
    db.types.push_back(std::move(data));
    db.definitions.push_back(std::move(def));
  }
  return db;
}

// The game folder with the generated database, written once.
struct Fixture {
  Fixture(bool scrambled) {
    std::string pattern = (fs::temp_directory_path() / "lantern-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    files = FileLayer(root);
    Database db = MakeDatabase();
    DatFileInfo info;
    if (scrambled) info.header = {11, 0, 0, 22, 0, 0, 0, 0, 0, 33};
    auto dat = WriteDatabaseDat(db, info), project = WriteDatabaseProject(db, 0xC1);
    bytes = dat.size() + project.size();
    files.WriteAtomic("Data\\BasicData\\DataBase.dat", dat);
    files.WriteAtomic("Data\\BasicData\\DataBase.project", project);
  }
  ~Fixture() { fs::remove_all(root); }
  fs::path root;
  FileLayer files;
  size_t bytes = 0;
};

Fixture& Game(bool scrambled) {
  static Fixture plain(false), mixed(true);
  return scrambled ? mixed : plain;
}

void PlainRead(const Fixture& game) {
  auto dat = game.files.Read("Data\\BasicData\\DataBase.dat");
  auto project = game.files.Read("Data\\BasicData\\DataBase.project");
  benchmark::DoNotOptimize(dat->data());
  benchmark::DoNotOptimize(project->data());
}

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void BM_PlainRead(benchmark::State& state) {
  Fixture& game = Game(false);
  for (auto _ : state) PlainRead(game);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.bytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadDatabase(benchmark::State& state) {
  Fixture& game = Game(state.range(0) != 0);
  QuietReporter reporter;
  DatabaseSet set;
  // The goal is a ratio to a plain read of the same files. Each load is
  // paired with a read right before it, so that the ratio holds even when
  // the machine's speed drifts during the run.
  double loading = 0, reading = 0;
  for (auto _ : state) {
    state.PauseTiming();  // freeing the previous load is not part of loading
    ResetDatabase(set, set.user);
    const double r0 = Seconds();
    PlainRead(game);
    reading += Seconds() - r0;
    state.ResumeTiming();
    const double t0 = Seconds();
    LoadResult r = LoadDatabase(set, set.user, kUserDatabaseStem, game.files, reporter);
    loading += Seconds() - t0;
    if (!r.Ok()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(set.user.types.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.bytes));
  state.counters["x_read"] = loading / reading;
}
BENCHMARK(BM_LoadDatabase)->Arg(0)->Arg(1)->ArgName("scrambled")->Unit(benchmark::kMillisecond);

void BM_GetNumber(benchmark::State& state) {
  Database db = MakeDatabase();
  DbErrors errors;
  // Present number cells spread over the database, read in turn.
  struct Cell {
    int32_t type, entry, field;
  };
  std::vector<Cell> cells;
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1664525u + 1013904223u;
    cells.push_back({static_cast<int32_t>((x >> 8) % 100), static_cast<int32_t>((x >> 12) % 1000),
                     static_cast<int32_t>((x >> 4) % 10)});
  }
  size_t i = 0;
  for (auto _ : state) {
    const Cell& c = cells[i++ & 4095];
    benchmark::DoNotOptimize(GetNumber(db, c.type, c.entry, c.field, errors));
  }
}
BENCHMARK(BM_GetNumber);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
