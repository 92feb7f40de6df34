// The runtime costs that fuzz targets running scripts lower without changing
// which paths the commands take.
#pragma once

#include "runtime/runtime.h"

namespace lantern::fuzzing {

// A runaway turn is a pause, not a fault: a guard of 500 commands keeps an
// input that loops about as fast as one that does not. Long strings cost one
// pass per 256 bytes, so a turn copies at most about 128 KiB of them (3 GiB
// with the game's settings). They then stay below the allocator's large
// blocks, whose mapping, page faults and unmapping on every copy were half of
// the interpreter target's time. The cut at the 16 MiB cap is out of reach;
// tests hold it.
inline void LowerTurnCosts(Runtime& rt) {
  rt.commandsPerTurn = 500;
  rt.stringBytesPerPass = 256;
}

}  // namespace lantern::fuzzing
