// Movement commands of event scripts: a forced route for any character
// (201), and the own movement of map events while an event runs (230, 231).
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/character_lookup.h"
#include "map/move_route.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

StepResult MoveRouteCommand(Runtime& rt, Interpreter& in, const EventCommand& c) {
  // A command stored without a route has nothing to force.
  if (!c.route) return StepResult::Continue;
  if (Character* ch = ResolveCharacter(rt, in, Int(c, 1))) ForceRoute(rt, *ch, *c.route);
  return StepResult::Continue;
}

StepResult OwnMovementOn(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.interpreter.ownMovement = true;
  return StepResult::Continue;
}

StepResult OwnMovementOff(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.interpreter.ownMovement = false;
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {201, "MoveRoute", MoveRouteCommand},
    {230, "OwnMovementOn", OwnMovementOn},
    {231, "OwnMovementOff", OwnMovementOff},
};

}  // namespace

std::span<const CommandEntry> MoveCommands() { return kEntries; }

}  // namespace lantern
