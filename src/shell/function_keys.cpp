/*
 * Turns the function keys newly pressed this frame into a FunctionKeyEffects record. The first
 * overload only decides, updating the remembered F4 size and F5 level as it goes. The runtime
 * overload builds the context from the runtime, calls the first one and applies what it can to the
 * runtime.
 */
#include "shell/function_keys.h"

#include "platform/reporter.h"
#include "platform/text.h"
#include "shell/frame_pacer.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "variables/frame_rate.h"

namespace lantern {

FunctionKeyEffects HandleFunctionKeys(FunctionKeyMemory& memory, const InputState& input,
                                      const FunctionKeyContext& context, Reporter* reporter) {
  FunctionKeyEffects fx;
  if (input.fnPressed[kKeyF4]) {
    // The size flips on every F4, even a refused one.
    memory.windowSize = 1 - memory.windowSize;
    bool small = context.tileSize == 16;
    if (memory.windowSize == 0) {
      // Back to normal size: tile 16 gives {2, 1.0}, tile 32 gives {1, 1.0}.
      fx.windowSize = WindowSizeChange{small ? 2 : 1, 1.0};
    } else if (!small) {
      fx.windowSize = WindowSizeChange{1, 2.0};
    } else if (context.softMode) {
      // The state still flips, so the next F4 goes back to normal.
      if (reporter)
        reporter->ErrorNotice(LANTERN_SJIS("F4 : ソフトウェアモードではウィンドウサイズ変更はできません"),
                              "");
    } else {
      // A 16-pixel game outside software mode halves the window at draw scale 1.
      fx.windowSize = WindowSizeChange{2, 0.5};
    }
  }
  if (input.fnPressed[kKeyF5]) {
    // Cycles through 0 to 5; from 5, (5+1)%6 gives 0.
    memory.f5Level = (memory.f5Level + 1) % 6;
    fx.frameSkipLevel = memory.f5Level;
  }
  if (input.fnPressed[kKeyF8]) {
    fx.toggleTitleMode = true;
    // F8 re-applies the level F5 last chose, so the two keys give the same value in the same
    // frame.
    fx.frameSkipLevel = memory.f5Level;
  }
  if (input.fnPressed[kKeyF9] && context.testPlay) fx.showVariableDump = true;
  if (input.fnPressed[kKeyF12]) fx.returnToTitle = true;
  return fx;
}

FunctionKeyEffects HandleFunctionKeys(Runtime& rt) {
  // Software mode counts only when the launch setting is exactly 1.
  FunctionKeyContext context{rt.tileSize, rt.launchSettings.softMode == 1, rt.testPlay};
  FunctionKeyEffects fx = HandleFunctionKeys(rt.functionKeys, rt.input, context, rt.reporter);
  if (fx.windowSize) {
    rt.drawScale = fx.windowSize->drawScale;
    if (rt.kit.window) rt.kit.window->SetSizeFactor(fx.windowSize->sizeFactor);
  }
  if (fx.frameSkipLevel) SetFrameSkipLevel(rt.engine, *fx.frameSkipLevel);
  // Run state 0 makes RunGame leave the frame loop and begin a new game cycle.
  if (fx.returnToTitle) rt.frame.runState = 0;
  return fx;
}

}  // namespace lantern
