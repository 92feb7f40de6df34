// The interpreter's turn, dispatch, the end of an event, and variable access
// with interpreter-relative numbers.
#include "interpreter/interpreter.h"

#include <utility>

#include "data/database.h"
#include "interpreter/command_table.h"
#include "data/game_text_format.h"
#include "interpreter/window_wait.h"
#include "map/map_state.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"

namespace lantern {

namespace {

InterpreterHooks& Hooks(Runtime& rt) {
  // The defaults are stateless: no map, nothing moving.
  static InterpreterHooks noHooks;
  return rt.interpreterHooks ? *rt.interpreterHooks : noHooks;
}

int32_t CurrentMap(Runtime& rt) { return rt.variableHooks ? rt.variableHooks->CurrentMap() : 0; }

void Notice(Runtime& rt, std::string_view line1, std::string_view line2) {
  if (rt.reporter) rt.reporter->ErrorNotice(line1, line2);
}

// Typed text: backslashes become the literal-backslash marker. A 0x5C that
// is the second byte of a double-byte character is part of that character
// and stays as it is.
std::string MarkBackslashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
    } else if (c == '\\') {
      out += "\x01\x01";
    } else {
      out += text[i];
    }
  }
  return out;
}

enum class EntryState { None, Editing, Finished };

// Finishes a player text entry opened by a string operation once the player
// has confirmed or cancelled it.
EntryState FinishTextEntry(Runtime& rt, Interpreter& in) {
  auto& pending = rt.interpreter.textEntry;
  if (!pending.active) return EntryState::None;
  TextEntry* field = rt.kit.textEntry;
  if (field && field->Active()) return EntryState::Editing;
  PendingTextEntry entry = std::move(pending);
  pending = PendingTextEntry{};
  if (!field || field->Cancelled()) {
    rt.engine.textEntryResult = -1;
    if (field) field->End();
    WriteString(rt, in, entry.target, entry.prefix);
  } else {
    rt.engine.textEntryResult = 0;
    std::string typed = Utf8ToSjis(field->Text());
    field->End();
    WriteString(rt, in, entry.target, entry.prefix + MarkBackslashes(typed));
  }
  return EntryState::Finished;
}

StepResult Dispatch(Runtime& rt, Interpreter& in, Script& hold) {
  ++rt.frame.commandsThisFrame;
  if (in.line < 0 || static_cast<size_t>(in.line) >= in.commands.size()) {
    EndEvent(rt, in);
    return StepResult::Continue;
  }
  // The handler may end or replace the script; `hold` keeps the list of the
  // command being run alive until it returns.
  if (!hold.SameAs(in.commands)) hold = in.commands;
  const EventCommand& command = hold[static_cast<size_t>(in.line)];
  const CommandEntry* entry = FindCommand(command.Code());
  if (!entry) return StepResult::Continue;
  in.dispatchedLine = in.line;
  return entry->handler(rt, in, command);
}

// A waiting key-input command is evaluated again with the command it was
// dispatched as.
void ReevaluateKeyInput(Runtime& rt, Interpreter& in) {
  const int32_t l = in.dispatchedLine;
  if (l < 0 || static_cast<size_t>(l) >= in.commands.size()) {
    in.waitKeyInput = false;
    return;
  }
  Script hold = in.commands;
  const EventCommand& command = hold[static_cast<size_t>(l)];
  if (const CommandEntry* entry = FindCommand(command.Code())) {
    entry->handler(rt, in, command);
  } else {
    in.waitKeyInput = false;
  }
}

}  // namespace

void Reset(Interpreter& in) {
  in.line = 0;
  in.waitWindow = in.waitMovement = in.waitKeyInput = false;
  in.windowTicket = 0;
  in.waitFrames = 0;
  in.commands = Script();
  in.children.clear();
  in.loopStack.clear();
  in.mapNumber = 0;
  in.mapEventNumber = -1;
  in.commonEventNumber = -1;
  in.branchResults.fill(0);
  in.dispatchedLine = -1;
}

void Start(Runtime& rt, Interpreter& in, Script commands, int32_t mapEvent, int32_t commonEvent) {
  Reset(in);
  in.mapNumber = CurrentMap(rt);
  in.mapEventNumber = mapEvent;
  in.commonEventNumber = commonEvent;
  in.commands = std::move(commands);
  in.line = 0;
}

void EndEvent(Runtime& rt, Interpreter& in) {
  in.commands = Script();
  in.loopStack.clear();
  if (!rt.frame.restarted && in.picksEvents) Hooks(rt).RestoreFacing(rt, in.mapEventNumber);
}

void SkipBlock(Interpreter& in) {
  const size_t n = in.commands.size();
  if (in.line < 0 || static_cast<size_t>(in.line) >= n) return;
  const int8_t indent = in.commands[static_cast<size_t>(in.line)].indent;
  size_t next = static_cast<size_t>(in.line) + 1;
  while (next < n && in.commands[next].indent != indent) ++next;
  // Landing on the next command at this indent, or past the end of the list.
  in.line = static_cast<int32_t>(next) - 1;
}

namespace {

// The passes of one turn, shared with the turns of the events it calls: a
// called event's passes count toward the turn of the interpreter that called
// it, so a turn with everything it calls stays bounded however deep the calls
// nest.
struct TurnBudget {
  int passes = 0;
  bool runaway = false;  // the guard paused an event: every caller's turn ends too
};

void Turn(Runtime& rt, Interpreter& in, TurnBudget& budget) {
  FrameFlags& flags = rt.frame;
  if (flags.frameAbort) return;
  InterpreterHooks& hooks = Hooks(rt);
  Script hold;
  for (;;) {
    budget.passes += 1 + std::exchange(flags.stringPasses, 0);
    if (budget.passes > rt.commandsPerTurn) {
      budget.passes = 0;
      budget.runaway = true;
      static const std::string& kRunaway =
          LANTERN_SJIS("1フレームあたりの処理が50000個を越えました！ イベント%d (コモン%d) %d行");
      Notice(rt, FormatInts(kRunaway, {in.mapEventNumber, in.commonEventNumber, in.line}), {});
      in.waitFrames = kRunawayPauseFrames;
    }
    if (!in.children.empty()) {
      Turn(rt, in.children.front(), budget);
      if (flags.frameAbort) return;
      if (!in.children.empty() && !in.children.front().IsRunning()) {
        in.children.erase(in.children.begin());
        // A called event that was paused as it ended (one without commands
        // left) passes its pause on, or its caller would call it again at once
        // and run away for ever within the frame.
        if (budget.runaway && in.waitFrames <= 0) in.waitFrames = kRunawayPauseFrames;
      }
      if (!in.children.empty() || budget.runaway) return;
    }
    if (FinishTextEntry(rt, in) == EntryState::Editing) return;
    if (in.waitWindow && WindowHolds(rt, in)) return;
    if (TransitionHolds(rt)) return;
    if (in.waitMovement) {
      if (hooks.AnyMoveRouteRunning(rt)) return;
      in.waitMovement = false;
    }
    if (rt.interpreter.scrollWait) {
      if (IsScrolling(rt.map)) return;
      rt.interpreter.scrollWait = false;
    }
    if (in.waitKeyInput) {
      ReevaluateKeyInput(rt, in);
      return;
    }
    if (in.waitFrames > 0) {
      in.waitFrames -= rt.frameDivider;
      return;
    }
    if (flags.runState == 0) return;
    if (!in.IsRunning()) {
      if (in.picksEvents) PickNextEvent(rt, in);
      if (!in.IsRunning()) return;
    }
    if (in.picksEvents) {
      rt.interpreter.locationMapEvent = in.mapEventNumber;
      rt.interpreter.locationCommonEvent = in.commonEventNumber;
      rt.interpreter.locationLine = in.line;
    }
    if (Dispatch(rt, in, hold) == StepResult::Yield || flags.runState != 1) return;
    if (rt.databases.errors.readError) {
      static const std::string& kDbRead = LANTERN_SJIS("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました");
      Notice(rt, FormatInts(kDbRead, {in.mapEventNumber, in.commonEventNumber, in.line}), {});
      rt.databases.errors.readError = 0;
    }
    if (flags.frameAbort) return;
    ++in.line;
  }
}

}  // namespace

void Step(Runtime& rt, Interpreter& in) {
  TurnBudget budget;
  rt.frame.stringPasses = 0;  // what another interpreter's last command left is not this turn's
  Turn(rt, in, budget);
}

int32_t ReadInteger(Runtime& rt, const Interpreter& in, int32_t id) { return ReadIntAs(rt, in.Context(), id); }
// Copying a string of many megabytes costs as much as thousands of commands:
// the guard charges it so, or a few commands on a string at the length cap,
// repeated 50000 times a turn, would hold one frame for minutes. Strings
// shorter than one unit cost nothing extra, so ordinary scripts meet the guard
// at exactly its count of passes.
namespace {
void ChargeString(Runtime& rt, size_t bytes) {
  rt.frame.stringPasses += static_cast<int64_t>(bytes / rt.stringBytesPerPass);
}
}  // namespace

std::string ReadString(Runtime& rt, const Interpreter& in, int32_t id) {
  std::string text = ReadStringAs(rt, in.Context(), id);
  ChargeString(rt, text.size());
  return text;
}
void WriteInteger(Runtime& rt, const Interpreter& in, int32_t id, int32_t value) {
  WriteIntAs(rt, in.Context(), id, value);
}
void WriteString(Runtime& rt, const Interpreter& in, int32_t id, std::string_view value) {
  ChargeString(rt, value.size());
  WriteStringAs(rt, in.Context(), id, value);
}

std::string LocationLine(const Runtime& rt) {
  static const std::string& kLocation =
      LANTERN_SJIS("処理地点:【マップEv %d コモンEv %d 行%d】  \u3000※もし並列処理のｴﾗｰなら地点不明です");
  const auto& r = rt.interpreter;
  return FormatInts(kLocation, {r.locationMapEvent, r.locationCommonEvent, r.locationLine});
}

void ScriptError(Runtime& rt, std::string_view line1) { Notice(rt, line1, LocationLine(rt)); }

void TestPlayError(Runtime& rt, std::string_view line2) { TestPlayNotice(rt.reporter, rt.testPlay, line2); }

}  // namespace lantern
