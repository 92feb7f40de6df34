/*
 * Tests the database accessors on types built in code with AddType: counts, number and text reads,
 * writes, resizing and initialising entries, entry naming and reset. Reads outside the data return
 * a fixed fallback. Only some of them report a notice through the RecordingReporter and set
 * errors.readError to 1. Each case checks both the value and whether a notice was made. EntryName
 * is tested across naming modes and across databases joined through links.
 */
#include <gtest/gtest.h>

#include "data/database.h"
#include "data_fixtures.h"
#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::AddType;
using testing::EmptyDatabase;
using testing::RecordingReporter;

// Type 0: number, text, no storage, number (after the field without storage), no storage.
// Type 1: no entries. Type 2: a number code whose slot the entries lack.
// Type 3: five fields (for the field-count message).
class DatabaseAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slots come from the code: 1000 and 1001 are number slots 0 and 1, 2000 is text slot 0, and 0
    // and 3005 have no storage, so field 3 reads number slot 1 although it is the fourth field.
    AddType(db, {{1000, "hp", 7}, {2000, "name"}, {0, "none"}, {1001, "mp", 9}, {3005, "odd"}},
            {{10, std::string("Alice"), 0, 11, 0}, {20, std::string("Bob"), 0, 21, 0}});
    // Type 1 has no entries, so any read of it takes the missing-entry path and returns the
    // initial value 42.
    AddType(db, {{1000, "v", 42}}, {});
    // Code 1005 names number slot 5, past the slots each entry holds.
    AddType(db, {{1000, "a"}, {1005, "b"}}, {{1, 2}});
    // Five fields make field 5 one past the end for the Max5 message.
    AddType(db, {{1000}, {1001}, {1002}, {1003}, {2000}}, {{1, 2, 3, 4, std::string("x")}});
    // The reporter collects notices as pairs of message and context.
    errors.reporter = &reporter;
  }
  Database db = EmptyDatabase();
  RecordingReporter reporter;
  DbErrors errors;
};

TEST_F(DatabaseAccess, CountsAndMissingTypes) {
  EXPECT_EQ(TypeCount(db), 4);
  EXPECT_EQ(EntryCount(db, 0), 2);
  EXPECT_EQ(EntryCount(db, 1), -1);  // no entries
  EXPECT_EQ(EntryCount(db, 4), -1);
  EXPECT_EQ(EntryCount(db, -1), -1);
  EXPECT_EQ(FieldCount(db, 0), 5);
  EXPECT_EQ(FieldCount(db, 4), -1);
  EXPECT_EQ(FieldCount(db, -3), -1);
}

TEST_F(DatabaseAccess, GetNumberCases) {
  struct Case {
    int type, entry, field, expected;
    const char* notice;  // nullptr: silent
  } cases[] = {
      {0, 1, 0, 20, nullptr},
      {0, 1, 3, 21, nullptr},
      {0, 0, 1, 0, nullptr},   // text field
      {0, 0, 2, 0, nullptr},   // no storage
      {0, 0, 5, -1, nullptr},  // field == field count
      {0, 0, -1, -1, nullptr},
      {2, 0, 1, -1, nullptr},  // slot 5 of an entry with two number slots
      {9, 0, 0, 0, "エラー：存在しないタイプ番号 9 を読みに行っています"},
      {0, 2, 3, 9, "エラー：タイプ 0 に存在しないデータ番号 2 を読みに行っています"},  // initial value
      {1, 0, 0, 42, "エラー：タイプ 1 に存在しないデータ番号 0 を読みに行っています"},
      {1, 0, 7, 0, "エラー：タイプ 1 に存在しないデータ番号 0 を読みに行っています"},  // past the initial values
  };
  // Each case clears notices and readError first, so a notice from one case cannot satisfy the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << "," << c.entry << "," << c.field);
    reporter.notices.clear();
    errors.readError = 0;
    // A missing entry falls back to the field's initial value: type 0 entry 2 field 3 gives mp's
    // 9, and type 1 gives 42 for field 0 but 0 for field 7, which has no initial value.
    EXPECT_EQ(GetNumber(db, c.type, c.entry, c.field, errors), c.expected);
    if (c.notice) {
      ASSERT_EQ(reporter.notices.size(), 1u);
      EXPECT_EQ(reporter.notices[0].first, c.notice);
      EXPECT_EQ(reporter.notices[0].second, "");
      // Every GetNumber notice carries an empty context and sets readError to 1.
      EXPECT_EQ(errors.readError, 1);
    } else {
      EXPECT_TRUE(reporter.notices.empty());
      EXPECT_EQ(errors.readError, 0);
    }
  }
}

TEST_F(DatabaseAccess, GetTextCases) {
  struct Case {
    int type, entry, field;
    const char* expected;
    const char* line1;
    const char* line2;
  } cases[] = {
      {0, 1, 1, "Bob", nullptr, nullptr},
      {0, 0, 0, "<<ERROR>>", nullptr, nullptr},  // number field
      {0, 0, -1, "<<ERROR>>", nullptr, nullptr},
      {9, 0, 0, "<<ERROR>>", "エラー：存在しないタイプ番号を読みに行っています", ""},
      {0, 5, 1, "<<ERROR>>", "エラー：存在しないデータ番号を読みに行っています", ""},
      {3, 0, 5, "<<ERROR>>", "エラー：存在しない内容番号を読みに行っています", "Type3 ﾃﾞｰﾀ番号0 内容5(Max5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << "," << c.entry << "," << c.field);
    reporter.notices.clear();
    errors.readError = 0;
    // The wrong kind or a negative field returns <<ERROR>> silently; only a missing type, a
    // missing entry or a field past the count makes a notice.
    EXPECT_EQ(GetText(db, c.type, c.entry, c.field, errors), c.expected);
    if (c.line1) {
      ASSERT_EQ(reporter.notices.size(), 1u);
      EXPECT_EQ(reporter.notices[0].first, c.line1);
      // Only the field-past-count notice fills the second line, naming the type, the entry and the
      // field count.
      EXPECT_EQ(reporter.notices[0].second, c.line2);
      EXPECT_EQ(errors.readError, 1);
    } else {
      EXPECT_TRUE(reporter.notices.empty());
      EXPECT_EQ(errors.readError, 0);
    }
  }
}

TEST_F(DatabaseAccess, WritesKeepToTheirKind) {
  // Writes use the same code-to-slot mapping as reads and return false, changing nothing, when the
  // field has no slot of the right kind.
  EXPECT_TRUE(SetNumber(db, 0, 1, 3, 99));
  EXPECT_EQ(GetNumber(db, 0, 1, 3, errors), 99);
  EXPECT_FALSE(SetNumber(db, 0, 1, 1, 5));  // text field
  EXPECT_FALSE(SetNumber(db, 0, 1, 2, 5));  // no storage
  EXPECT_FALSE(SetNumber(db, 2, 0, 1, 5));  // slot past the entry's slots
  EXPECT_FALSE(SetNumber(db, 0, 7, 0, 5));  // missing entry
  EXPECT_TRUE(SetText(db, 0, 0, 1, "Carol"));
  EXPECT_EQ(GetText(db, 0, 0, 1, errors), "Carol");
  EXPECT_FALSE(SetText(db, 0, 0, 0, "x"));
  EXPECT_FALSE(SetText(db, 9, 0, 0, "x"));
  EXPECT_EQ(GetNumber(db, 0, 0, 0, errors), 10);  // unchanged
}

TEST_F(DatabaseAccess, SetEntryCountGrowsWithInitialValuesOfEveryField) {
  SetNumber(db, 0, 1, 0, 555);
  // Growing from 2 to 4 entries keeps entries 0 and 1 and fills entries 2 and 3 from the fields'
  // initial values.
  SetEntryCount(db, 0, 4, errors);
  EXPECT_EQ(EntryCount(db, 0), 4);
  EXPECT_EQ(GetNumber(db, 0, 1, 0, errors), 555);  // existing values stay
  EXPECT_EQ(GetNumber(db, 0, 3, 0, errors), 7);
  // Field 3 lies after a field without storage: it still gets its initial value.
  EXPECT_EQ(GetNumber(db, 0, 3, 3, errors), 9);
  EXPECT_EQ(GetText(db, 0, 3, 1, errors), "");
  EXPECT_EQ(db.definitions[0].entryNames.size(), 4u);
  // New entries get empty names in the definition, and mode 0 shows that empty name.
  EXPECT_EQ(EntryName(db, 0, 3), "");
  EXPECT_TRUE(reporter.notices.empty());
}

TEST_F(DatabaseAccess, SetEntryCountShrinksAndKeepsSameCount) {
  // Setting the current count changes nothing.
  SetEntryCount(db, 0, 2, errors);
  EXPECT_EQ(GetNumber(db, 0, 1, 0, errors), 20);
  EXPECT_EQ(GetText(db, 0, 1, 1, errors), "Bob");
  SetEntryCount(db, 0, 1, errors);
  EXPECT_EQ(EntryCount(db, 0), 1);
  EXPECT_EQ(db.definitions[0].entryNames, std::vector<std::string>{"entry0"});
  SetEntryCount(db, 0, -5, errors);  // a negative count empties the type
  // An emptied type counts -1, as type 1 does in CountsAndMissingTypes.
  EXPECT_EQ(EntryCount(db, 0), -1);
}

TEST_F(DatabaseAccess, SetEntryCountOnMissingTypeNotices) {
  // The last argument is the context and comes back as the notice's second line.
  SetEntryCount(db, 7, 3, errors, "Ev1 Line2");
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, "このDBにタイプ7は存在しません、対象DBを間違えていないかご確認下さい");
  EXPECT_EQ(reporter.notices[0].second, "Ev1 Line2");
  // The missing type is not created.
  EXPECT_EQ(TypeCount(db), 4);
}

TEST_F(DatabaseAccess, InitEntry) {
  SetNumber(db, 0, 0, 0, 1234);
  // InitEntry restores one entry's fields to their initial values, field 3 included, and clears
  // its text.
  InitEntry(db, 0, 0, errors);
  EXPECT_EQ(GetNumber(db, 0, 0, 0, errors), 7);
  EXPECT_EQ(GetNumber(db, 0, 0, 3, errors), 9);  // after the field without storage
  EXPECT_EQ(GetText(db, 0, 0, 1, errors), "");
  EXPECT_EQ(GetNumber(db, 0, 1, 0, errors), 20);  // other entries untouched

  InitEntry(db, 0, 9, errors);  // past the end: nothing, silently
  EXPECT_TRUE(reporter.notices.empty());
  InitEntry(db, 8, 0, errors);
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, "DB初期化:初期化しようとしたタイプ番号8がありません");
}

TEST(DatabaseEntryName, NamingModes) {
  Database db = EmptyDatabase();
  for (int t = 0; t < 5; ++t) AddType(db, {{2000, "name"}}, {{std::string("t" + std::to_string(t))}, {std::string("u")}});
  // Every type has the texts t<n> and u in text slot 0 of entries 0 and 1, and the definition
  // names entry0 and entry1.
  db.types[1].entryNameMode = 1;  // text slot 0
  db.types[2].entryNameMode = 2;  // borrows from type 1
  db.types[3].entryNameMode = 2;  // skips type 2 as well
  db.types[4].entryNameMode = 77; // unknown: empty
  // Mode 0 takes the definition's entry name.
  EXPECT_EQ(EntryName(db, 0, 0), "entry0");
  EXPECT_EQ(EntryName(db, 1, 0), "t1");
  // Mode 2 borrows the name from the nearest earlier type not in mode 2; here that is type 1,
  // which reads text slot 0.
  EXPECT_EQ(EntryName(db, 2, 0), "t1");
  EXPECT_EQ(EntryName(db, 3, 1), "u");
  EXPECT_EQ(EntryName(db, 4, 0), "");
  // A missing entry or type gives the LANTERN_SJIS form of ×NoData.
  EXPECT_EQ(EntryName(db, 0, 2), LANTERN_SJIS("×NoData"));
  EXPECT_EQ(EntryName(db, 9, 0), LANTERN_SJIS("×NoData"));

  // Mode 2 with every earlier type also in mode 2 finds nothing.
  db.types[0].entryNameMode = 2;
  db.types[1].entryNameMode = 2;
  EXPECT_EQ(EntryName(db, 2, 0), LANTERN_SJIS("×NoData"));
  db.types[1].entryNameMode = 0;
  // With type 1 back in mode 0, type 2 borrows its definition name.
  EXPECT_EQ(EntryName(db, 2, 0), "entry0");
}

TEST(DatabaseEntryName, Links) {
  Database other = EmptyDatabase();
  AddType(other, {{2000}}, {{std::string("a")}});
  AddType(other, {{2000}}, {{std::string("b")}}, "second");
  other.definitions[1].entryNames = {"linked"};
  Database db = EmptyDatabase();
  AddType(db, {{2000}}, {{std::string("x")}});
  db.types[0].entryNameMode = 20001;  // link 2, type 1
  EXPECT_EQ(EntryName(db, 0, 0), LANTERN_SJIS("×NoData"));  // no database in link 2
  // links[1] is link 2; other's type 1 is named through its definition, giving "linked".
  db.links[1] = &other;
  EXPECT_EQ(EntryName(db, 0, 0), "linked");
  other.definitions[1].entryNames.clear();
  // An empty name list in the linked type gives ×NoData as well.
  EXPECT_EQ(EntryName(db, 0, 0), LANTERN_SJIS("×NoData"));
  // A link that names its own database in a cycle ends.
  db.links[0] = &db;
  // 10000 is link 1, type 0: db's own type 0, which links to itself again.
  db.types[0].entryNameMode = 10000;
  EXPECT_EQ(EntryName(db, 0, 0), LANTERN_SJIS("×NoData"));
}

TEST(DatabaseReset, FreshDatabaseHoldsOneTextType) {
  // ResetDatabase rebuilds set.user from nothing and adjusts the set's projectLayout.
  DatabaseSet set;
  set.projectLayout = 0xC0;
  set.user.types.clear();
  ResetDatabase(set, set.user);
  EXPECT_EQ(set.projectLayout, 0xC1);
  const Database& db = set.user;
  ASSERT_EQ(TypeCount(db), 1);
  EXPECT_EQ(db.types[0].fieldCodes, std::vector<int32_t>{2000});
  EXPECT_EQ(db.types[0].layoutMarker, -2);
  EXPECT_EQ(db.types[0].entryNameMode, 0);
  DbErrors errors;
  EXPECT_EQ(GetText(db, 0, 0, 0, errors), "");
  EXPECT_EQ(errors.readError, 0);
  ASSERT_EQ(db.definitions.size(), 1u);
  EXPECT_EQ(db.definitions[0].entryNames.size(), 1u);
  // The definition gets 100 field setting bytes although the type has a single field.
  EXPECT_EQ(db.definitions[0].fieldSettingBytes.size(), 100u);
  EXPECT_EQ(db.definitions[0].fieldInitialValues, std::vector<int32_t>{0});
}

}  // namespace
}  // namespace lantern
