// Database files on arbitrary bytes: the `.dat` and `.project` readers must
// never crash, hang or allocate hugely; what they read must be safe to use
// through the access functions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/database_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lantern;
  std::vector<uint8_t> bytes(data, data + size);
  Database db;
  uint8_t layout = 0;
  DatFileInfo info;
  DatStatus status = ReadDatabaseDat(bytes, db, layout, &info, "fuzz", nullptr);
  ReadDatabaseProject(std::span(data, size), db, 0xC0);
  ReadDatabaseProject(std::span(data, size), db, 0xC1);

  DbErrors errors;
  for (int32_t t = -1; t <= TypeCount(db) && t < 8; ++t) {
    for (int32_t e = -1; e < 3; ++e)
      for (int32_t f = -1; f < 4; ++f) {
        GetNumber(db, t, e, f, errors);
        GetText(db, t, e, f, errors);
        SetNumber(db, t, e, f, 1);
        SetText(db, t, e, f, "x");
      }
    EntryName(db, t, 0);
    SetEntryCount(db, t, 3, errors);
    InitEntry(db, t, 1, errors);
  }
  if (status == DatStatus::Ok) {
    // A file read whole writes back to a file that reads the same.
    std::vector<uint8_t> again = WriteDatabaseDat(db, info);
    Database back;
    uint8_t backLayout = 0;
    if (ReadDatabaseDat(again, back, backLayout, nullptr, "fuzz", nullptr) != DatStatus::Ok ||
        back.types.size() != db.types.size())
      __builtin_trap();
  }
  return 0;
}
