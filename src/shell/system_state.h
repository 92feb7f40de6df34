// The system state record: replaced by a fresh one at every game cycle.
#pragma once

#include <cstdint>

#include "presentation/transitions/transition.h"

namespace lantern {

struct SystemState {
  int osPlatform = 2;        // 2: the NT family (this runtime never reports an older one)
  int titleBarMode = 0;      // 1: frame statistics in the title bar (test play)
  bool testPlayCopy = false;
  bool mapDisplayOn = true;  // off: the second off-screen surface stands in for the map
  bool screenFrozen = false; // a transition is prepared: frames are not drawn
  int surfaces[2] = {-1, -1};  // off-screen surfaces the size of the screen
  ScreenTransition transition;
};

}  // namespace lantern
