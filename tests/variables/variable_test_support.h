// A runtime for variable-space tests: a recording reporter and hooks that
// answer from the runtime's records but stand in for the map (a current map, a character list) and the
// interpreter's location line.
#pragma once

#include <map>
#include <string>

#include "data/database.h"
#include "runtime/runtime.h"
#include "support/recording_reporter.h"
#include "variables/variable_access.h"

namespace lantern::testing {

struct FakeCharacter {
  int32_t preciseX = 0, preciseY = 0, height = 0;
};

class FakeHooks : public RuntimeVariableHooks {
 public:
  using RuntimeVariableHooks::RuntimeVariableHooks;
  int32_t currentMap = 0;
  std::map<int32_t, int> eventPlaces;  // map-event number -> place
  std::map<int, FakeCharacter> characters;  // place (or kPlayer) -> fields
  std::map<int, std::string> images;
  std::string location = "LOC";

  int32_t CurrentMap() override { return currentMap; }
  std::string LocationLine() override { return location; }
  int FindMapEvent(int32_t e) override {
    auto it = eventPlaces.find(e);
    return it == eventPlaces.end() ? -1 : it->second;
  }
  int32_t GetCharacter(int place, CharacterField f) override {
    const FakeCharacter& c = characters[place];
    return f == CharacterField::PreciseX ? c.preciseX : f == CharacterField::PreciseY ? c.preciseY : c.height;
  }
  void SetCharacter(int place, CharacterField f, int32_t v) override {
    FakeCharacter& c = characters[place];
    (f == CharacterField::PreciseX ? c.preciseX : f == CharacterField::PreciseY ? c.preciseY : c.height) = v;
  }
  std::string CharacterImage(int follower) override {
    auto it = images.find(follower);
    return it == images.end() ? std::string() : it->second;
  }
};

// Appends a type with fields 0 number (initial 7), 1 text, 2 number and
// `entries` entries.
inline void AddTestType(Database& db, int32_t entries) {
  TypeData t;
  t.fieldCodes = {1000, 2000, 1001};
  t.ReshapeSlots();
  TypeDefinition d;
  d.fieldInitialValues = {7, 0, 0};
  db.types.push_back(t);
  db.definitions.push_back(d);
  DbErrors quiet;
  SetEntryCount(db, static_cast<int32_t>(db.types.size()) - 1, entries, quiet);
}

// Owns the runtime with its reporter and hooks wired in.
struct VarFixture {
  RecordingReporter reporter;
  Runtime rt;
  FakeHooks hooks{rt};
  VarFixture() {
    rt.reporter = &reporter;
    rt.variableHooks = &hooks;
  }
  // Notices as "line1 | line2" (UTF-8), then forgets them.
  std::vector<std::string> TakeNotices() {
    std::vector<std::string> out;
    for (auto& [a, b] : reporter.notices) out.push_back(a + " | " + b);
    reporter.notices.clear();
    return out;
  }
};

}  // namespace lantern::testing
