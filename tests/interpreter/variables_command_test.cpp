#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "interpreter/var_calc.h"

namespace lantern {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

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

TEST(VariableArithmetic, IntegerAssignment) {
  struct Row { int op; int32_t c, v; std::optional<int32_t> out; } rows[] = {
      {0, 4, 10, 10},
      {1, 1999999999, 10, 2000000000},
      {2, -1999999999, 10, -2000000000},
      {3, 50000, 50000, 2000000000},
      {4, 10, 0, 10},  // divisor 0 counts as 1: C unchanged
      {4, -9, 2, -4},
      {4, kMin, -1, kMax},
      {5, -9, 4, -1},
      {5, 9, 0, 0},
      {6, 3, 8, 8},  // lower bound
      {6, 9, 8, 9},
      {7, 3, 8, 3},  // upper bound
      {8, 3, -8, 8},
      {8, 3, kMin, kMax},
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

TEST(VariableArithmetic, CellOperatorsWrapWithoutClamp) {
  struct Row { int op; int32_t c, v; std::optional<int32_t> out; } rows[] = {
      {0, 1, 9, 9},          {1, kMax, 1, kMin},      {2, 5, 7, -2},   {3, 65536, 65536, 0},
      {4, 9, 0, 9},          {4, kMin, -1, kMin},     {5, 9, 0, 0},    {5, -9, 4, -1},
      {6, 3, 8, 8},          {7, 3, 8, 3},            {8, 3, 8, std::nullopt},
  };
  for (auto r : rows) EXPECT_EQ(OperateCell(r.op, r.c, r.v), r.out) << r.op << " " << r.c << " " << r.v;
}

}  // namespace
}  // namespace lantern
