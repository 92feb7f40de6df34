// Window and input commands: messages, choices, closing them from another
// event, and key input.
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/window_wait.h"
#include "presentation/text_codes.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"
#include "input/input_state.h"

namespace lantern {
namespace {

// Message compares the next command against kChoicesCode to open the choices together with the
// message.
constexpr int32_t kMessageCode = 101;
constexpr int32_t kChoicesCode = 102;

// A pending message, pending choice rows or the choicesPending flag means the windows have not yet
// taken the last request; Message and Choices yield until then.
bool WindowRequested(const Runtime& rt) {
  const WindowRequests& q = rt.windows.requests;
  return !q.pendingMessage.empty() || !q.pendingChoices.empty() || q.choicesPending;
}

// A text as the windows show it: the written text and one space, expanded.
std::string Expand(Runtime& rt, const Interpreter& in, const std::string& text) {
  return ExpandTextCodes(rt, text + " ", in.mapEventNumber, in.commonEventNumber, in.mapNumber);
}

void SetUpChoices(Runtime& rt, Interpreter& in, const EventCommand& c, bool followMessage) {
  WindowRequests& q = rt.windows.requests;
  const int32_t word = Int(c, 1);
  // The low four bits give the row count (0–15). The cancel choice is bits 4–7 minus 2, so a field
  // of 0 gives -2 and a field of 3 gives 1. Bits 8–11 hold the options.
  q.choiceCount = word & 0xF;
  q.closeChoicesNow = false;
  // A row the command holds no text for is an empty row. Rows get no trailing
  // space: an empty row must stay empty (height 0, never selected).
  std::string rows;
  for (int32_t i = 0; i < q.choiceCount; ++i)
    rows += ExpandTextCodes(rt, Str(c, static_cast<size_t>(i)), in.mapEventNumber, in.commonEventNumber, in.mapNumber) + "\n";
  q.pendingChoices = std::move(rows);
  q.choicesPending = true;
  q.choicesFollowMessage = followMessage;
  q.cancelChoice = ((word >> 4) & 0xF) - 2;
  q.choiceOptions = (word >> 8) & 0xF;
  // The owner ticket and the command's indent tell WindowHolds whose wait this is and which branch
  // level gets the result.
  q.choiceOwner = WindowTicket(rt, in);
  q.choiceOwnerIndent = c.indent;
  in.waitWindow = true;
}

StepResult Message(Runtime& rt, Interpreter& in, const EventCommand& c) {
  if (WindowRequested(rt)) return StepResult::Yield;
  WindowRequests& q = rt.windows.requests;
  std::string text = Expand(rt, in, Str(c, 0));
  in.waitWindow = true;
  q.messageOwner = WindowTicket(rt, in);
  q.pendingMessage = std::move(text);
  q.closeMessageNow = false;
  const size_t next = static_cast<size_t>(in.line) + 1;
  // A choices command right after the message is set up here with followMessage true. Advancing
  // line keeps it from running a second time.
  if (next < in.commands.size() && in.commands[next].Code() == kChoicesCode) {
    ++in.line;
    SetUpChoices(rt, in, in.commands[next], true);
  }
  return StepResult::Continue;
}

StepResult Choices(Runtime& rt, Interpreter& in, const EventCommand& c) {
  if (WindowRequested(rt)) return StepResult::Yield;
  SetUpChoices(rt, in, c, false);
  return StepResult::Continue;
}

// This only sets a flag for the window code and checks no owner, so any event's script can close
// the choices.
StepResult CloseChoices(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.windows.requests.closeChoicesNow = true;
  return StepResult::Continue;
}

// This only sets a flag, with no owner check, like CloseChoices.
StepResult CloseMessage(Runtime& rt, Interpreter&, const EventCommand&) {
  rt.windows.requests.closeMessageNow = true;
  return StepResult::Continue;
}

// Key-input flags.
constexpr int32_t kWaitFlag = 0x80, kAnyKey = 0x100, kAnyPad = 0x200;
constexpr int32_t kConfirm = 0x10, kCancel = 0x20, kSub = 0x40;

// Confirm, cancel and sub are checked in that order and give 10, 11 and 12. Otherwise flags & 0xF
// picks the four-way (1) or eight-way (2) direction. While waiting, only new presses count, plus
// repeat pulses when the repeat setting is 1; otherwise held keys count.
int32_t ReadBasicKeys(const Runtime& rt, int32_t flags, bool waiting) {
  const InputState& in = rt.input;
  if (flags & kConfirm) {
    const bool on = waiting ? in.pressed[0] || (rt.engine.confirmRepeat == 1 && in.repeatPulse[0]) : in.held[0];
    if (on) return 10;
  }
  if (flags & kCancel) {
    const bool on = waiting ? in.pressed[1] || (rt.engine.cancelRepeat == 1 && in.repeatPulse[1]) : in.held[1];
    if (on) return 11;
  }
  if ((flags & kSub) && (waiting ? in.pressed[2] : in.held[2])) return 12;
  switch (flags & 0xF) {
    case 1: return waiting ? in.pulse4 : in.dir4;
    case 2: return waiting ? in.pulse8 : in.dir8;
    default: return 0;
  }
}

// The any-key and any-pad forms pass prime on to their readers. The basic form reads nothing when
// priming and returns 0.
int32_t ReadKeys(Runtime& rt, int32_t flags, bool waiting, bool prime) {
  if (flags & kAnyKey) return ReadNewKeyCode(rt.input, rt.inputMemory, prime);
  if (flags & kAnyPad) return ReadNewPadCode(rt.input, rt.inputMemory, prime);
  return prime ? 0 : ReadBasicKeys(rt, flags, waiting);
}

// Dispatched once; while it waits the interpreter calls it again every turn
// with `waitKeyInput` set.
StepResult KeyInput(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t target = Int(c, 1), flags = Int(c, 2);
  // While waiting, a zero read keeps waiting and a nonzero one is written and ends the wait. Both
  // paths return Continue and leave the wait to waitKeyInput.
  if (in.waitKeyInput) {
    if (const int32_t value = ReadKeys(rt, flags, true, false); value != 0) {
      WriteInteger(rt, in, target, value);
      in.waitKeyInput = false;
    }
    return StepResult::Continue;
  }
  // Without the wait flag, keys are read once from held state, and 0 is written when nothing is
  // held.
  if (!(flags & kWaitFlag)) {
    WriteInteger(rt, in, target, ReadKeys(rt, flags, false, false));
    return StepResult::Continue;
  }
  in.waitKeyInput = true;
  // The priming read's result is discarded.
  ReadKeys(rt, flags, true, true);
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {kMessageCode, "Message", Message},
    {kChoicesCode, "Choices", Choices},
    {104, "CloseChoices", CloseChoices},
    {105, "CloseMessage", CloseMessage},
    {123, "KeyInput", KeyInput},
};

}  // namespace

std::span<const CommandEntry> WindowCommands() { return kEntries; }

}  // namespace lantern
