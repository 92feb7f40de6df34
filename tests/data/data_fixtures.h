// Fixtures for the data tests: a temporary game folder and small builders
// for databases made in code (written with the same writers the tool uses).
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "data/database.h"
#include "data/database_io.h"
#include "platform/files.h"

namespace lantern::testing {

// A game folder under /tmp (or `parent`) that disappears with the object.
class TempGame {
 public:
  explicit TempGame(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "lantern-data-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    files_ = FileLayer(root_);
  }
  ~TempGame() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempGame(const TempGame&) = delete;
  TempGame& operator=(const TempGame&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  const FileLayer& Files() const { return files_; }
  void Write(std::string_view gamePath, std::span<const uint8_t> bytes) const {
    WriteResult r = files_.WriteAtomic(gamePath, bytes);
    if (!r.ok) throw std::runtime_error(r.error);
  }
  void Remove(std::string_view gamePath) const {
    if (auto p = files_.ResolveLoose(gamePath)) std::filesystem::remove(*p);
  }

 private:
  std::filesystem::path root_;
  FileLayer files_;
};

using Cell = std::variant<int32_t, std::string>;

struct FieldSpec {
  int32_t code;
  std::string name = {};
  int32_t initial = 0;
};

// One type with the given fields and entries (one cell per field; cells of
// fields without storage are ignored).
inline void AddType(Database& db, std::vector<FieldSpec> fields, std::vector<std::vector<Cell>> entries,
                    std::string name = "type") {
  TypeData data;
  TypeDefinition def;
  def.name = std::move(name);
  for (auto& f : fields) {
    data.fieldCodes.push_back(f.code);
    def.fieldNames.push_back(f.name);
    def.fieldInitialValues.push_back(f.initial);
  }
  size_t n = fields.size();
  def.fieldSettingTexts.resize(n);
  def.fieldTextLists.resize(n);
  def.fieldNumberLists.resize(n);
  data.entryCount = static_cast<int32_t>(entries.size());
  data.ReshapeSlots();
  data.numbers.assign(entries.size() * data.numberSlots, 0);
  data.texts.assign(entries.size() * data.textSlots);
  for (size_t e = 0; e < entries.size(); ++e) {
    def.entryNames.push_back("entry" + std::to_string(e));
    for (size_t f = 0; f < n && f < entries[e].size(); ++f) {
      // A code whose slot is past the type's slots (a damaged type) keeps no value.
      const int32_t code = fields[f].code, slot = code % 1000;
      if (code / 1000 == 1 && slot < data.numberSlots && std::holds_alternative<int32_t>(entries[e][f]))
        data.numbers[e * data.numberSlots + slot] = std::get<int32_t>(entries[e][f]);
      if (code / 1000 == 2 && slot < data.textSlots && std::holds_alternative<std::string>(entries[e][f]))
        data.texts.Set(e * data.textSlots + slot, std::get<std::string>(entries[e][f]));
    }
  }
  db.types.push_back(std::move(data));
  db.definitions.push_back(std::move(def));
}

// A database with no types (to be filled with AddType).
inline Database EmptyDatabase() {
  Database db;
  db.types.clear();
  db.definitions.clear();
  return db;
}

// Writes `db` as Data\<stem>.dat and .project into the game folder.
inline void WriteDatabase(const TempGame& game, std::string_view stem, const Database& db,
                          const DatFileInfo& info = {}) {
  game.Write("Data\\" + std::string(stem) + ".dat", WriteDatabaseDat(db, info));
  game.Write("Data\\" + std::string(stem) + ".project", WriteDatabaseProject(db, info.versionMarker));
}

// Runs a Python `script` that writes files with the acceptance sample's
// independent writer (gamegen.py, beside the checkout) into `game`'s folder;
// the script gets the writer's folder as argv[1] and the game folder as
// argv[2]. Empty when it ran, otherwise why it could not (the test skips).
inline std::string RunIndependentWriter(const TempGame& game, std::string_view script) {
  const std::filesystem::path gamegen =
      std::filesystem::path(LANTERN_SOURCE_DIR) / ".." / "shared" / "acceptance" / "gamegen.py";
  if (!std::filesystem::exists(gamegen)) return "no acceptance sample beside the checkout";
  std::filesystem::path file = game.Root() / "make.py";
  std::ofstream(file) << script;
  std::string cmd = "python3 '" + file.string() + "' '" + gamegen.parent_path().string() + "' '" +
                    game.Root().string() + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return "python3 could not run the writer";
  return {};
}

}  // namespace lantern::testing
