// Database cells addressed as 1000000000 (user), 1100000000 (changeable) and
// 1300000000 (system) + type·1000000 + entry·100 + field. The changeable
// database grows a type to hold the addressed entry on every access, except
// reads served by an alternate changeable database.
#include "data/database.h"
#include "platform/text.h"
#include "variables/variable_space.h"
#include "variables/variable_access.h"
#include "variables/variable_internal.h"

namespace lantern {
namespace {

struct Cell {
  Database* db;
  bool changeable;
  int32_t type, entry, field;
};

Cell Decode(VariableSpace& vs, int32_t id, Database* altChangeable) {
  DatabaseSet& dbs = vs.databases;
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

std::string Location(VariableSpace& vs) { return vs.Hooks().LocationLine(); }

// Grows the live changeable database's type so that the entry exists.
void GrowForEntry(VariableSpace& vs, const Cell& c) {
  if (!c.changeable) return;
  if (c.entry >= EntryCount(*c.db, c.type))
    SetEntryCount(*c.db, c.type, c.entry + 1, vs.databases.errors, Location(vs));
}

}  // namespace

int32_t ReadDatabaseInt(VariableSpace& vs, int32_t id, Database* altChangeable) {
  Cell c = Decode(vs, id, altChangeable);
  GrowForEntry(vs, c);
  return GetNumber(*c.db, c.type, c.entry, c.field, vs.databases.errors);
}

std::string ReadDatabaseString(VariableSpace& vs, int32_t id, Database* altChangeable) {
  Cell c = Decode(vs, id, altChangeable);
  GrowForEntry(vs, c);
  return GetText(*c.db, c.type, c.entry, c.field, vs.databases.errors);
}

void WriteDatabaseInt(VariableSpace& vs, int32_t id, int32_t value) {
  Cell c = Decode(vs, id, nullptr);
  GrowForEntry(vs, c);
  if (!SetNumber(*c.db, c.type, c.entry, c.field, value))
    NoticeWithLocation(vs, LANTERN_SJIS("DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"));
}

void WriteDatabaseString(VariableSpace& vs, int32_t id, std::string_view value) {
  Cell c = Decode(vs, id, nullptr);
  GrowForEntry(vs, c);
  if (!SetText(*c.db, c.type, c.entry, c.field, value))
    NoticeWithLocation(vs, LANTERN_SJIS("DBの「文字列」を格納すべき場所に「変数」を代入しようとしました"));
}

}  // namespace lantern
