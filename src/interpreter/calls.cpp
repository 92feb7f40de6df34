// Calling and reserving events (codes 210 and 211).
#include <algorithm>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "data/game_text_format.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Targets from 500000 name common events: 500000 + n calls common event n, so 500012 calls event
// 12.
constexpr int32_t kCommonEventBase = 500000;
// From 600000 up, the target counts from the running common event: 600100 is itself, 600099 the
// one before it and 600101 the one after it.
constexpr int32_t kRelativeCommonEventBase = 600000;
constexpr int32_t kRelativeCommonEventZero = 600100;
// Self variables of common event n start at 15000000 + n * 100. Passed numbers go to slots +0
// onward and passed texts to slots +5 onward.
constexpr int64_t kCommonSelfBase = 15000000;

// Without installed hooks, a single shared default-constructed InterpreterHooks stands in.
InterpreterHooks& Hooks(Runtime& rt) {
  static InterpreterHooks noHooks;
  return rt.interpreterHooks ? *rt.interpreterHooks : noHooks;
}

// Common-event number of a target of 500000 or more: 500000 + n names n;
// 600000 and above count from the running common event (600100 = itself),
// clamped into the list.
int32_t ResolveCommonEvent(const Runtime& rt, const Interpreter& in, int32_t target) {
  // A target from 500000 to 599999 is used unclamped, as 0..99999. Find may still miss it.
  if (target < kRelativeCommonEventBase) return target - kCommonEventBase;
  // Computed in 64 bits so that a large target cannot overflow. With commonEventNumber 3, a target
  // of 600098 gives 1.
  const int64_t wanted = int64_t{in.commonEventNumber} + target - kRelativeCommonEventZero;
  // With an empty list, last stays 0, so the clamp still gets a valid range and yields 0.
  const int64_t last = std::max<int64_t>(rt.commonEvents.Count() - 1, 0);
  return static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, last));
}

// Calls nest inside their callers' turns; past this depth a call would only
// lead toward exhausting the stack, so it is refused.
bool CallDepthAllowed(Runtime& rt, const Interpreter& in) {
  // The check is on the depth the new child would have, which is the caller's depth plus one.
  if (in.callDepth + 1 <= kMaxCallDepth) return true;
  if (!rt.interpreter.callDepthNoticeShown) {
    // Once per frame: an endless recursion would otherwise repeat it for
    // every refused call.
    rt.interpreter.callDepthNoticeShown = true;
    static const std::string& kTooDeep =
        LANTERN_SJIS("イベントの呼び出しが%d段を越えたため、呼び出しを中止しました");
    ScriptError(rt, FormatInts(kTooDeep, {kMaxCallDepth}));
  }
  // A refused call still returns Continue, so the caller goes on with its next command.
  return false;
}

// assign(1, …) replaces any existing child, so a previous child and its state are dropped.
void StartChild(Runtime& rt, Interpreter& in, Script commands, int32_t mapEvent, int32_t commonEvent) {
  in.children.assign(1, Interpreter{});
  Interpreter& child = in.children.front();
  // CallDepthAllowed checks this depth when the child makes its own calls.
  child.callDepth = in.callDepth + 1;
  Start(rt, child, std::move(commands), mapEvent, commonEvent);
}

}  // namespace

StepResult CallCommand(Runtime& rt, Interpreter& in, const EventCommand& c) {
  // Argument 1 may be a VariableId, so the target is read through the variable space.
  const int32_t target = ReadInteger(rt, in, Int(c, 1));
  if (target >= kCommonEventBase) {
    const int32_t number = ResolveCommonEvent(rt, in, target);
    const CommonEvent* ev = rt.commonEvents.Find(number);
    if (!ev) {
      static const std::string& kMissing = LANTERN_SJIS("存在しないコモンEv%dを呼び出そうとしました");
      // The notice shows the target modulo 500000, not the resolved number. A target of 600100
      // therefore shows as 100.
      TestPlayError(rt, FormatInts(kMissing, {target % kCommonEventBase}));
      return StepResult::Continue;
    }
    // Depth is checked after existence, so a missing event gets its own notice rather than the
    // depth notice.
    if (!CallDepthAllowed(rt, in)) return StepResult::Continue;
    // Argument 2 packs two counts: the low nibble is the number of numbers, the next nibble the
    // number of texts. For example, 0x21 passes one number and two texts.
    const int32_t counts = Int(c, 2);
    const int32_t intCount = counts & 0x0F;
    const int32_t textCount = (counts >> 4) & 0x0F;
    // For common event 12, the self slots start at 15001200.
    const int64_t selfBase = kCommonSelfBase + int64_t{number} * 100;
    for (int32_t j = 0; j < intCount; ++j) {
      // Number arguments come from argument 3 on, and each is read as a VariableId or a number.
      const int32_t value = ReadInteger(rt, in, Int(c, 3 + static_cast<size_t>(j)));
      WriteInteger(rt, in, static_cast<int32_t>(selfBase + j), value);
    }
    for (int32_t j = 0; j < textCount; ++j) {
      // Text arguments follow the number arguments, starting at argument 3 + intCount.
      const std::string text = ReadString(rt, in, Int(c, 3 + static_cast<size_t>(intCount + j)));
      WriteString(rt, in, static_cast<int32_t>(selfBase + 5 + j), text);
    }
    StartChild(rt, in, ev->commands, in.mapEventNumber, number);
    return StepResult::Continue;
  }

  // -1 calls a page of the running map event. Any other value below 500000 names a map event
  // directly.
  const int32_t mapEvent = target == -1 ? in.mapEventNumber : target;
  const int32_t page = ReadInteger(rt, in, Int(c, 2));
  Script commands;
  if (!Hooks(rt).MapEventPage(rt, mapEvent, page, commands)) {
    static const std::string& kMissing = LANTERN_SJIS("存在しないマップEv%d,ページ%dを呼び出そうとしました");
    // The page is shown one-based. The unsigned addition wraps instead of overflowing on the
    // largest int32.
    const auto shownPage = static_cast<int32_t>(static_cast<uint32_t>(page) + 1u);
    TestPlayError(rt, FormatInts(kMissing, {target, shownPage}));
    return StepResult::Continue;
  }
  if (!CallDepthAllowed(rt, in)) return StepResult::Continue;
  // A common event number of -1 marks the child as running a map event's script.
  StartChild(rt, in, std::move(commands), mapEvent, -1);
  return StepResult::Continue;
}

StepResult ReserveCommand(Runtime& rt, Interpreter& in, const EventCommand& c) {
  // Unlike CallCommand, the target is taken raw and not read through a variable.
  const int32_t target = Int(c, 1);
  if (target < kCommonEventBase) {
    Hooks(rt).RequestMapEventStart(rt, target);
  } else {
    // Only one reservation is held: a later one overwrites an earlier one in the shared record.
    rt.interpreter.reservedCommonEvent = ResolveCommonEvent(rt, in, target);
  }
  return StepResult::Continue;
}

}  // namespace lantern
