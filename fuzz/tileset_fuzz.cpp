// TileSetData.dat on arbitrary bytes: the reader must never crash, hang or
// allocate hugely, and a file it reads whole must write back and read to the
// same bytes again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/tileset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  lantern::TilesetFile file;
  int badSeparators = 0;
  if (lantern::ParseTilesets(bytes, file, badSeparators, nullptr) != lantern::TilesetParse::Ok) return 0;
  std::vector<uint8_t> again = lantern::WriteTilesets(file);
  std::vector<uint8_t> copy = again;
  lantern::TilesetFile back;
  if (lantern::ParseTilesets(copy, back, badSeparators, nullptr) != lantern::TilesetParse::Ok ||
      lantern::WriteTilesets(back) != again)
    __builtin_trap();
  return 0;
}
