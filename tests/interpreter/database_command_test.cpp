/*
 * Runs database command 250 through CommandGame and checks its write, read, reset and count modes
 * on three databases built alike, with the notices they raise. The flags word packs the kind of
 * the fifth value in its low nibble, the operator from bit 4, the database selector in the 0x100
 * bits, and kReadMode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_support.h"
#include "data/database.h"

namespace lantern {
namespace {

using namespace testing;

// Without 0x100 or 0x200, the command works on the changeable database.
constexpr int32_t kReadMode = 0x1000;
constexpr int32_t kSystemDb = 0x100, kUserDb = 0x200;
constexpr int32_t Op(int op) { return op << 4; }

// Database operation: type, entry, field, flags, value or destination.
EventCommand Db(int32_t type, int32_t entry, int32_t field, int32_t flags, int32_t fifth, std::string text = {}) {
  return Cmd(250, {type, entry, field, flags, fifth}, {std::move(text)});
}

// Type 0 of every database: fields 0 number, 1 text, 2 number; three entries,
// number fields initially 5 and 6.
struct DbGame : CommandGame {
  // Type 0 of each database gets number slot 0, text slot 0 and number slot 1, with initial
  // numbers 5 and 6 and three entries. Only the user database gets a text.
  DbGame() {
    for (Database* db : {&rt.databases.changeable, &rt.databases.user, &rt.databases.system}) {
      db->types.clear();
      db->definitions.clear();
      AddType(*db, {1000, 2000, 1001}, {5, 0, 6}, 3, rt.databases.errors);
    }
    SetText(rt.databases.user, 0, 1, 1, "user text");
  }
  int32_t CellNumber(int32_t entry, int32_t field) {
    return GetNumber(rt.databases.changeable, 0, entry, field, rt.databases.errors);
  }
  std::string CellText(int32_t entry, int32_t field) {
    return GetText(rt.databases.changeable, 0, entry, field, rt.databases.errors);
  }
};

// Traced: 40 + 2 = 42, and dividing by 0 keeps 42. 5 - 10 gives -5 and 6 mod 4 gives 2. Ops 6 and
// 7 turn 6 into 9 and 2. Kind 1 reads 777 through V(4). Writing entry 5 grows the type to six
// entries.
TEST(DatabaseCommand, WritesNumbersWithOperators) {
  DbGame game;
  game.Run({Db(0, 0, 0, Op(0), 40), Db(0, 0, 0, Op(1), 2), Db(0, 0, 0, Op(4), 0),  // divide by 0 keeps 42
            Db(0, 1, 0, Op(2), 10), Db(0, 2, 0, Op(3), 3), Db(0, 2, 2, Op(5), 4),
            Db(0, 0, 2, Op(6), 9), Db(0, 1, 2, Op(7), 2),
            Let(V(3), 777), Let(V(4), V(3)), Db(0, 2, 0, 1 | Op(0), V(4)),  // kind 1: value at the named variable
            Db(0, 5, 0, Op(0), 1)});  // past the end: the type grows
  EXPECT_EQ(game.CellNumber(0, 0), 42);
  EXPECT_EQ(game.CellNumber(1, 0), -5);
  EXPECT_EQ(game.CellNumber(2, 2), 2);
  EXPECT_EQ(game.CellNumber(0, 2), 9);
  EXPECT_EQ(game.CellNumber(1, 2), 2);
  EXPECT_EQ(game.CellNumber(2, 0), 777);
  EXPECT_EQ(EntryCount(game.rt.databases.changeable, 0), 6);
  EXPECT_EQ(game.CellNumber(5, 0), 1);
  EXPECT_TRUE(game.TakeNotices().empty());
}

// Op 1 appends; kind 2 uses the command's string with \v[1] expanded to 12. Op 3 on text leaves
// the cell empty.
TEST(DatabaseCommand, WritesTexts) {
  DbGame game;
  game.Run({SetText(S(0), "ab"), Db(0, 0, 1, Op(0), S(0)), Db(0, 0, 1, Op(1), S(0)),
            Let(V(1), 12), Db(0, 1, 1, 2 | Op(0), 0, "v=\\v[1]"), Db(0, 1, 1, 2 | Op(1), 0, "!"),
            Db(0, 2, 1, 2 | Op(3), 0, "ignored")});
  EXPECT_EQ(game.CellText(0, 1), "abab");
  EXPECT_EQ(game.CellText(1, 1), "v=12!");
  EXPECT_EQ(game.CellText(2, 1), "");
  EXPECT_TRUE(game.TakeNotices().empty());
}

// Each number or text mismatch gives its own numbered error and no write. Each negative type,
// entry or field gives a separate notice, two per command here.
TEST(DatabaseCommand, MismatchesAndNegativeNumbers) {
  DbGame game;
  const std::string at = " | " + game.Location();
  game.Run({SetText(S(0), "t"), Let(V(0), S(0)), Let(V(1), 3),
            Db(0, 0, 0, Op(0), S(0)), Db(0, 0, 1, Op(0), 5), Db(0, 0, 0, 1, V(0)), Db(0, 0, 1, 1, V(1)),
            Db(0, 0, 0, 2, 0, "x"), Db(-1, -2 + 1, 0, 0, 1), Db(-3, 0, -4, kReadMode, V(2))});
  EXPECT_EQ(game.TakeNotices(),
            (std::vector<std::string>{
                "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました" + at,
                "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました" + at,
                "DB書込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました" + at,
                "DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました" + at,
                "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました" + at,
                "DB操作：タイプ番号がマイナスです！" + at,
                "DB操作：データ番号がマイナスです！" + at,
                "DB操作：タイプ番号がマイナスです！" + at,
                "DB操作：内容番号がマイナスです！" + at,
            }));
  EXPECT_EQ(game.CellNumber(0, 0), 5);
  EXPECT_EQ(game.CellText(0, 1), "");
  EXPECT_EQ(game.Var(2), 0);
}

// Field -2 resets one entry, and entry -2 resets every entry, to 5, 6 and empty text. Writing
// entry 4 first grows the type to five entries.
TEST(DatabaseCommand, ResetsEntries) {
  DbGame game;
  game.Run({Db(0, 0, 0, 0, 100), Db(0, 1, 0, 0, 101), Db(0, 2, 0, 0, 102), Db(0, 4, 2, 0, 104),
            SetText(S(0), "t"), Db(0, 4, 1, 0, S(0)),
            Db(0, 4, -2, 0, 0)});  // entry 4 only
  EXPECT_EQ(game.CellNumber(4, 0), 5);
  EXPECT_EQ(game.CellNumber(4, 2), 6);
  EXPECT_EQ(game.CellText(4, 1), "");
  EXPECT_EQ(game.CellNumber(1, 0), 101);
  game.Run({Db(0, -2, 0, 0, 0)});  // every entry of the type
  for (int32_t e = 0; e < 5; ++e) EXPECT_EQ(game.CellNumber(e, 0), 5) << e;
  EXPECT_TRUE(game.TakeNotices().empty());
}

// Entry -1 reads the entry count, or -1 for a missing type; adding field -1 reads the field count.
// Reads apply the operator: 30 + 6 = 36, and the text is appended twice.
TEST(DatabaseCommand, ReadsCellsAndCounts) {
  DbGame game;
  game.Run({Db(0, 1, 0, 0, 30),
            Db(0, 1, 0, kReadMode, V(0)),                              // changeable number
            Db(0, 1, 2, kReadMode | kSystemDb | Op(1), V(0)),          // add the system cell (6)
            Db(0, -1, 0, kReadMode | kUserDb, V(1)),                   // entry count of the user type
            Db(7, -1, 0, kReadMode | kUserDb, V(2)),                   // of a type that does not exist
            Db(0, -1, -1, kReadMode | kUserDb, V(3)),                  // field count wins
            Db(0, 1, 1, kReadMode | kUserDb, S(0)),                    // text into a string variable
            Db(0, 1, 1, kReadMode | kUserDb | Op(1), S(0)),
            Let(V(5), V(6)), Db(0, 1, 0, kReadMode | 1, V(5))});       // kind 1: destination named by V5
  EXPECT_EQ(game.Var(0), 36);
  EXPECT_EQ(game.Var(1), 3);
  EXPECT_EQ(game.Var(2), -1);
  EXPECT_EQ(game.Var(3), 3);
  EXPECT_EQ(game.Text(0), "user textuser text");
  EXPECT_EQ(game.Var(6), 30);
  EXPECT_TRUE(game.TakeNotices().empty());
}

// Mismatched reads keep the destination and report errors 4 and 3; count reads skip that check.
TEST(DatabaseCommand, ReadMismatchesLeaveTheDestination) {
  DbGame game;
  const std::string at = " | " + game.Location();
  game.Run({Let(V(0), 9), SetText(S(0), "keep"),
            Db(0, 1, 1, kReadMode | kUserDb, V(0)),   // text cell into a number
            Db(0, 1, 0, kReadMode | kUserDb, S(0)),   // number cell into a string
            Db(0, -1, 0, kReadMode, V(1) + 0)});      // counts are not checked against the destination
  EXPECT_EQ(game.Var(0), 9);
  EXPECT_EQ(game.Text(0), "keep");
  EXPECT_EQ(game.Var(1), 3);
  EXPECT_EQ(game.TakeNotices(), (std::vector<std::string>{
                                    "DB読込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました" + at,
                                    "DB読込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました" + at,
                                }));
}

// Mode 0x2000, database 0x300 and operator 9 change nothing and raise no notice.
TEST(DatabaseCommand, OtherModesAndDatabasesDoNothing) {
  DbGame game;
  game.Run({Db(0, 0, 0, 0x2000, 1), Db(0, 0, 0, kReadMode | 0x300, V(0)), Db(0, 0, 0, Op(9), 1)});
  EXPECT_EQ(game.CellNumber(0, 0), 5);
  EXPECT_EQ(game.Var(0), 0);
  EXPECT_TRUE(game.TakeNotices().empty());
}

}  // namespace
}  // namespace lantern
