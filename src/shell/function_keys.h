// The function keys every run answers: F4 window size, F5 frame-skip level,
// F8 title-bar information, F12 return to the title (and F9, the variable
// dump of test play, which is only reported here).
#pragma once

#include <optional>

namespace lantern {

class Reporter;
struct InputState;
struct Runtime;

// Kept for the whole run, across game cycles.
struct FunctionKeyMemory {
  int windowSize = 0;  // 0 normal, 1 alternate size
  int f5Level = 0;     // level last chosen with F5, counted from 0 at program start
};

struct FunctionKeyContext {
  int tileSize = 32;
  bool softMode = false;
  bool testPlay = false;
};

struct WindowSizeChange {
  int drawScale = 1;
  double sizeFactor = 1.0;  // scale of the 640x480 client area
};

// What this frame's keys ask of the rest of the runtime.
struct FunctionKeyEffects {
  std::optional<WindowSizeChange> windowSize;  // F4
  std::optional<int> frameSkipLevel;           // F5, and F8 re-applying the F5 level
  bool toggleTitleMode = false;                // F8: title-bar mode = 1 - mode
  bool showVariableDump = false;               // F9 in test play
  bool returnToTitle = false;                  // F12: run state 0
};

// Acts on the keys newly pressed this frame. The F4 refusal in a 16-pixel
// game in software mode is shown here as an error notice.
FunctionKeyEffects HandleFunctionKeys(FunctionKeyMemory& memory, const InputState& input,
                                      const FunctionKeyContext& context, Reporter* reporter);

// The same on the runtime, applying what belongs to records it has: the
// frame-skip level (engine values), the draw scale and window size factor,
// and the run state (F12 sets 0). The caller applies `toggleTitleMode` and
// `showVariableDump`.
FunctionKeyEffects HandleFunctionKeys(Runtime& rt);

}  // namespace lantern
