// Database cells addressed as 1000000000 (user), 1100000000 (changeable) and
// 1300000000 (system) + type·1000000 + entry·100 + field. The changeable
// database grows a type to hold the addressed entry on every access, except
// reads served by an alternate changeable database.
#include "data/database.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"
#include "variables/variable_internal.h"

namespace lantern {
namespace {

struct Cell {
  Database* db;
  bool changeable;
  int32_t type, entry, field;
};

Cell Decode(Runtime& rt, int32_t id, Database* altChangeable) {
  DatabaseSet& dbs = rt.databases;
  Cell c{};
  int32_t base;
  if (id < 1100000000) {
    c.db = &dbs.user;
    base = 1000000000;
  } else if (id < 1200000000) {
    c.changeable = altChangeable == nullptr;
    c.db = altChangeable ? altChangeable : &dbs.changeable;
    base = 1100000000;
  } else {
    c.db = &dbs.system;
    base = 1300000000;
  }
  c.type = (id - base) / 1000000;
  c.entry = (id % 1000000) / 100;
  c.field = id % 100;
  return c;
}

std::string Location(Runtime& rt) { return rt.variableHooks ? rt.variableHooks->LocationLine(rt) : std::string(); }

// Grows the live changeable database's type so that the entry exists.
void GrowForEntry(Runtime& rt, const Cell& c) {
  if (!c.changeable) return;
  if (c.entry >= EntryCount(*c.db, c.type))
    SetEntryCount(*c.db, c.type, c.entry + 1, rt.databases.errors, Location(rt));
}

}  // namespace

int32_t ReadDatabaseInt(Runtime& rt, int32_t id, Database* altChangeable) {
  Cell c = Decode(rt, id, altChangeable);
  GrowForEntry(rt, c);
  return GetNumber(*c.db, c.type, c.entry, c.field, rt.databases.errors);
}

std::string ReadDatabaseString(Runtime& rt, int32_t id, Database* altChangeable) {
  Cell c = Decode(rt, id, altChangeable);
  GrowForEntry(rt, c);
  return GetText(*c.db, c.type, c.entry, c.field, rt.databases.errors);
}

void WriteDatabaseInt(Runtime& rt, int32_t id, int32_t value) {
  Cell c = Decode(rt, id, nullptr);
  GrowForEntry(rt, c);
  if (!SetNumber(*c.db, c.type, c.entry, c.field, value))
    NoticeWithLocation(rt, LANTERN_SJIS("DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"));
}

void WriteDatabaseString(Runtime& rt, int32_t id, std::string_view value) {
  Cell c = Decode(rt, id, nullptr);
  GrowForEntry(rt, c);
  if (!SetText(*c.db, c.type, c.entry, c.field, value))
    NoticeWithLocation(rt, LANTERN_SJIS("DBの「文字列」を格納すべき場所に「変数」を代入しようとしました"));
}

}  // namespace lantern
