// The integer comparisons that branches and event page conditions share.
#pragma once

#include <cstdint>

namespace lantern {

// Operator `op`: 0 l > r, 1 l ≥ r, 2 l = r, 3 l ≤ r, 4 l < r, 5 l ≠ r,
// 6 every bit of r set in l; any other operator never holds.
inline bool CompareIntegers(int32_t op, int32_t l, int32_t r) {
  switch (op) {
    case 0: return l > r;
    case 1: return l >= r;
    case 2: return l == r;
    case 3: return l <= r;
    case 4: return l < r;
    case 5: return l != r;
    case 6: return (l & r) == r;
    default: return false;
  }
}

}  // namespace lantern
