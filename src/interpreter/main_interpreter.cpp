// The main interpreter's choice of the next event, trigger conditions, and
// the holders of parallel common events.
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_variable_hooks.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

// Returns the runtime's installed hooks, or else one shared default-constructed InterpreterHooks,
// so callers never test for null.
InterpreterHooks& Hooks(Runtime& rt) {
  static InterpreterHooks noHooks;
  return rt.interpreterHooks ? *rt.interpreterHooks : noHooks;
}

void StartCommonEvent(Runtime& rt, Interpreter& in, const CommonEvent& ev, int32_t mapEvent) {
  Start(rt, in, ev.commands, mapEvent, ev.number);
}

}  // namespace

// Operators 0 to 4 compare the condition variable with the value. Operator 5 means "not equal" for
// parallel triggers but "any bit shared" for auto-start, and 6 holds only for parallel triggers,
// when every bit of the value is set. With left 6 and right 4: operator 5 holds both ways (6 != 4,
// and 6 & 4 is 4), and 6 holds for parallel (6 & 4 == 4) but not for auto-start. Any other
// operator never triggers.
bool TriggerHolds(Runtime& rt, const CommonEvent& event, bool parallelSet) {
  const int32_t left = ReadInt(rt, event.conditionVariable);
  const int32_t right = event.conditionValue;
  switch (event.Operator()) {
    case 0: return left > right;
    case 1: return left >= right;
    case 2: return left == right;
    case 3: return left <= right;
    case 4: return left < right;
    case 5: return parallelSet ? left != right : (left & right) != 0;
    case 6: return parallelSet && (left & right) == right;
    default: return false;
  }
}

// Tries, in order, the reserved common event, a map event waiting to start and the first
// auto-start event whose trigger holds, all after a pending page refresh; at most one of them
// starts per call.
void PickNextEvent(Runtime& rt, Interpreter& in) {
  InterpreterHooks& hooks = Hooks(rt);
  hooks.RefreshPagesIfPending(rt);

  int32_t& reserved = rt.interpreter.reservedCommonEvent;
  if (reserved >= 1) {
    const int32_t number = reserved;
    // The reservation is cleared before the lookup, so a number with no common event is dropped
    // rather than tried again next turn.
    reserved = 0;
    // A reservation past the end of the list has nothing to start.
    if (const CommonEvent* ev = rt.commonEvents.Find(number)) {
      // A reserved event keeps the interpreter's current map event number, whereas an auto-start
      // event gets 0.
      StartCommonEvent(rt, in, *ev, in.mapEventNumber);
      return;
    }
  }

  int32_t mapEvent = -1;
  Script page;
  // The hook fills `mapEvent` and `page` when a map event wants to start; the page is moved in
  // with no common event number (-1).
  if (hooks.TakeMapEventStart(rt, mapEvent, page)) {
    Start(rt, in, std::move(page), mapEvent, -1);
    return;
  }

  // The list holds the order in which ResetInterpreterRecord copied the events, and the first one
  // that holds wins.
  for (size_t i = 0; i < in.autoStartEvents.size(); ++i) {
    const CommonEvent& ev = in.autoStartEvents[i];
    if (TriggerHolds(rt, ev, false)) {
      StartCommonEvent(rt, in, ev, 0);
      return;
    }
  }
}

void RunMainInterpreter(Runtime& rt) {
  // The flag is cleared before every main step, so it only ever covers a single step.
  rt.interpreter.callDepthNoticeShown = false;
  Step(rt, rt.interpreter.main);
}

void ResetInterpreterRecord(Runtime& rt) {
  // The whole record is replaced first, so the auto-start list is rebuilt from empty in the order
  // of `rt.commonEvents.events`.
  rt.interpreter = InterpreterRecord{};
  auto& autoStart = rt.interpreter.main.autoStartEvents;
  for (const CommonEvent& ev : rt.commonEvents.events) {
    if (ev.Kind() == TriggerKind::AutoStart) autoStart.push_back(ev);
  }
}

void SetUpParallelCommonEvents(Runtime& rt) {
  auto& holders = rt.parallelCommonEvents.holders;
  // One holder for each Parallel or ParallelAlways event, all inactive; the refresh below decides
  // which of them run.
  holders.clear();
  for (const CommonEvent& ev : rt.commonEvents.events) {
    if (ev.Kind() == TriggerKind::Parallel || ev.Kind() == TriggerKind::ParallelAlways) {
      ParallelCommonEvent holder;
      holder.commonEvent = ev.number;
      holders.push_back(std::move(holder));
    }
  }
  RefreshParallelCommonEvents(rt);
}

void RefreshParallelCommonEvents(Runtime& rt) {
  for (auto& holder : rt.parallelCommonEvents.holders) {
    const CommonEvent* ev = rt.commonEvents.Find(holder.commonEvent);
    // A ParallelAlways event ignores its condition, and a holder whose event no longer exists is
    // deactivated.
    const bool holds = ev && (ev->Kind() == TriggerKind::ParallelAlways ||
                              (ev->Kind() == TriggerKind::Parallel && TriggerHolds(rt, *ev, true)));
    // The interpreter is reset only when the state flips, so a holder that stays active keeps its
    // place in the script.
    if (holds && !holder.active) {
      holder.active = true;
      holder.interpreter = Interpreter{};
    } else if (!holds && holder.active) {
      holder.active = false;
      holder.interpreter = Interpreter{};
    }
  }
}

void RunParallelCommonEvents(Runtime& rt) {
  // By index: a command may rebuild the holders (a map change) during a turn.
  for (size_t i = 0; i < rt.parallelCommonEvents.holders.size(); ++i) {
    auto& holder = rt.parallelCommonEvents.holders[i];
    if (!holder.active) continue;
    // An active holder whose script has ended starts its event again from the top, so the event
    // repeats for as long as it stays active.
    if (!holder.interpreter.IsRunning()) {
      const CommonEvent* ev = rt.commonEvents.Find(holder.commonEvent);
      if (!ev) continue;
      StartCommonEvent(rt, holder.interpreter, *ev, 0);
    }
    // Holders are rebuilt only by a map load, which never runs inside a turn.
    Step(rt, holder.interpreter);
    // An aborted frame skips the remaining holders for this turn.
    if (rt.frame.frameAbort) return;
  }
}

std::string InterpreterVariableHooks::LocationLine() { return lantern::LocationLine(rt); }

bool InterpreterVariableHooks::MainEventRunning() { return rt.interpreter.main.IsRunning(); }

}  // namespace lantern
