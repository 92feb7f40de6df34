/*
 * Exercises the general variable store through ReadInt, WriteInt, ReadString, WriteString,
 * SetMapOverride and ClearStore on a VarFixture runtime. The tests walk the ID ranges one at a
 * time: literals below 1000000, map-event self variables kept per map, the one-shot map override,
 * numbered variable sets and string variables that grow only on write, the string byte cap, random
 * numbers and common-event self variables. They also cover every error notice with its fallback
 * value. Many checks look straight at the store's vectors to pin how far each write grows them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/text.h"
#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::VarFixture;

TEST(VariableStore, LiteralsReadThemselves) {
  VarFixture f;
  // IDs below 1000000 are literals: an integer read returns the ID itself, negatives included,
  // while a string read has no literal form and gives the error text.
  EXPECT_EQ(ReadInt(f.rt, 999999), 999999);
  EXPECT_EQ(ReadInt(f.rt, -5), -5);
  EXPECT_EQ(ReadInt(f.rt, INT32_MIN), INT32_MIN);
  EXPECT_EQ(ReadString(f.rt, 5), "<<ERROR>>");
  // 1000000 is the first map-event self variable (event 0, slot 0); it is unwritten, so it reads
  // 0.
  EXPECT_EQ(ReadInt(f.rt, 1000000), 0);
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(VariableStore, MapSelfVariablesPersistPerMap) {
  VarFixture f;
  // IDs are 1000000 + event × 10 + slot, so 1000023 is event 2, slot 3.
  const int32_t id = 1000000 + 2 * 10 + 3;  // event 2, slot 3
  f.hooks.currentMap = 4;
  WriteInt(f.rt, id, 7);
  EXPECT_EQ(ReadInt(f.rt, id), 7);
  // Self variables are keyed by the current map from the hooks, so switching maps hides the value
  // without clearing it.
  f.hooks.currentMap = 5;
  EXPECT_EQ(ReadInt(f.rt, id), 0);
  f.hooks.currentMap = 4;
  EXPECT_EQ(ReadInt(f.rt, id), 7);
  // Exactly index + 1 at every level.
  ASSERT_EQ(f.rt.variables.mapSelf.size(), 5u);
  ASSERT_EQ(f.rt.variables.mapSelf[4].size(), 3u);
  EXPECT_EQ(f.rt.variables.mapSelf[4][2].size(), 4u);
  // Without the interpreter's rewrite, 1100000–1199999 is map event (id mod 100000) div 10.
  WriteInt(f.rt, 1100000 + 7 * 10 + 1, 9);
  // 1100071 mod 100000 is 71, which is event 7, slot 1, so it aliases 1000071.
  EXPECT_EQ(ReadInt(f.rt, 1000000 + 7 * 10 + 1), 9);
  EXPECT_EQ(ReadString(f.rt, id), "<<ERROR>>");
}

TEST(VariableStore, MapOverrideIsOneShotForIntegerAccessOnly) {
  VarFixture f;
  f.hooks.currentMap = 1;
  // Override 8 stands in for current map 1 on the next integer access only; −1 in mapOverride
  // means none is pending.
  SetMapOverride(f.rt, 8);
  WriteInt(f.rt, 1000005, 42);  // lands on map 8, override consumed
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
  // The write spent the override, so this read goes to map 1 and finds nothing.
  EXPECT_EQ(ReadInt(f.rt, 1000005), 0);  // map 1
  SetMapOverride(f.rt, 8);
  EXPECT_EQ(ReadString(f.rt, 3000000), "");  // string reads leave it
  EXPECT_EQ(f.rt.variables.mapOverride, 8);
  EXPECT_EQ(ReadInt(f.rt, 1000005), 42);
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
  SetMapOverride(f.rt, 8);
  WriteString(f.rt, 3000001, "x");  // string writes take it
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
  SetMapOverride(f.rt, 8);
  // 2000000 is not a map self variable, yet the override is still spent.
  ReadInt(f.rt, 2000000);  // any integer read takes it
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
}

TEST(VariableStore, VariableSetsGrowOnWriteOnly) {
  VarFixture f;
  // 2000010 is set 0, index 10; the write grows set 0 to 11 entries and the outer vector to 1.
  WriteInt(f.rt, 2000000 + 10, 5);
  ASSERT_EQ(f.rt.variables.sets.size(), 1u);
  EXPECT_EQ(f.rt.variables.sets[0].size(), 11u);
  // Reads of indexes the set never reached, up to 99999, return 0 without growing it, as the
  // unchanged size shows.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ReadInt(f.rt, 2000000 + i), 0);
  EXPECT_EQ(ReadInt(f.rt, 2000000 + 10), 5);
  EXPECT_EQ(ReadInt(f.rt, 2000000 + 99999), 0);
  EXPECT_EQ(f.rt.variables.sets[0].size(), 11u);

  WriteInt(f.rt, 2000000 + 100000, -1);  // spare set 1, index 0
  WriteInt(f.rt, 2999999, 77);           // spare set 9, index 99999
  // Writing set 9 grows the outer vector to 10, so the sets in between are created as well.
  ASSERT_EQ(f.rt.variables.sets.size(), 10u);
  EXPECT_EQ(f.rt.variables.sets[1][0], -1);
  EXPECT_EQ(f.rt.variables.sets[9][99999], 77);
  EXPECT_EQ(ReadString(f.rt, 2000010), "<<ERROR>>");
}

TEST(VariableStore, StringVariables) {
  VarFixture f;
  // Reading an unwritten string gives empty and leaves the vector empty; the write to index 4 then
  // grows it to 5.
  EXPECT_EQ(ReadString(f.rt, 3000004), "");
  EXPECT_TRUE(f.rt.variables.strings.empty());
  WriteString(f.rt, 3000004, "abc");
  EXPECT_EQ(f.rt.variables.strings.size(), 5u);
  EXPECT_EQ(ReadString(f.rt, 3000004), "abc");
  EXPECT_EQ(ReadString(f.rt, 3999999), "");
}

TEST(VariableStore, StringsAreCutAtTheCapWithoutSplittingACharacter) {
  VarFixture f;
  // A double-byte character straddles the cap.
  std::string big(kMaxStringBytes - 1, 'a');
  // The cap − 1 'a' bytes are followed by a lead byte at the last allowed position and its trail
  // byte just past the cap, so cutting at the cap would keep half a character; the string is cut
  // one byte short instead, with one notice.
  big += "\x82\xA0tail";
  WriteString(f.rt, 3000000, big);
  EXPECT_EQ(ReadString(f.rt, 3000000), std::string(kMaxStringBytes - 1, 'a'));
  EXPECT_EQ(f.TakeNotices().size(), 1u);
  // Common-event self strings share the cap: 9 bytes over leaves exactly kMaxStringBytes.
  WriteString(f.rt, 15000000 + 5, std::string(kMaxStringBytes + 9, 'b'));
  EXPECT_EQ(ReadString(f.rt, 15000000 + 5).size(), kMaxStringBytes);
  EXPECT_EQ(f.TakeNotices().size(), 1u);
  WriteString(f.rt, 3000001, std::string(kMaxStringBytes, 'c'));  // at the cap: kept whole
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(VariableStore, RandomNumbersStayInRangeAndFollowTheGenerator) {
  VarFixture f;
  for (int i = 0; i < 200; ++i) {
    // 8000000 + n draws from 0..n, so 8000005 stays within 0..5 and 8000000 always gives 0.
    int32_t v = ReadInt(f.rt, 8000005);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 5);
    EXPECT_EQ(ReadInt(f.rt, 8000000), 0);
  }
  // Every value of the range occurs; the result is the advanced state mod n + 1.
  VarFixture g;
  // A separately built GameRandom advanced in step with the store's generator predicts each draw
  // as the advanced state % (n + 1), here % 4 for 8000003.
  GameRandom mirror;
  std::set<int32_t> seen;
  for (int i = 0; i < 300; ++i) {
    uint32_t expected = mirror(GameRandom::kAdvance, 0, 0) % 4u;
    int32_t v = ReadInt(g.rt, 8000003);
    EXPECT_EQ(v, static_cast<int32_t>(expected));
    seen.insert(v);
  }
  // All four values appearing in 300 draws shows the modulus covers the whole range.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(ReadString(g.rt, 8000003), "<<ERROR>>");
}

TEST(VariableStore, CommonEventSelfVariables) {
  VarFixture f;
  // IDs are 15000000 + event × 100 + slot: 15000105 is common event 1, slot 5, and 15000110 is
  // slot 10.
  const int32_t slot5 = 15000000 + 1 * 100 + 5, slot10 = 15000000 + 1 * 100 + 10;
  WriteInt(f.rt, slot5, 3);
  // Slot 5 lies in the string area, so the integer write is refused; this notice's second line is
  // empty instead of the location line.
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"整数をコモンセルフの文字列域に代入しようとしました | "});
  WriteString(f.rt, slot5, "name");
  EXPECT_EQ(ReadString(f.rt, slot5), "name");
  // An integer read of a string slot gives 0.
  EXPECT_EQ(ReadInt(f.rt, slot5), 0);
  ASSERT_EQ(f.rt.variables.commonSelfStrings.size(), 2u);
  EXPECT_EQ(f.rt.variables.commonSelfStrings[1].size(), 1u);  // slot 5 is index 0

  WriteString(f.rt, slot10, "x");
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"文字列をコモンセルフの整数域に代入しようとしました | LOC"});
  WriteInt(f.rt, slot10, 12);
  EXPECT_EQ(ReadInt(f.rt, slot10), 12);
  EXPECT_EQ(f.rt.variables.commonSelfInts[1].size(), 11u);  // indexed by slot
  EXPECT_EQ(ReadString(f.rt, slot10), "<<ERROR>>");
  // 15999904 is the largest event number, 9999, slot 4.
  WriteInt(f.rt, 15000000 + 9999 * 100 + 4, 1);
  EXPECT_EQ(ReadInt(f.rt, 15999904), 1);
  // An unwritten string slot reads empty, whereas a string read of an integer slot gives the error
  // text.
  EXPECT_EQ(ReadString(f.rt, 15000000 + 3 * 100 + 7), "");
  EXPECT_TRUE(f.TakeNotices().empty());
}

// Every error of the access operations, with its exact lines.
TEST(VariableStore, ErrorsShowTheirTextsAndKeepTheFallbacks) {
  struct Case {
    const char* what;
    std::function<void(Runtime&)> op;
    std::string notice;
  };
  std::vector<int32_t> results;
  std::vector<std::string> texts;
  // Each case performs one failing access; the notice text and its location line are compared
  // exactly.
  const std::vector<Case> cases = {
      {"integer write below 1000000", [&](Runtime& rt) { WriteInt(rt, 999999, 1); },
       "格納先IDが1000000未満です => 999999 | LOC"},
      {"integer write of a negative literal", [&](Runtime& rt) { WriteInt(rt, -3, 1); },
       "格納先IDが1000000未満です => -3 | LOC"},
      {"integer write to the retired range", [&](Runtime& rt) { WriteInt(rt, 1500000, 1); },
       "格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です、格納できません | LOC"},
      {"string write to the retired range", [&](Runtime& rt) { WriteString(rt, 1599999, "a"); },
       "格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません | LOC"},
      {"integer read of the retired range", [&](Runtime& rt) { results.push_back(ReadInt(rt, 1500001)); },
       "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません | LOC"},
      {"string read of the retired range", [&](Runtime& rt) { texts.push_back(ReadString(rt, 1500001)); },
       "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません | LOC"},
      {"integer read of a string variable", [&](Runtime& rt) { results.push_back(ReadInt(rt, 3000002)); },
       "「変数」呼び出し時の呼び出しIDが不適切です => ID 3000002 | LOC"},
      {"integer write to a string variable", [&](Runtime& rt) { WriteInt(rt, 3000002, 5); },
       "格納先 3000002 代入値 5  変数処理:エラー、代入できません | LOC"},
      {"integer write to a random number", [&](Runtime& rt) { WriteInt(rt, 8000001, -7); },
       "格納先 8000001 代入値 -7  変数処理:エラー、代入できません | LOC"},
      {"integer write to a system string", [&](Runtime& rt) { WriteInt(rt, 9900001, 1); },
       "格納先 9900001 代入値 1  変数処理:エラー、代入できません | LOC"},
      {"integer write to the user database", [&](Runtime& rt) { WriteInt(rt, 1000000000, 1); },
       "格納先 1000000000 代入値 1  変数処理:エラー、代入できません | LOC"},
      {"integer write to the system database", [&](Runtime& rt) { WriteInt(rt, 1300000105, 2); },
       "格納先 1300000105 代入値 2  変数処理:エラー、代入できません | LOC"},
      {"integer write to nothing", [&](Runtime& rt) { WriteInt(rt, 1200000005, 3); },
       "格納先 1200000005 代入値 3  変数処理:エラー、代入できません | LOC"},
      {"unrewritten running-event character", [&](Runtime& rt) { WriteInt(rt, 9190000, 3); },
       "格納先 9190000 代入値 3  変数処理:エラー、代入できません | LOC"},
      {"string write to a normal variable", [&](Runtime& rt) { WriteString(rt, 2000001, "ab"); },
       "格納先 2000001 代入値「ab」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC"},
      {"string write below 1000000", [&](Runtime& rt) { WriteString(rt, 12, "q"); },
       "格納先 12 代入値「q」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC"},
      {"string write to a system variable", [&](Runtime& rt) { WriteString(rt, 9000000, ""); },
       "格納先 9000000 代入値「」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC"},
      {"string write to a map-event self variable", [&](Runtime& rt) { WriteString(rt, 1000000, "z"); },
       "格納先 1000000 代入値「z」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました | LOC"},
  };
  VarFixture f;
  for (const Case& c : cases) {
    // Clearing before each case lets the check below prove that the failing access created no set
    // or string storage.
    ClearStore(f.rt.variables);
    c.op(f.rt);
    EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{c.notice}) << c.what;
    EXPECT_TRUE(f.rt.variables.sets.empty() && f.rt.variables.strings.empty()) << c.what;
  }
  // Only two integer reads run: the retired range falls back to 0 and an integer read of a string
  // variable falls back to −1.
  EXPECT_EQ(results, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(texts, std::vector<std::string>{"<<ERROR>>"});
}

TEST(VariableStore, StringWriteErrorKeepsTheGameTextBytes) {
  VarFixture f;
  // The text passed in is Shift-JIS while the recorded notice is searched in UTF-8, so the check
  // shows the bytes come through and that %d is printed literally.
  WriteString(f.rt, 2000001, Utf8ToSjis("あ%d"));
  ASSERT_EQ(f.reporter.notices.size(), 1u);
  EXPECT_NE(f.reporter.notices[0].first.find("「あ%d」"), std::string::npos);
}

TEST(VariableStore, NumbersWithoutMeaningAreSilent) {
  VarFixture f;
  // These IDs fall in ranges with no meaning, including 1600000 just past the retired range and
  // INT32_MAX; they read 0 and the error text with no notice.
  for (int32_t id : {1200000005, 4000000, 9190000, 9200000, 16000000, 1400000000, INT32_MAX, 1600000}) {
    EXPECT_EQ(ReadInt(f.rt, id), 0) << id;
    EXPECT_EQ(ReadString(f.rt, id), "<<ERROR>>") << id;
  }
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(VariableStore, WithoutReporterOrHooksNothingBreaks) {
  // A bare Runtime with a null reporter and null hooks: errors must be dropped quietly and
  // hook-backed reads must fall back.
  Runtime rt;
  rt.reporter = nullptr;
  rt.variableHooks = nullptr;
  // An integer write below 1000000 raises a notice elsewhere; here there is no reporter to receive
  // it.
  WriteInt(rt, 5, 1);
  WriteInt(rt, 1000003, 4);  // map 0 when no map is known
  EXPECT_EQ(ReadInt(rt, 1000003), 4);
  EXPECT_EQ(ReadInt(rt, 9180000), 0);
  // Sys(23), which reads the current map, gives 0 without hooks.
  EXPECT_EQ(ReadInt(rt, 9000023), 0);
  EXPECT_EQ(ReadString(rt, 9900010), "");
}

TEST(VariableStore, ClearEmptiesEverything) {
  VarFixture f;
  WriteInt(f.rt, 2000003, 1);
  WriteString(f.rt, 3000003, "a");
  WriteInt(f.rt, 1000013, 1);
  SetMapOverride(f.rt, 3);
  // ClearStore also resets the pending override to −1, besides emptying sets, strings and map self
  // variables.
  ClearStore(f.rt.variables);
  EXPECT_TRUE(f.rt.variables.sets.empty() && f.rt.variables.strings.empty() && f.rt.variables.mapSelf.empty());
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
}

}  // namespace
}  // namespace lantern
