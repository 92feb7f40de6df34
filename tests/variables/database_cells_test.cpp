/*
 * Checks reads and writes of the three databases through variable ids, where Cell packs base +
 * type × 1000000 + entry × 100 + field. The fixture gives each database two types of 10 entries
 * and a few values. The tests then show that the changeable database grows to reach a missing
 * entry while the user and system ones report it, that mismatched or forbidden writes give notices
 * and change nothing, and that an alternate database serves only changeable reads.
 */
#include <gtest/gtest.h>

#include "data/database.h"
#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::AddTestType;
using testing::VarFixture;

struct DbFixture : VarFixture {
  DbFixture() {
    rt.databases.errors.reporter = &reporter;
    // All three databases start from the same two types, so one type and entry number means the
    // same thing in each; clearing first drops any types a database began with.
    for (Database* db : {&rt.databases.user, &rt.databases.changeable, &rt.databases.system}) {
      db->types.clear();
      db->definitions.clear();
      AddTestType(*db, 10);  // type 0
      AddTestType(*db, 10);  // type 1
    }
    SetText(rt.databases.user, 1, 3, 1, "user text");
    SetNumber(rt.databases.user, 1, 3, 2, 55);
    SetNumber(rt.databases.system, 0, 9, 0, -4);
  }
};

// For example Cell(kUser, 1, 3, 2) is 1000000000 + 1000000 + 300 + 2 = 1001000302; the write
// notices below print such ids, as 1000000100 for type 0, entry 1, field 0.
constexpr int32_t Cell(int32_t base, int32_t t, int32_t e, int32_t f) { return base + t * 1000000 + e * 100 + f; }
constexpr int32_t kUser = 1000000000, kChangeable = 1100000000, kSystem = 1300000000;

TEST(DatabaseCells, ReadsOfTheThreeDatabases) {
  DbFixture f;
  EXPECT_EQ(ReadString(f.rt, Cell(kUser, 1, 3, 1)), "user text");
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 1, 3, 2)), 55);
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 1, 3, 0)), 7);
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 1, 3, 1)), 0);              // a text field read as integer
  EXPECT_EQ(ReadString(f.rt, Cell(kUser, 1, 3, 0)), "<<ERROR>>");  // a number field read as text
  EXPECT_EQ(ReadInt(f.rt, Cell(kSystem, 0, 9, 0)), -4);
  EXPECT_TRUE(f.TakeNotices().empty());
  // Missing entries of the user and system databases are reported, never grown.
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 0, 30, 0)), 7);
  // Type 0 keeps its 10 entries, yet the read of entry 30 still returned 7, the value field 0 has
  // in an existing entry.
  EXPECT_EQ(f.rt.databases.user.types[0].entryCount, 10);
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"エラー：タイプ 0 に存在しないデータ番号 30 を読みに行っています | "});
  EXPECT_EQ(f.rt.databases.errors.readError, 1);
}

TEST(DatabaseCells, ChangeableDatabaseGrowsOnEveryAccess) {
  DbFixture f;
  EXPECT_EQ(ReadInt(f.rt, Cell(kChangeable, 1, 30, 0)), 7);  // new entries take the initial values
  // Reaching entry 30 makes the count 31, the index plus one; each later access past the end grows
  // the type again.
  EXPECT_EQ(f.rt.databases.changeable.types[1].entryCount, 31);
  EXPECT_EQ(ReadString(f.rt, Cell(kChangeable, 1, 40, 1)), "");
  EXPECT_EQ(f.rt.databases.changeable.types[1].entryCount, 41);
  WriteInt(f.rt, Cell(kChangeable, 0, 50, 2), 99);
  EXPECT_EQ(f.rt.databases.changeable.types[0].entryCount, 51);
  EXPECT_EQ(ReadInt(f.rt, Cell(kChangeable, 0, 50, 2)), 99);
  WriteString(f.rt, Cell(kChangeable, 0, 60, 1), "hello");
  EXPECT_EQ(ReadString(f.rt, Cell(kChangeable, 0, 60, 1)), "hello");
  EXPECT_TRUE(f.TakeNotices().empty());
  EXPECT_EQ(f.rt.databases.errors.readError, 0);
}

TEST(DatabaseCells, AlternateChangeableDatabaseServesReadsWithoutGrowing) {
  DbFixture f;
  Database alt;
  alt.types.clear();
  alt.definitions.clear();
  AddTestType(alt, 10);
  SetNumber(alt, 0, 2, 0, 123);
  EXPECT_EQ(ReadInt(f.rt, Cell(kChangeable, 0, 2, 0), &alt), 123);
  EXPECT_EQ(ReadInt(f.rt, Cell(kChangeable, 0, 30, 0), &alt), 7);  // reported, not grown
  EXPECT_EQ(alt.types[0].entryCount, 10);
  // Neither the alternate database nor the runtime's own changeable one grew.
  EXPECT_EQ(f.rt.databases.changeable.types[0].entryCount, 10);
  EXPECT_EQ(f.TakeNotices().size(), 1u);
  // Other areas ignore the alternate database.
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 1, 3, 2), &alt), 55);
}

TEST(DatabaseCells, WriteErrors) {
  DbFixture f;
  WriteInt(f.rt, Cell(kChangeable, 0, 1, 1), 5);
  WriteString(f.rt, Cell(kChangeable, 0, 1, 0), "x");
  WriteInt(f.rt, Cell(kUser, 0, 1, 0), 5);
  WriteString(f.rt, Cell(kSystem, 0, 1, 1), "y");
  EXPECT_EQ(f.TakeNotices(),
            (std::vector<std::string>{
                "DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました | LOC",
                "DBの「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC",
                "格納先 1000000100 代入値 5  変数処理:エラー、代入できません | LOC",
                "格納先 1300000101 代入値「y」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC",
            }));
  // The rejected writes left the fields at their starting values: 7 for field 0 and empty text for
  // field 1.
  EXPECT_EQ(ReadInt(f.rt, Cell(kUser, 0, 1, 0)), 7);
  EXPECT_EQ(ReadString(f.rt, Cell(kSystem, 0, 1, 1)), "");
}

TEST(DatabaseCells, MissingChangeableTypeIsReportedWithTheLocation) {
  DbFixture f;
  // A missing type reads as 0 and gives two notices: one carrying the location line and one with
  // an empty second line.
  EXPECT_EQ(ReadInt(f.rt, Cell(kChangeable, 5, 0, 0)), 0);
  auto notices = f.TakeNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "このDBにタイプ5は存在しません、対象DBを間違えていないかご確認下さい | LOC");
  EXPECT_EQ(notices[1], "エラー：存在しないタイプ番号 5 を読みに行っています | ");
}

TEST(DatabaseCells, UnusedBlockBetweenChangeableAndSystem) {
  DbFixture f;
  // Ids from 1200000000 up to the system base belong to no database, so reads give 0 or
  // "<<ERROR>>" without any notice.
  EXPECT_EQ(ReadInt(f.rt, 1200000000 + 5), 0);
  EXPECT_EQ(ReadString(f.rt, 1200000000 + 5), "<<ERROR>>");
  EXPECT_TRUE(f.TakeNotices().empty());
}

}  // namespace
}  // namespace lantern
