// Screen and game-state commands: tint and flash, return to the title and
// the end of the game.
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "runtime/runtime.h"
#include "shell/screen_effects.h"

namespace lantern {
namespace {

// Components are stored 0–200 with 100 neutral; they become −255…255.
int Component(int32_t packed, int shift) { return (((packed >> shift) & 0xFF) - 100) * 255 / 100; }

StepResult TintOrFlash(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t packed = Int(c, 1);
  const Rgb colour{Component(packed, 0), Component(packed, 8), Component(packed, 16)};
  const int frames = Int(c, 2) + 1;
  if (packed & (1 << 24)) {
    StartFlash(rt.screenEffects, colour, frames);
  } else {
    StartTint(rt.screenEffects, colour, frames);
  }
  return StepResult::Continue;
}

StepResult ReturnToTitle(Runtime& rt, Interpreter& in, const EventCommand&) {
  rt.frame.runState = 0;
  EndEvent(rt, in);
  return StepResult::Continue;
}

StepResult EndGame(Runtime& rt, Interpreter& in, const EventCommand&) {
  rt.frame.runState = -1;
  EndEvent(rt, in);
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {151, "TintOrFlash", TintOrFlash},
    {174, "ReturnToTitle", ReturnToTitle},
    {175, "EndGame", EndGame},
};

}  // namespace

std::span<const CommandEntry> ScreenCommands() { return kEntries; }

}  // namespace lantern
