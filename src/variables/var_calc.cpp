/*
 * Implements the arithmetic of the variable and database commands as pure functions. Integer
 * operands are widened to 64 bits so that sums and products are exact, and each result is then
 * brought back by one of three policies: the wide clamp to ±2000000000, saturation to the int32
 * range, or 32-bit wrap-around. Zero divisors become 1 in every operator, and real values reach 32
 * bits through TruncateReal.
 */
#include "variables/var_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lantern {
namespace {

// Results that cannot be represented (INT32_MIN / -1) saturate instead of
// trapping; everything representable passes unchanged.
int32_t Saturate(int64_t value) {
  // Only the integer division operator uses this: -2147483648 / -1 = 2147483648 saturates to
  // 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t NonZero(int64_t divisor) { return divisor == 0 ? 1 : divisor; }

int64_t TruncateReal64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;  // inside int64, so the conversion is defined
  if (value >= kLimit) return static_cast<int64_t>(kLimit);
  if (value <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(value);
}

}  // namespace

int32_t WideClamp(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -kWideLimit, kWideLimit)); }

// Only the low 32 bits are kept, so 5e9 truncates to 5000000000 and becomes 705032704.
int32_t TruncateReal(double value) { return static_cast<int32_t>(static_cast<uint32_t>(TruncateReal64(value))); }

int32_t RandomBetween(int32_t a, int32_t b, uint32_t state) {
  int64_t low = std::min(a, b);
  // The span is computed in 64 bits, because a = INT32_MIN and b = INT32_MAX give 4294967296. For
  // example, a = 3, b = 7 and state 12 give span 5, 12 % 5 = 2, and a result of 5.
  int64_t span = std::abs(int64_t{a} - b) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(state % static_cast<uint64_t>(span)));
}

int32_t CalculateInteger(int op, int32_t a, int32_t b) {
  int64_t x = a, y = b;
  switch (op) {
    case 0: return WideClamp(x + y);
    case 1: return WideClamp(x - y);
    case 2: return WideClamp(x * y);
    case 3: return Saturate(x / NonZero(y));
    // The remainder takes the dividend's sign: -7 % 3 gives -1.
    case 4: return static_cast<int32_t>(x % NonZero(y));
    case 5: return a & b;
    default: return 0;
  }
}

double CalculateReal(int op, int32_t a, int32_t b) {
  double x = a, y = b;
  switch (op) {
    case 0: return x + y;
    case 1: return x - y;
    case 2: {
      double product = x * y;
      // For example, 50000 × 50000 = 2.5e9 is capped at 2000000000.
      if (std::fabs(product) >= kWideLimit) return product < 0 ? -double{kWideLimit} : double{kWideLimit};
      return product;
    }
    case 3: return x / (b == 0 ? 1.0 : y);
    case 4: return std::fmod(x, b == 0 ? 1.0 : y);
    // The integer AND of the operands is returned as a double.
    case 5: return a & b;
    default: return 0;
  }
}

namespace {

// A quotient or absolute value that leaves the 32-bit range (only from
// -2147483648) takes the wide clamp; every other result stays exact.
int32_t WideIfOverflow(int64_t value) {
  // Only positive overflow is possible here: INT32_MIN / -1 and |INT32_MIN| both give 2147483648,
  // which becomes 2000000000.
  return value > std::numeric_limits<int32_t>::max() ? WideClamp(value) : static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> AssignInteger(int op, int32_t c, int32_t v) {
  int64_t x = c, y = v;
  switch (op) {
    case 0: return v;
    case 1: return WideClamp(x + y);
    case 2: return WideClamp(x - y);
    case 3: return WideClamp(x * y);
    case 4: return WideIfOverflow(x / NonZero(y));
    case 5: return static_cast<int32_t>(x % NonZero(y));
    case 6: return std::max(c, v);
    case 7: return std::min(c, v);
    case 8: return WideIfOverflow(y < 0 ? -y : y);
    default: return std::nullopt;
  }
}

std::optional<int32_t> AssignReal(int op, int32_t c, double v) {
  switch (op) {
    case 0: return TruncateReal(v);
    // The sum is truncated to 64 bits before the clamp, so a sum beyond the
    // 32-bit range clamps instead of wrapping.
    case 1: return WideClamp(TruncateReal64(c + v));
    case 2: return WideClamp(TruncateReal64(c - v));
    case 3: {
      // The coarse product with the truncated v settles large magnitudes first. For example, c = 3
      // and v = 1e9 give 3e9, which returns 2000000000 without the real product.
      int64_t coarse = int64_t{c} * TruncateReal(v);
      if (coarse >= kWideLimit) return kWideLimit;
      if (coarse <= -kWideLimit) return -kWideLimit;
      return WideClamp(TruncateReal64(c * v));
    }
    case 4: return TruncateReal(c / (v == 0 ? 1.0 : v));
    case 5: return static_cast<int32_t>(int64_t{c} % NonZero(TruncateReal(v)));
    // The comparison is done in real arithmetic before truncation, so c = 3 and v = 3.7 give
    // TruncateReal(3.7) = 3.
    case 6: return c >= v ? c : TruncateReal(v);
    case 7: return c <= v ? c : TruncateReal(v);
    case 8: return TruncateReal(std::fabs(v));
    default: return std::nullopt;
  }
}

std::optional<int32_t> OperateCell(int op, int32_t c, int32_t v) {
  // Keeps the low 32 bits: INT32_MAX + 1 wraps to INT32_MIN, and INT32_MIN / -1 also wraps to
  // INT32_MIN.
  auto wrap = [](int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x)); };
  int64_t x = c, y = v;
  switch (op) {
    case 0: return v;
    case 1: return wrap(x + y);
    case 2: return wrap(x - y);
    case 3: return wrap(x * y);
    case 4: return wrap(x / NonZero(y));
    case 5: return wrap(x % NonZero(y));
    case 6: return std::max(c, v);
    case 7: return std::min(c, v);
    default: return std::nullopt;
  }
}

}  // namespace lantern
