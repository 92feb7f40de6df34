// The changeable-database block of a save on arbitrary bytes: every read
// stays inside the buffer; a short block only raises the cursor's flag.
#include <cstddef>
#include <cstdint>

#include "data/byte_reader.h"
#include "data/database.h"
#include "platform/files.h"
#include "platform/reporter.h"

namespace {
class QuietReporter : public lantern::Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lantern;
  static const FileLayer files("/nonexistent-lantern-game");  // no .project: only the block is read
  QuietReporter reporter;
  DatabaseSet set;
  ByteReader cursor(std::span(data, size));
  RestoreChangeableDatabase(set, cursor, files, reporter);
  if (cursor.Position() > size) __builtin_trap();
  DbErrors errors;
  for (int32_t t = 0; t < TypeCount(set.changeable) && t < 4; ++t) {
    // One entry more, without overflowing the count.
    const int32_t count = EntryCount(set.changeable, t);
    SetEntryCount(set.changeable, t, count < kMaxDatabaseEntries ? count + 1 : count, errors);
    GetNumber(set.changeable, t, 0, 0, errors);
    GetText(set.changeable, t, 0, 0, errors);
  }
  return 0;
}
