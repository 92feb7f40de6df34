// Arithmetic of the variable-operation and database-operation commands:
// the calculation and assignment operators in integer and real mode, the
// wide clamp, and the plain operators of database cells. Pure functions, so
// the handlers stay short and every operator can be checked on its own.
#pragma once

#include <cstdint>
#include <optional>

namespace lantern {

inline constexpr int32_t kWideLimit = 2000000000;
inline constexpr int32_t kNarrowLimit = 999999;

/// The variable a number names: below 1000000 normal variable n
/// (2000000 + n), otherwise the number itself.
inline int32_t NamedVariable(int32_t n) { return n < 1000000 ? 2000000 + n : n; }

/// Clamps into -2000000000 … 2000000000.
int32_t WideClamp(int64_t value);

/// A real number truncated toward zero to 64 bits (saturating; NaN gives 0),
/// of which the low 32 bits are kept.
int32_t TruncateReal(double value);

/// The random operator: (state mod (|a - b| + 1)) + min(a, b), state unsigned.
int32_t RandomBetween(int32_t a, int32_t b, uint32_t state);

/// Calculation operators 0–15 in integer mode, except 6 (random), which the
/// caller computes with RandomBetween. Unsettled operators 7–15 give 0.
int32_t CalculateInteger(int op, int32_t a, int32_t b);

/// Calculation operators 0–15 in real mode (6–15 give 0).
double CalculateReal(int op, int32_t a, int32_t b);

/// Assignment operators 0–15 combining the current value `c` with `v`;
/// nothing for 9–15, which store nothing.
std::optional<int32_t> AssignInteger(int op, int32_t c, int32_t v);
std::optional<int32_t> AssignReal(int op, int32_t c, double v);

/// The operators 0–7 of database cells (assign, add, subtract, multiply,
/// divide, remainder, lower bound, upper bound): 32-bit wrap-around, no
/// clamp, a zero divisor counts as 1. Nothing for other operators.
std::optional<int32_t> OperateCell(int op, int32_t c, int32_t v);

}  // namespace lantern
