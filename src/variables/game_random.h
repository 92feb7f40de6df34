// The game's random number generator: one 32-bit state for the run, seeded
// from the millisecond clock on its first use.
#pragma once

#include <cstdint>

namespace lantern {

class GameRandom {
 public:
  enum Mode { kAdvance = 0, kRead = 1, kSet = 2 };

  // Returns the state after the operation. `clockMillis` seeds the state on
  // the first call of any mode.
  uint32_t operator()(int mode, uint32_t value, uint32_t clockMillis) {
    if (!seeded_) {
      state_ = clockMillis;
      seeded_ = true;
    }
    switch (mode) {
      case kAdvance: state_ = (state_ * 1103515245u + 94123u) >> 4; break;
      case kSet: state_ = value; break;
      default: break;
    }
    return state_;
  }
  bool Seeded() const { return seeded_; }

 private:
  uint32_t state_ = 0;
  bool seeded_ = false;
};

}  // namespace lantern
