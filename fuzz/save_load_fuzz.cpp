// A fuzzed save loaded into a running game, which then plays a few frames:
// what a save restores must keep the map, the characters, the party, the
// pictures and the drawing defined, whatever numbers the file holds. (The
// save-file target only reads and writes back.)
//
// The input is the save file itself. The seeds are real saves of the game of
// support/save_load_game.h (characters on routes, followers, pictures),
// written plain, with zero seeds, so that changed bytes pass the checksum.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz_game.h"
#include "support/save_load_game.h"

namespace {

using namespace lantern;

struct Baseline {
  testing::TempGame folder{fuzzing::GameFolderParent()};
  Baseline() {
    testing::WriteSaveLoadGame(folder);
    std::filesystem::create_directories(folder.Root() / "Save");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Baseline baseline;
  const std::filesystem::path& root = baseline.folder.Root();
  std::ofstream(root / "Save" / "SaveData01.sav", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The first frames start the game and run the load; the rest play the
  // loaded state, the last one drawn.
  fuzzing::PlayHeadless(root, 8);
  return 0;
}
