// Screen and game-state commands: tint and flash, screen transitions, the
// map display, tile attributes, shake and scroll, return to the title and the
// end of the game.
#include <algorithm>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "map/map_state.h"
#include "presentation/transitions/transition.h"
#include "runtime/runtime.h"
#include "presentation/screen_effects.h"

namespace lantern {
namespace {

// Components are stored 0–200 with 100 neutral; they become −255…255.
int Component(int32_t packed, int shift) { return (((packed >> shift) & 0xFF) - 100) * 255 / 100; }

StepResult TintOrFlash(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t packed = Int(c, 1);
  const Rgb colour{Component(packed, 0), Component(packed, 8), Component(packed, 16)};
  // The effect counts in 16 bits: a longer one would wrap to a duration of
  // 0 or below and divide by zero.
  const int frames = std::clamp(Int(c, 2), 0, 32766) + 1;
  if (packed & (1 << 24)) {
    StartFlash(rt.screenEffects, colour, frames);
  } else {
    StartTint(rt.screenEffects, colour, frames);
  }
  return StepResult::Continue;
}

StepResult TransitionSettings(Runtime& rt, Interpreter&, const EventCommand& c) {
  TransitionSetting& setting = rt.interpreter.transition;
  setting.ruleNumber = Int(c, 1);
  setting.duration = Int(c, 2) & 0xFFFF;
  setting.wait = (Int(c, 2) >> 16) & 1;
  SetTransition(rt, setting.ruleNumber, setting.duration, setting.wait);
  return StepResult::Continue;
}

StepResult PrepareTransition161(Runtime& rt, Interpreter&, const EventCommand&) {
  return PrepareTransition(rt) ? StepResult::Continue : StepResult::Yield;
}

StepResult RunTransition(Runtime& rt, Interpreter&, const EventCommand&) {
  return StartTransition(rt) ? StepResult::Continue : StepResult::Yield;
}

// The screen as drawn so far stands in for the map while the display is off.
StepResult MapDisplayOff(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.system.mapDisplayOn = false;
  Renderer& r = rt.renderer;
  r.DeleteGraphic(rt.system.surfaces[1]);
  const int target = r.DrawTarget();
  r.SetDrawTarget(Renderer::kScreenTarget);
  const int side = rt.tileSize * rt.drawScale;
  rt.system.surfaces[1] = r.CaptureScreen(0, 0, 20 * side, 15 * side);
  r.SetDrawTarget(target);
  return StepResult::Continue;
}

StepResult MapDisplayOn(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.system.mapDisplayOn = true;
  return StepResult::Continue;
}

StepResult TileAttribute(Runtime& rt, Interpreter& in, const EventCommand& c) {
  auto& table = rt.map.attributes;
  if (Int(c, 1) == -1000000) {
    table = rt.map.tileset.attributes;
    return StepResult::Continue;
  }
  const int32_t t = ReadInteger(rt, in, Int(c, 1));
  if (t >= 0 && static_cast<size_t>(t) < table.size()) table[static_cast<size_t>(t)] = Int(c, 2) & 0xFF;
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

// Axis 0 and 1 start a shake on that axis; 2 stops both.
StepResult ScreenShake(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t packed = Int(c, 1);
  const int32_t axis = (packed >> 8) & 0xF;
  if (axis == 2) {
    StopShake(rt.map);
  } else {
    StartShake(rt.map, packed & 0xF, (packed >> 4) & 0xF, axis, ReadInteger(rt, in, Int(c, 2)));
  }
  return StepResult::Continue;
}

// Modes: 0 scroll by a distance, 1 scroll back to the player, 2 and 3 set
// and clear the camera lock.
StepResult MapScroll(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t packed = Int(c, 1);
  const int32_t speed = (packed >> 4) & 0xF;
  switch (packed & 0xF) {
    case 0: {
      const int64_t unit = (packed & 0x200) ? 4 : int64_t{4} * rt.tileSize;  // fine units per pixel or tile
      StartScroll(rt, unit * ReadInteger(rt, in, Int(c, 2)), unit * ReadInteger(rt, in, Int(c, 3)), speed);
      rt.interpreter.scrollWait = (packed & 0x100) != 0;
      break;
    }
    case 1:
      ScrollBackToPlayer(rt, speed);
      rt.interpreter.scrollWait = (packed & 0x100) != 0;
      break;
    case 2: SetCameraLocked(rt, true); break;
    case 3: SetCameraLocked(rt, false); break;
    default: break;
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {151, "TintOrFlash", TintOrFlash},
    {160, "TransitionSettings", TransitionSettings},
    {161, "PrepareTransition", PrepareTransition161},
    {162, "RunTransition", RunTransition},
    {174, "ReturnToTitle", ReturnToTitle},
    {175, "EndGame", EndGame},
    {177, "MapDisplayOff", MapDisplayOff},
    {178, "MapDisplayOn", MapDisplayOn},
    {240, "TileAttribute", TileAttribute},
    {280, "ScreenShake", ScreenShake},
    {281, "MapScroll", MapScroll},
};

}  // namespace

std::span<const CommandEntry> ScreenCommands() { return kEntries; }

}  // namespace lantern
