// Game.dat on arbitrary bytes: the reader must never crash, hang or allocate
// hugely, and a file it reads whole must write back and read the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_info_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  lantern::GameInfoFile file;
  if (!lantern::ReadGameInfoFile(bytes, file)) return 0;
  std::vector<uint8_t> again = lantern::WriteGameInfoFile(file);
  if (again.empty()) return 0;  // key out of the tables' reach
  lantern::GameInfoFile back;
  if (!lantern::ReadGameInfoFile(again, back) || back.strings != file.strings || back.archiveKey != file.archiveKey ||
      back.settingBytes != file.settingBytes || back.numbers != file.numbers || back.marker != file.marker)
    __builtin_trap();
  return 0;
}
