// Archive speed: block decoding beside a plain memcpy of the same size, and
// path lookups in an archive of 5,000 files through the file layer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/archive/archive_codec.h"
#include "data/archive/archive_layer.h"
#include "data/archive/archive_writer.h"

namespace {

using namespace lantern;
namespace fs = std::filesystem;

// 8 << 20 is 8,388,608 bytes (8 MiB), the size shared by the decode, encode and memcpy benchmarks.
constexpr size_t kTextSize = 8 << 20;

// Script- and database-like text: words, numbers, Shift-JIS and line breaks.
const std::vector<uint8_t>& TextLike() {
  // The static lambda builds the text once, on the first call, so every benchmark measures the
  // same bytes and none pays for building them.
  static const std::vector<uint8_t> data = [] {
    // These 16 entries are picked by rng() % 16 below; adding or removing one means changing that
    // divisor too.
    static const char* words[] = {"event ", "map ", "\x83\x7D\x83\x62\x83\x76 ", "variable ", "picture ",
                                  "\x8E\xE5\x90\x6C\x8C\xF6 ", "= ", "if ", "\r\n", "0 ", "100 ", "-1 ",
                                  "Data\\Picture\\", ".png ", "\x81\x75", "\x81\x76"};
    // A fixed seed gives the same text, and so the same encoded size, on every run.
    std::mt19937 rng(42);
    std::vector<uint8_t> v;
    v.reserve(kTextSize);
    while (v.size() < kTextSize) {
      const char* w = words[rng() % 16];
      v.insert(v.end(), w, w + std::strlen(w));
      // About one word in five is followed by a number from 0 to 9999.
      if (rng() % 5 == 0) {
        std::string n = std::to_string(rng() % 10000);
        v.insert(v.end(), n.begin(), n.end());
      }
    }
    // The loop can overshoot by one word and a number; trimming keeps the size exactly kTextSize
    // so byte rates compare with the memcpy.
    v.resize(kTextSize);
    return v;
  }();
  return data;
}

void BM_DecodeTextLike(benchmark::State& state) {
  // Encoding happens once, outside the timed loop, so only decoding is measured; `out` is reused
  // across iterations.
  const auto block = archive::EncodeBlock(TextLike());
  std::vector<uint8_t> out;
  for (auto _ : state) {
    archive::DecodeBlock(block, out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
  // The ratio is encoded size over original size, so an encoded block of 2 MiB from the 8 MiB text
  // prints 0.25.
  state.counters["ratio"] = static_cast<double>(block.size()) / kTextSize;
}
BENCHMARK(BM_DecodeTextLike)->Unit(benchmark::kMillisecond);

void BM_MemcpySameSize(benchmark::State& state) {
  const auto& src = TextLike();
  std::vector<uint8_t> out(src.size());
  for (auto _ : state) {
    std::memcpy(out.data(), src.data(), src.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
}
BENCHMARK(BM_MemcpySameSize)->Unit(benchmark::kMillisecond);

void BM_EncodeTextLike(benchmark::State& state) {
  // Each iteration encodes the whole text afresh; DoNotOptimize keeps the result from being
  // discarded.
  for (auto _ : state) benchmark::DoNotOptimize(archive::EncodeBlock(TextLike()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
}
BENCHMARK(BM_EncodeTextLike)->Unit(benchmark::kMillisecond);

// Adds a counter that shows microseconds of run time per item.
void MicrosecondsPer(benchmark::State& state, const char* name, size_t itemsPerIteration) {
  // With kIsRate and kInvert the counter shows seconds divided by (iterations × items × 1e-6),
  // that is microseconds per item: 100 iterations of 5,000 lookups in 0.5 s give 1.
  state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * itemsPerIteration * 1e-6,
                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A game folder with Data.zarn holding 5,000 files in 50 folders.
struct LookupGame {
  fs::path root;
  std::vector<std::string> paths;
  LookupGame() {
    // The process id in the folder name keeps two runs at once from sharing a folder.
    root = fs::temp_directory_path() / ("lantern_archive_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    archive::PackNode data = archive::PackNode::Folder("");
    for (int d = 0; d < 50; ++d) {
      archive::PackNode folder = archive::PackNode::Folder("Folder" + std::to_string(d));
      for (int f = 0; f < 100; ++f) {
        std::string name = "MapChip_" + std::to_string(d * 100 + f) + ".png";
        folder.children.push_back(archive::PackNode::File(name, "x"));
        paths.push_back("Data\\folder" + std::to_string(d) + "\\" + name);
      }
      data.children.push_back(std::move(folder));
    }
    std::vector<uint8_t> bytes;
    archive::PackOptions options;
    // The key comes from "benchkey", the same string later given to UseArchives; the two must
    // match for the archive to open.
    options.key = archive::DeriveKey("benchkey");
    archive::WriteArchive(data, options, bytes, nullptr);
    // The file name's extension matches the "zarn" passed to UseArchives.
    std::ofstream(root / "Data.zarn", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Shuffling with a fixed seed makes lookups follow no archive order, yet keeps the same order
    // on every run.
    std::shuffle(paths.begin(), paths.end(), std::mt19937(3));
  }
  ~LookupGame() { fs::remove_all(root); }
};

// Opening the archive and the first lookup of every path (indexes built).
void BM_OpenAndLookUp5000(benchmark::State& state) {
  LookupGame game;
  for (auto _ : state) {
    // A fresh FileLayer in each iteration means the archive is opened and its indexes built again
    // every pass.
    FileLayer files(game.root);
    // `layer` is held to the end of the iteration so the archive stays in use during the lookups.
    auto layer = UseArchives(files, "zarn", "benchkey");
    for (const auto& p : game.paths) benchmark::DoNotOptimize(files.Exists(p));
  }
  MicrosecondsPer(state, "us_per_lookup", game.paths.size());
}
BENCHMARK(BM_OpenAndLookUp5000)->Unit(benchmark::kMillisecond);

// Lookups in an open archive: the cost of each game file open.
void BM_LookUp5000(benchmark::State& state) {
  LookupGame game;
  FileLayer files(game.root);
  auto layer = UseArchives(files, "zarn", "benchkey");
  // One untimed pass builds the indexes first, so the loop below measures only lookups in an
  // already indexed archive.
  for (const auto& p : game.paths) files.Exists(p);
  for (auto _ : state)
    for (const auto& p : game.paths) benchmark::DoNotOptimize(files.Exists(p));
  MicrosecondsPer(state, "us_per_lookup", game.paths.size());
}
BENCHMARK(BM_LookUp5000)->Unit(benchmark::kMicrosecond);

// Reading each file whole (open, read, close) through the file layer.
void BM_Read5000(benchmark::State& state) {
  LookupGame game;
  FileLayer files(game.root);
  auto layer = UseArchives(files, "zarn", "benchkey");
  for (auto _ : state)
    for (const auto& p : game.paths) benchmark::DoNotOptimize(files.Read(p));
  MicrosecondsPer(state, "us_per_read", game.paths.size());
}
BENCHMARK(BM_Read5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
