// Map files on arbitrary bytes: the reader must never crash, hang or
// allocate hugely, and a file it reads whole must write back and read to the
// same bytes again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  lantern::MapData map;
  if (lantern::ParseMapFile(bytes, "Map.mps", map, nullptr) != lantern::MapParse::Ok) return 0;
  std::vector<uint8_t> again = lantern::WriteMapFile(map);
  std::vector<uint8_t> copy = again;
  lantern::MapData back;
  if (lantern::ParseMapFile(copy, "Map.mps", back, nullptr) != lantern::MapParse::Ok ||
      lantern::WriteMapFile(back) != again)
    __builtin_trap();
  return 0;
}
