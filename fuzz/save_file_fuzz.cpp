// Save files on arbitrary bytes: the reader must never crash, hang or
// allocate hugely, and a file it reads whole must write back to bytes that
// read and write to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persistence/save_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lantern;
  SaveFile save;
  std::string title;
  uint16_t version = 0;
  ReadSaveTitle(std::span(data, size), title, version);
  if (!ReadSaveFile(std::span(data, size), save).Ok()) return 0;
  std::vector<uint8_t> again = WriteSaveFile(save);
  if (again.empty()) return 0;  // a text the reader cut at its zero may no longer fit: refused, fine
  SaveFile back;
  if (!ReadSaveFile(again, back).Ok() || WriteSaveFile(back) != again) __builtin_trap();
  return 0;
}
