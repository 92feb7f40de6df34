// The data readers' fuzz seeds, made by our writers (see support/fuzz_seeds.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/byte_writer.h"
#include "data/database_io.h"
#include "data/game_info_io.h"
#include "data_fixtures.h"
#include "support/fuzz_seeds.h"
#include "platform/text.h"

namespace lantern {
namespace {

using testing::AddType;

// Small database with both set head forms, a code without storage, a type without entries, a field
// given only a code, and per-field lists.
Database SeedDatabase() {
  Database db = testing::EmptyDatabase();
  AddType(db, {{1000, "a", 3}, {2000, "b"}, {0, "c"}, {1001, "d"}}, {{1, std::string("one"), 0, 2}, {3, std::string(""), 0, 4}});
  AddType(db, {{2000, "t"}}, {});
  db.types[1].head = DatHead::MinusOne;
  db.types[1].layoutMarker = -1;
  AddType(db, {{1000}}, {{7}});
  db.types[2].head = DatHead::FieldCount;
  db.definitions[0].fieldTextLists[1] = {"x", "y"};
  db.definitions[0].fieldNumberLists[3] = {5};
  return db;
}

// Keys are paths of the form fuzzer/seed; CheckFuzzSeeds compares each with the committed seed
// file.
std::map<std::string, std::vector<uint8_t>> Seeds() {
  std::map<std::string, std::vector<uint8_t>> seeds;
  GameInfoFile info;
  info.settingBytes = {32, 8, 8, 0, 60, 1};
  info.strings = {"title", "0000-0000", "", "font", "", "", "", "hero"};
  info.numbers = {1, 2};
  info.archiveKey = "key";
  seeds["game_info_fuzz/plain"] = WriteGameInfoFile(info);
  // A nonzero header gives a scrambled body for the second game info seed.
  info.header = {1, 0, 0, 0, 0, 0, 3, 0, 2, 0};
  seeds["game_info_fuzz/scrambled"] = WriteGameInfoFile(info);
  info.header = {};
  // The header is cleared again so this seed differs from the plain one only by its marker.
  info.marker = 0;
  seeds["game_info_fuzz/wrong_marker"] = WriteGameInfoFile(info);

  Database db = SeedDatabase();
  seeds["database_fuzz/dat_plain"] = WriteDatabaseDat(db, {});
  DatFileInfo old;
  // Scrambled with both 0xC0 markers, so the old layout is seeded too.
  old.header = {9, 0, 0, 8, 0, 0, 0, 0, 0, 7};
  old.versionMarker = old.endMarker = 0xC0;
  seeds["database_fuzz/dat_scrambled_old"] = WriteDatabaseDat(db, old);
  seeds["database_fuzz/project_new"] = WriteDatabaseProject(db, 0xC1);
  seeds["database_fuzz/project_old"] = WriteDatabaseProject(db, 0xC0);

  ByteWriter block;
  WriteChangeableBlock(block, db);
  seeds["changeable_restore_fuzz/block"] = block.Bytes();
  // Cuts the block to 40 bytes, which needs a block longer than that.
  seeds["changeable_restore_fuzz/short_block"] = std::vector<uint8_t>(block.Bytes().begin(), block.Bytes().begin() + 40);
  return seeds;
}

// Fails when a writer change alters any seed's bytes.
TEST(FuzzSeeds, CommittedSeedsMatchTheWriters) { testing::CheckFuzzSeeds(Seeds()); }

}  // namespace
}  // namespace lantern
