/*
 * Checks how relative ids are rewritten against an EventContext of event number, common event
 * number and map, and how the interpreter forms of read and write apply them to the store and to
 * the hooks' characters.
 */
#include <gtest/gtest.h>

#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::VarFixture;

TEST(RelativeIds, RewriteTable) {
  // Event 7, common event 12, map 3; the rewrite table uses only the first two.
  const EventContext ctx{7, 12, 3};
  struct Case {
    int32_t id;
    AccessKind kind;
    int32_t expected;
  };
  // Only the last digit survives in the 1100000 and 9190000 ranges and the last two digits in the
  // 1600000 range, so 1199999 becomes slot 9 and 1699999 becomes slot 99. String forms of the
  // 1100000 and 9190000 ranges, and ids outside the ranges, pass through unchanged.
  const std::vector<Case> cases = {
      {1100005, AccessKind::ReadInt, 1000000 + 7 * 10 + 5},
      {1199999, AccessKind::WriteInt, 1000000 + 7 * 10 + 9},
      {1100005, AccessKind::ReadString, 1100005},
      {1100005, AccessKind::WriteString, 1100005},
      {1600007, AccessKind::ReadInt, 15000000 + 12 * 100 + 7},
      {1600007, AccessKind::ReadString, 15000000 + 12 * 100 + 7},
      {1699999, AccessKind::WriteString, 15000000 + 12 * 100 + 99},
      {1600042, AccessKind::WriteInt, 15000000 + 12 * 100 + 42},
      {9190002, AccessKind::ReadInt, 9100000 + 7 * 10 + 2},
      {9199993, AccessKind::WriteInt, 9100000 + 7 * 10 + 3},
      {9190002, AccessKind::ReadString, 9190002},
      {1000005, AccessKind::ReadInt, 1000005},
      {2000005, AccessKind::WriteInt, 2000005},
      {1099999, AccessKind::ReadInt, 1099999},
      {1200000, AccessKind::ReadInt, 1200000},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteRelative(c.id, ctx, c.kind), c.expected) << c.id;
}

TEST(RelativeIds, InterpreterFormsUseTheEventAndItsMap) {
  VarFixture f;
  f.hooks.currentMap = 1;
  const EventContext ctx{4, 2, 9};  // event 4 started on map 9
  WriteIntAs(f.rt, ctx, 1100003, 33);
  // Writing for map 9 grew the per-map store to 10 maps, although the current map is 1.
  EXPECT_EQ(f.rt.variables.mapSelf.size(), 10u);
  EXPECT_EQ(f.rt.variables.mapSelf[9][4][3], 33);
  EXPECT_EQ(ReadIntAs(f.rt, ctx, 1100003), 33);
  EXPECT_EQ(ReadInt(f.rt, 1000000 + 4 * 10 + 3), 0);  // map 1 without the interpreter
  // The map override is back to -1 once the call returns.
  EXPECT_EQ(f.rt.variables.mapOverride, -1);

  WriteStringAs(f.rt, ctx, 1600006, "cs");
  EXPECT_EQ(ReadStringAs(f.rt, ctx, 1600006), "cs");
  EXPECT_EQ(ReadString(f.rt, 15000000 + 2 * 100 + 6), "cs");
  WriteIntAs(f.rt, ctx, 1600011, 8);
  EXPECT_EQ(ReadInt(f.rt, 15000000 + 2 * 100 + 11), 8);

  f.hooks.eventPlaces[4] = 0;
  f.hooks.characters[0] = {6, 8, 0};
  // eventPlaces sends event 4 to character 0, so the 9190000 forms read and write that character;
  // slot 2 is its preciseX.
  EXPECT_EQ(ReadIntAs(f.rt, ctx, 9190001), 4);
  WriteIntAs(f.rt, ctx, 9190002, 11);
  EXPECT_EQ(f.hooks.characters[0].preciseX, 11);
}

TEST(RelativeIds, LiteralsReturnBeforeTheOverrideIsSet) {
  VarFixture f;
  const EventContext ctx{0, 0, 5};
  EXPECT_EQ(ReadIntAs(f.rt, ctx, 42), 42);
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
  WriteIntAs(f.rt, ctx, 42, 1);  // writes still report
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"格納先IDが1000000未満です => 42 | LOC"});
}

}  // namespace
}  // namespace lantern
