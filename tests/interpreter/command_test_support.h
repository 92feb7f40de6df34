// Helpers for the tests of the variable, string and database commands: a
// script game whose database notices are recorded too, and a way to run a
// command list once as common event 0.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "interpreter/interpreter.h"
#include "platform/text.h"
#include "support/script_fixture.h"

namespace lantern::testing {

struct CommandGame : ScriptGame {
  CommandGame() { rt.databases.errors.reporter = &reporter; }

  // Runs `list` as common event 0 in a fresh interpreter for one turn.
  void Run(CommandList list) {
    Interpreter in;
    Start(rt, in, Script(std::move(list)), -1, 0);
    Step(rt, in);
  }
  // Notices as "line1 | line2" (UTF-8), then forgets them.
  std::vector<std::string> TakeNotices() {
    std::vector<std::string> out;
    for (auto& [a, b] : reporter.notices) out.push_back(a + " | " + b);
    reporter.notices.clear();
    return out;
  }
  // The location line as the notices show it (UTF-8).
  std::string Location() { return SjisToUtf8(LocationLine(rt)); }
};

// Adds a type with the given field codes (kind · 1000 + slot) and entries
// whose number fields start at `initial` to `db`; returns its number.
inline int32_t AddType(Database& db, std::vector<int32_t> codes, std::vector<int32_t> initial, int32_t entries,
                       DbErrors& errors) {
  TypeData t;
  t.fieldCodes = std::move(codes);
  t.ReshapeSlots();
  db.types.push_back(std::move(t));
  TypeDefinition d;
  d.fieldInitialValues = std::move(initial);
  db.definitions.push_back(std::move(d));
  const int32_t type = TypeCount(db) - 1;
  SetEntryCount(db, type, entries, errors);
  return type;
}

}  // namespace lantern::testing
