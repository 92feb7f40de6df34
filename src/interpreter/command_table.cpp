// The one table of event command handlers, joined from the entries each
// command family exports.
#include "interpreter/command_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lantern {


namespace {

// Codes below this are looked up directly; every code in use is below it.
constexpr int32_t kDirectCodes = 512;

// entries holds every handler sorted by code. direct points into entries for codes 0..511.
struct Table {
  std::vector<CommandEntry> entries;
  std::array<const CommandEntry*, kDirectCodes> direct{};
};

const Table& GetTable() {
  // The table is built once, on first use. Pointers in direct stay valid because entries is not
  // changed after the build.
  static const Table table = [] {
    Table t;
    using Family = std::span<const CommandEntry> (*)();
    for (Family family : {&FlowCommands, &VariableCommands, &StringCommands, &DatabaseCommands, &ScreenCommands,
                          &SoundCommands, &SaveCommands, &PictureCommands, &WindowCommands,
                          &TransferPartyCommands, &EngineValueCommands, &MoveCommands, &DownloadCommands}) {
      // A null family function is skipped.
      if (!family) continue;
      for (const CommandEntry& e : family()) t.entries.push_back(e);
    }
    // The stable sort keeps registration order among equal codes. Because a direct slot is only
    // filled when empty, the first of any duplicates wins it.
    std::stable_sort(t.entries.begin(), t.entries.end(),
                     [](const CommandEntry& a, const CommandEntry& b) { return a.code < b.code; });
    for (const CommandEntry& e : t.entries) {
      if (e.code >= 0 && e.code < kDirectCodes && !t.direct[static_cast<size_t>(e.code)]) {
        t.direct[static_cast<size_t>(e.code)] = &e;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return GetTable().entries; }

const CommandEntry* FindCommand(int32_t code) {
  const Table& t = GetTable();
  // A code below 512 is looked up in direct, which gives null when the code is unregistered. Other
  // codes use lower_bound, which also finds the first of any duplicates.
  if (code >= 0 && code < kDirectCodes) return t.direct[static_cast<size_t>(code)];
  auto it = std::lower_bound(t.entries.begin(), t.entries.end(), code,
                             [](const CommandEntry& e, int32_t c) { return e.code < c; });
  return it != t.entries.end() && it->code == code ? &*it : nullptr;
}

}  // namespace lantern
