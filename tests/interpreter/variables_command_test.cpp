/*
 * Tests the variable command (command 121) and the arithmetic helpers in var_calc. These include
 * integer and real calculation of A with B, assignment of the result into C, random ranges and the
 * unclamped operators for database cells. Table rows give an operator number, the inputs and the
 * expected value, or nullopt when nothing is stored. Script tests then build 121 commands with Op
 * and its flag helpers and run them through CommandGame. They check variables, spare sets, string
 * slots, changeable database cells and notices.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "variables/var_calc.h"
#include "command_test_support.h"

namespace lantern {
namespace {

// kMin and kMax mark where the 32-bit edge cases sit, apart from the ±2000000000 clamp.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Operators 0 to 5 add, subtract, multiply, divide, take the remainder and AND. Most results clamp
// to ±2000000000, so 100000 × 100000 gives 2000000000. Division truncates toward zero, and the
// remainder takes A's sign. kMin / -1 alone gives kMax, not the wide clamp.
TEST(VariableArithmetic, IntegerCalculation) {
  struct Row { int op; int32_t a, b, v; } rows[] = {
      {0, 7, 3, 10},
      {0, 1500000000, 1500000000, 2000000000},  // wide clamp
      {1, -1500000000, 1500000000, -2000000000},
      {2, 100000, 100000, 2000000000},
      {2, -6, 7, -42},
      {3, 7, 2, 3},
      {3, -7, 2, -3},  // toward zero
      {3, 9, 0, 9},    // divisor 0 counts as 1
      {3, kMin, -1, kMax},  // unrepresentable quotient saturates instead of trapping
      {4, -7, 3, -1},  // sign of A
      {4, 7, 0, 0},
      {4, kMin, -1, 0},
      {5, 0b1100, 0b1010, 0b1000},
      {7, 5, 5, 0},
      {15, 5, 5, 0},
  };
  for (auto r : rows) EXPECT_EQ(CalculateInteger(r.op, r.a, r.b), r.v) << r.op << " " << r.a << " " << r.b;
}

// The bounds may come in either order. RandomBetween(2, 5, 7) spans 4 values, giving 2 + 7 % 4 =
// 5. The full int32 span of 2^32 maps state 0xFFFFFFFF to kMin + 0xFFFFFFFF = kMax.
TEST(VariableArithmetic, RandomBetweenCoversTheRangeInEitherOrder) {
  bool seen[6] = {};
  for (uint32_t state = 0; state < 64; ++state) {
    int32_t v = RandomBetween(5, 2, state);
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
  EXPECT_EQ(RandomBetween(2, 5, 7), 2 + 7 % 4);
  EXPECT_EQ(RandomBetween(kMin, kMax, 0xFFFFFFFFu), kMax);  // span of 2^32 without overflow
  EXPECT_EQ(RandomBetween(-3, -3, 12345), -3);
}

// Operators 0 to 8 set, add, subtract, multiply, divide, take the remainder, raise to at least V,
// lower to at most V, and store the absolute value, all clamped to ±2000000000. Unlike
// CalculateInteger, kMin / -1 here gives 2000000000, and |kMin| does too. Operators 9 and 15
// return nullopt, so nothing is stored.
TEST(VariableArithmetic, IntegerAssignment) {
  struct Row { int op; int32_t c, v; std::optional<int32_t> out; } rows[] = {
      {0, 4, 10, 10},
      {1, 1999999999, 10, 2000000000},
      {2, -1999999999, 10, -2000000000},
      {3, 50000, 50000, 2000000000},
      {4, 10, 0, 10},  // divisor 0 counts as 1: C unchanged
      {4, -9, 2, -4},
      {4, kMin, -1, 2000000000},  // the one quotient past the 32-bit range takes the wide clamp
      {4, kMin, 1, kMin},
      {5, -9, 4, -1},
      {5, 9, 0, 0},
      {6, 3, 8, 8},  // lower bound
      {6, 9, 8, 9},
      {7, 3, 8, 3},  // upper bound
      {8, 3, -8, 8},
      {8, 3, kMin, 2000000000},
      {9, 3, 8, std::nullopt},
      {15, 3, 8, std::nullopt},
  };
  for (auto r : rows) EXPECT_EQ(AssignInteger(r.op, r.c, r.v), r.out) << r.op << " " << r.c << " " << r.v;
}

TEST(VariableArithmetic, RealCalculationAndAssignment) {
  EXPECT_DOUBLE_EQ(CalculateReal(3, 7, 2), 3.5);
  EXPECT_DOUBLE_EQ(CalculateReal(3, 7, 0), 7.0);
  EXPECT_DOUBLE_EQ(CalculateReal(4, 7, 2), 1.0);
  EXPECT_DOUBLE_EQ(CalculateReal(4, -7, 2), -1.0);
  EXPECT_DOUBLE_EQ(CalculateReal(2, 100000, -100000), -2000000000.0);
  EXPECT_DOUBLE_EQ(CalculateReal(2, 3, 4), 12.0);
  EXPECT_DOUBLE_EQ(CalculateReal(5, 12, 10), 8.0);
  EXPECT_DOUBLE_EQ(CalculateReal(6, 5, 2), 0.0);
  EXPECT_DOUBLE_EQ(CalculateReal(0, kMax, kMax), 2.0 * kMax);  // no clamp in real mode

  struct Row { int op; int32_t c; double v; std::optional<int32_t> out; } rows[] = {
      {0, 0, -3.9, -3},
      {0, 0, 4294967296.0 + 5, 5},  // truncation keeps the low 32 bits
      {1, 10, 2.5, 12},
      {1, 2000000000, 4294967294.0, 2000000000},  // clamps, never wraps
      {2, 10, 3.5, 6},  // 10 − 3.5 = 6.5 → 6
      {3, 10, 0.5, 5},
      {3, 100000, 30000.5, 2000000000},  // coarse product reaches the limit
      {3, -100000, 30000.0, -2000000000},
      {4, 10, 4.0, 2},
      {4, 10, 0.0, 10},
      {4, 7, 0.5, 14},
      {5, 10, 3.9, 1},  // remainder by the truncated divisor
      {5, 10, 0.4, 0},  // truncated divisor 0 counts as 1
      {6, 3, 7.5, 7},
      {6, 8, 7.5, 8},
      {7, 3, 7.5, 3},
      {7, 8, 7.5, 7},
      {8, 0, -2.5, 2},
      {9, 1, 2.0, std::nullopt},
  };
  for (auto r : rows) EXPECT_EQ(AssignReal(r.op, r.c, r.v), r.out) << r.op << " " << r.c << " " << r.v;
}

// Cell operators wrap in 32 bits instead of clamping: kMax + 1 is kMin and 65536 × 65536 is 0.
// Division by 0 still counts as 1, and operator 8 is not supported, giving nullopt.
TEST(VariableArithmetic, CellOperatorsWrapWithoutClamp) {
  struct Row { int op; int32_t c, v; std::optional<int32_t> out; } rows[] = {
      {0, 1, 9, 9},          {1, kMax, 1, kMin},      {2, 5, 7, -2},   {3, 65536, 65536, 0},
      {4, 9, 0, 9},          {4, kMin, -1, kMin},     {5, 9, 0, 0},    {5, -9, 4, -1},
      {6, 3, 8, 8},          {7, 3, 8, 3},            {8, 3, 8, std::nullopt},
  };
  for (auto r : rows) EXPECT_EQ(OperateCell(r.op, r.c, r.v), r.out) << r.op << " " << r.c << " " << r.v;
}

// ---- the command, run as scripts --------------------------------------------

using namespace testing;

// In the flag word, 0x4 and 0x8 make A and B literal, 0x10, 0x20 and 0x40 make the target, A and B
// indirect, and kRangeFlag turns the target into a run of variables.
constexpr int32_t kLitA = 0x4, kLitB = 0x8, kIndTarget = 0x10, kIndA = 0x20, kIndB = 0x40;
constexpr int32_t kRangeFlag = 0x10000;
// The assignment operator sits in bits 8 and up, the calculation operator in bits 12 and up.
constexpr int32_t Assign(int op) { return op << 8; }
constexpr int32_t Calc(int op) { return op << 12; }

// The arguments are target, A, B, flags, then any extras: a range count, or type, entry and field
// for a database cell.
EventCommand Op(int32_t target, int32_t a, int32_t b, int32_t flags, std::vector<int32_t> more = {}) {
  std::vector<int32_t> args = {target, a, b, flags};
  args.insert(args.end(), more.begin(), more.end());
  return Cmd(121, args);
}

// V(6) adds 10 twice for 20. V(7) clamps 3000000000, and V(8)'s extra 0x1 gives 999999 instead. In
// V(11), 0x2 gives real mode: 7 / 2 = 3.5, so 10 − 3.5 stores 6. V(12) is 9 % 4 = 1, and V(13) is
// −9 / 0 read as −9 / 1. Every command asks for a page refresh.
TEST(VariableCommand, CalculatesAndAssigns) {
  CommandGame game;
  // 7 and 3 are below 1000000, so they read as themselves without literal flags.
  game.Run({Op(V(5), 7, 3, 0), Op(V(6), 7, 3, Assign(1)), Op(V(6), 7, 3, Assign(1)),
            Op(V(7), 1500000000, 1500000000, kLitA | kLitB),
            Op(V(8), 1500000000, 1500000000, kLitA | kLitB | 0x1),
            Op(V(9), 1500000000, 1500000000, 0),  // numbers without meaning read 0
            Let(V(10), 42), Op(V(10), 0, 0, kLitA | kLitB | Assign(4)),  // divide by 0 counts as 1
            Let(V(11), 10), Op(V(11), 7, 2, kLitA | kLitB | 0x2 | Calc(3) | Assign(2)),  // 10 - 3.5
            Op(V(12), 9, 4, Calc(4) | Assign(0)), Op(V(13), -9, 0, kLitA | Calc(3))});
  EXPECT_EQ(game.Var(5), 10);
  EXPECT_EQ(game.Var(6), 20);
  EXPECT_EQ(game.Var(7), 2000000000);
  EXPECT_EQ(game.Var(8), 999999);
  EXPECT_EQ(game.Var(9), 0);
  EXPECT_EQ(game.Var(10), 42);
  EXPECT_EQ(game.Var(11), 6);
  EXPECT_EQ(game.Var(12), 1);
  EXPECT_EQ(game.Var(13), -9);
  EXPECT_TRUE(game.TakeNotices().empty());
  EXPECT_TRUE(game.rt.frame.pageRefreshRequested);
}

// An extra of 2 sets V(10) through V(12), and a negative extra sets the target alone. With
// kIndTarget, V(0) = 25 sends 9 to V(25). V(3) adds A = V(30) = 70 and B = variable 2000031, which
// reads V(31) = 5, for 75. The last command adds 5 to V(600), the variable V(4) names.
TEST(VariableCommand, RangeAndIndirectForms) {
  CommandGame game;
  game.Run({Op(V(10), 4, 0, kRangeFlag, {2}),
            Op(V(20), 1, 0, kRangeFlag, {-5}),  // a negative count is 0
            Let(V(0), 25), Op(V(0), 9, 0, kIndTarget),
            Let(V(1), 30), Let(V(30), 70), Let(V(2), 2000031), Let(V(31), 5),
            Op(V(3), V(1), V(2), kIndA | kIndB),  // A = V[V1] (30: normal variable 30), B = V[2000031]
            Let(V(4), 600), Op(V(4), 5, 0, kIndTarget | Assign(1))});
  EXPECT_EQ(game.Var(9), 0);
  EXPECT_EQ(game.Var(10), 4);
  EXPECT_EQ(game.Var(11), 4);
  EXPECT_EQ(game.Var(12), 4);
  EXPECT_EQ(game.Var(13), 0);
  EXPECT_EQ(game.Var(20), 1);
  EXPECT_EQ(game.Var(21), 0);
  EXPECT_EQ(game.Var(25), 9);
  EXPECT_EQ(game.Var(0), 25);
  EXPECT_EQ(game.Var(3), 75);
  EXPECT_EQ(game.Var(600), 5);  // indirect add reads the named variable's value
}

// The run covers V(0) to V(99999), 100000 targets. It stops before spare-set number 2100000 and
// adds one notice with the script location.
TEST(VariableCommand, OverlongRangesStopAfterOneVariableSet) {
  CommandGame game;
  game.Run({Op(V(0), 1, 0, kRangeFlag, {2000000000})});
  EXPECT_EQ(game.Var(99999), 1);
  EXPECT_EQ(ReadInt(game.rt, 2100000), 0);
  EXPECT_EQ(game.TakeNotices(), std::vector<std::string>{
                                    "変数操作：範囲指定の対象が 100000 個を超えたため打ち切りました | " +
                                    game.Location()});
}

// Calculation 6 picks a random value between A and B; 200 draws are enough to hit every value from
// 2 to 5.
TEST(VariableCommand, RandomOperatorStaysInItsRange) {
  CommandGame game;
  CommandList list;
  for (int i = 0; i < 200; ++i) list.push_back(Op(V(i), 5, 2, Calc(6)));
  game.Run(list);
  bool seen[6] = {};
  for (int i = 0; i < 200; ++i) {
    int32_t v = game.Var(i);
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
}

// With target 1100000000, the three extras name type, entry and field. The first command reads
// them through V(0), V(1) and V(2) as 0, 1 and 2, and adds 6 to give 10. The second writes entry
// 4, so the type grows to 5 entries.
TEST(VariableCommand, ChangeableDatabaseCellForm) {
  CommandGame game;
  Database& db = game.rt.databases.changeable;
  db.types.clear();
  db.definitions.clear();
  AddType(db, {1000, 2000, 1001}, {3, 0, 4}, 2, game.rt.databases.errors);
  // Type, entry and field come from variables: V0 = 0, V1 = 1, V2 = 2.
  game.Run({Let(V(1), 1), Let(V(2), 2),
            Op(1100000000, 6, 0, Assign(1), {V(0), V(1), V(2)}),
            Op(1100000000, 9, 0, 0, {0, 4, 0})});  // entry 4 grows the type
  EXPECT_EQ(GetNumber(db, 0, 1, 2, game.rt.databases.errors), 10);
  EXPECT_EQ(EntryCount(db, 0), 5);
  EXPECT_EQ(GetNumber(db, 0, 4, 0, game.rt.databases.errors), 9);
  EXPECT_TRUE(game.TakeNotices().empty());
}

// Assign(1) appends A and then B to the target, while any calculation but 0 takes A alone, so S(3)
// is "abc". An A of 0 starts from empty text. A literal or numeric A leaves the string as it was
// and adds one refusal notice each. Indirect target 3000007 reaches S(7), and "\\v[8]" expands
// when read, giving "v=12".
TEST(VariableCommand, StringTargets) {
  CommandGame game;
  WriteString(game.rt, S(9), "v=\\v[8]");  // stored unexpanded
  game.Run({SetText(S(0), "x"), SetText(S(1), "abc"), SetText(S(2), "de"),
            Op(S(0), S(1), S(2), Assign(1)),      // x + abc + de
            Op(S(3), S(1), S(2), Calc(1)),        // B only joins for calculation 0
            Op(S(4), 0, S(2), 0),                 // A of 0: source starts empty
            SetText(S(5), "keep"), Op(S(5), S(1), 0, kLitA),  // literal A: refused
            SetText(S(6), "keep"), Op(S(6), V(1), 0, 0),      // numeric A: refused
            Let(V(9), 3000007), Op(V(9), S(1), 0, kIndTarget),  // indirect to string variable 7
            Let(V(8), 12), Op(S(10), S(9), 0, 0)});
  EXPECT_EQ(game.Text(0), "xabcde");
  EXPECT_EQ(game.Text(3), "abc");
  EXPECT_EQ(game.Text(4), "de");
  EXPECT_EQ(game.Text(5), "keep");
  EXPECT_EQ(game.Text(6), "keep");
  EXPECT_EQ(game.Text(7), "abc");
  EXPECT_EQ(game.Var(9), 3000007);
  EXPECT_EQ(game.Text(10), "v=12");
  const std::string refused = "エラー：[変数操作] 格納先の内容が文字列なのに | 　　数値を格納しようとしました";
  EXPECT_EQ(game.TakeNotices(), (std::vector<std::string>{refused, refused}));
}

TEST(VariableCommand, RangeStopsAtTheFirstStringTarget) {
  CommandGame game;
  // V(99999) is the last normal variable, so the next target is 2100000 in spare set 1. String
  // variable S(1) is never reached because the count of 3 ends the run first.
  game.Run({SetText(S(1), "t"), Op(V(99999), 5, 0, kRangeFlag, {3})});
  EXPECT_EQ(game.Var(99999), 5);
  // 2099999 + 1 is spare set 1, index 0; the run goes on there.
  EXPECT_EQ(ReadInt(game.rt, 2100000), 5);
  // Numeric variable 2999999 is set to 0. String variable 3000000 is then emptied instead of given
  // a number, and the run stops without a notice, leaving S(1) as "t".
  game.Run({Let(2999999, 7), SetText(S(0), "zzz"), Op(2999999, 0, 0, kRangeFlag, {5})});
  // 2999999 is a number; 3000000 is string variable 0: it is emptied and the run ends there.
  EXPECT_EQ(ReadInt(game.rt, 2999999), 0);
  EXPECT_EQ(game.Text(0), "");
  EXPECT_EQ(game.Text(1), "t");
  EXPECT_TRUE(game.TakeNotices().empty());
}

}  // namespace
}  // namespace lantern
