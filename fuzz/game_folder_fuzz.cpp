// A whole headless game run for 60 frames (only the last one drawn) from a game folder whose files come
// from the fuzzed bytes: damaged games fail across files, so every reader,
// the start-up and the interpreter run together here.
//
// The folder starts as a small valid game (made with our own writers). The
// input is a list of records, each changing one file of it:
//   u8 what   — bits 0–3 pick the file, bit 7 set: overwrite bytes, clear: replace the file
//   u16 n     — little-endian length of the data
//   u8[n]     — the new file, or (overwrite) u16 offset then bytes
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "support/game_folder.h"
#include "support/script_fixture.h"

namespace {

using namespace lantern;
using namespace lantern::testing;

// The files a record can change (game paths).
const char* const kFiles[] = {
    "Game.dat",
    "Game.ini",
    "Data\\BasicData\\DataBase.dat",
    "Data\\BasicData\\DataBase.project",
    "Data\\BasicData\\CDataBase.dat",
    "Data\\BasicData\\CDataBase.project",
    "Data\\BasicData\\SysDataBase.dat",
    "Data\\BasicData\\SysDataBase.project",
    "Data\\BasicData\\CommonEvent.dat",
    "Data\\BasicData\\TileSetData.dat",
    "Data\\MapData\\Map1.mps",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

using Bytes = std::vector<uint8_t>;

// The valid game every input starts from: a parallel common event that
// counts, calls another, and an auto-start one that ends itself.
struct Baseline {
  TempGame folder{fuzzing::GameFolderParent()};
  std::map<std::string, Bytes> files;
  std::map<std::string, Bytes> onDisk;  // what the folder holds now, as last written
  Baseline() {
    GameSpec spec;
    CommonEvent counter;
    counter.trigger = 3;
    counter.conditionVariable = 2000000;
    counter.commands = Script(CommandList{Add(V(0), 1), CallCommon(1), EventCommand{}});
    CommonEvent callee;
    callee.commands = Script(CommandList{Let(V(1), 7), EventCommand{}});
    spec.commonEvents = {counter, callee};
    WriteGame(folder, spec);
    for (const char* name : kFiles) {
      auto bytes = folder.Files().Read(name);
      files[name] = bytes ? *bytes : Bytes{};
    }
    onDisk = files;
  }
};

void Put(const std::filesystem::path& root, const std::string& gamePath, const Bytes& bytes) {
  std::string rel = gamePath;
  for (char& c : rel)
    if (c == '\\') c = '/';
  std::ofstream(root / rel, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Baseline baseline;
  std::map<std::string, Bytes> files = baseline.files;
  size_t pos = 0;
  auto next = [&]() -> int { return pos < size ? data[pos++] : -1; };
  while (pos + 3 <= size) {
    const int what = next();
    const size_t n = static_cast<size_t>(next()) | static_cast<size_t>(next()) << 8;
    const size_t take = n < size - pos ? n : size - pos;
    Bytes chunk(data + pos, data + pos + take);
    pos += take;
    Bytes& file = files[kFiles[(what & 0xF) % kFileCount]];
    if (!(what & 0x80)) {
      file = std::move(chunk);
    } else if (chunk.size() >= 2) {
      size_t at = chunk[0] | static_cast<size_t>(chunk[1]) << 8;
      for (size_t i = 2; i < chunk.size() && !file.empty(); ++i, ++at) file[at % file.size()] = chunk[i];
    }
  }
  const std::filesystem::path& root = baseline.folder.Root();
  for (const auto& [name, bytes] : files) {
    auto known = baseline.onDisk.find(name);
    if (known != baseline.onDisk.end() && known->second == bytes) continue;
    Put(root, name, bytes);
    baseline.onDisk[name] = bytes;
  }

  fuzzing::PlayHeadless(root, 60);
  baseline.onDisk.erase("Game.ini");  // the run rewrites it
  return 0;
}
