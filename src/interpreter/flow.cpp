// Flow control: branches and their case labels, loops, labels and jumps,
// waits and the end of an event. Calls live in calls.cpp.
#include <algorithm>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"
#include "variables/compare.h"

namespace lantern {
namespace {

// Branch results are kept per indent for indents 0–49; a branch at another
// indent has no slot: its result is dropped and its case labels never match.
constexpr int32_t kBranchDone = -100;

int32_t* BranchSlot(Interpreter& in, int8_t indent) {
  return indent >= 0 && indent < kBranchLevels ? &in.branchResults[static_cast<size_t>(indent)] : nullptr;
}

void SetBranchResult(Interpreter& in, int8_t indent, int32_t result) {
  if (int32_t* slot = BranchSlot(in, indent)) *slot = result;
}

StepResult IntegerBranch(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t count = Int(c, 1) & 0x0F;
  int32_t result = 0;
  for (int32_t k = 0; k < count; ++k) {
    const size_t base = 2 + 3 * static_cast<size_t>(k);
    const int32_t flags = Int(c, base + 2);
    const int32_t left = ReadInteger(rt, in, Int(c, base));
    const int32_t right = (flags & 0x10) ? Int(c, base + 1) : ReadInteger(rt, in, Int(c, base + 1));
    if (CompareIntegers(flags & 0x0F, left, right)) {
      result = k + 1;
      break;
    }
  }
  SetBranchResult(in, c.indent, result);
  return StepResult::Continue;
}

StepResult StringBranch(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t count = Int(c, 1) & 0x0F;
  int32_t result = 0;
  for (int32_t k = 0; k < count; ++k) {
    const auto packed = static_cast<uint32_t>(Int(c, 2 + static_cast<size_t>(k)));
    const auto leftId = static_cast<int32_t>(packed & 0xFFFFFF);
    const bool rightIsVariable = ((packed >> 24) & 0x0F) != 0;
    const uint32_t op = packed >> 28;
    const std::string left = ReadString(rt, in, leftId);
    const std::string right = rightIsVariable ? ReadString(rt, in, Int(c, 2 + static_cast<size_t>(count + k)))
                                              : Str(c, static_cast<size_t>(k));
    bool holds = false;
    switch (op) {
      case 0: holds = left == right; break;
      case 1: holds = left != right; break;
      case 2: holds = left.find(right) != std::string::npos; break;
      default: break;
    }
    if (holds) {
      result = k + 1;
      break;
    }
  }
  SetBranchResult(in, c.indent, result);
  return StepResult::Continue;
}

StepResult CaseLabel(Runtime&, Interpreter& in, const EventCommand& c) {
  int32_t* slot = BranchSlot(in, c.indent);
  if (slot && *slot == Int(c, 1)) {
    *slot = kBranchDone;
  } else {
    SkipBlock(in);
  }
  return StepResult::Continue;
}

StepResult BranchEnd(Runtime&, Interpreter& in, const EventCommand& c) {
  SetBranchResult(in, c.indent, kBranchDone);
  return StepResult::Continue;
}

// Nearest command before the current line at `indent`; -1 when none.
int32_t FindBack(const Interpreter& in, int8_t indent) {
  for (int32_t l = in.line - 1; l >= 0; --l) {
    if (in.commands[static_cast<size_t>(l)].indent == indent) return l;
  }
  return -1;
}

StepResult LoopStart(Runtime&, Interpreter& in, const EventCommand& c) {
  in.loopStack.push_back(c.indent);
  return StepResult::Continue;
}

// Jumps back to the loop start on purpose; the line advance then enters the body.
StepResult LoopEnd(Runtime&, Interpreter& in, const EventCommand& c) {
  const int32_t start = FindBack(in, c.indent);
  if (start >= 0) in.line = start;
  return StepResult::Continue;
}

// Jumps to the loop end on purpose; the line advance then leaves the loop.
StepResult LoopBreak(Runtime&, Interpreter& in, const EventCommand&) {
  if (in.loopStack.empty()) return StepResult::Continue;
  const int8_t top = in.loopStack.back();
  for (size_t l = static_cast<size_t>(in.line) + 1; l < in.commands.size(); ++l) {
    const EventCommand& e = in.commands[l];
    if (e.Code() == 498 && e.indent <= top) {
      in.line = static_cast<int32_t>(l);
      in.loopStack.pop_back();
      break;
    }
  }
  return StepResult::Continue;
}

// Jumps back to the loop start on purpose.
StepResult LoopContinue(Runtime&, Interpreter& in, const EventCommand&) {
  if (in.loopStack.empty()) return StepResult::Continue;
  const int32_t start = FindBack(in, in.loopStack.back());
  if (start >= 0) in.line = start;
  return StepResult::Continue;
}

StepResult Label(Runtime&, Interpreter&, const EventCommand&) { return StepResult::Continue; }

// Jumps to the label on purpose; execution goes on after it.
StepResult JumpToLabel(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const std::string name = ExpandTextCodes(rt, Str(c, 0), in.mapEventNumber, in.commonEventNumber, in.mapNumber);
  // Expanding may show notices but never changes the script; a copy keeps it simple.
  const Script script = in.commands;
  for (size_t l = 0; l + 1 < script.size(); ++l) {
    const EventCommand& e = script[l];
    if (e.Code() != 212) continue;
    if (ExpandTextCodes(rt, Str(e, 0), in.mapEventNumber, in.commonEventNumber, in.mapNumber) == name) {
      in.line = static_cast<int32_t>(l);
      break;
    }
  }
  return StepResult::Continue;
}

StepResult Wait(Runtime& rt, Interpreter& in, const EventCommand& c) {
  in.waitFrames = std::max(0, ReadInteger(rt, in, Int(c, 1)));
  return StepResult::Continue;
}

StepResult WaitForMovement(Runtime&, Interpreter& in, const EventCommand&) {
  in.waitMovement = true;
  return StepResult::Continue;
}

StepResult EndEventCommand(Runtime& rt, Interpreter& in, const EventCommand&) {
  EndEvent(rt, in);
  return StepResult::Continue;
}

}  // namespace

// Defined in calls.cpp.
StepResult CallCommand(Runtime& rt, Interpreter& in, const EventCommand& c);
StepResult ReserveCommand(Runtime& rt, Interpreter& in, const EventCommand& c);

std::span<const CommandEntry> FlowCommands() {
  static const CommandEntry kEntries[] = {
      {111, "IntegerBranch", IntegerBranch},
      {112, "StringBranch", StringBranch},
      {170, "LoopStart", LoopStart},
      {171, "LoopBreak", LoopBreak},
      {172, "EndEvent", EndEventCommand},
      {176, "LoopContinue", LoopContinue},
      {180, "Wait", Wait},
      {202, "WaitForMovement", WaitForMovement},
      {210, "Call", CallCommand},
      {211, "Reserve", ReserveCommand},
      {212, "Label", Label},
      {213, "JumpToLabel", JumpToLabel},
      {401, "Case", CaseLabel},
      {402, "CaseChoice", CaseLabel},
      {420, "CaseOther", CaseLabel},
      {421, "CaseCancel", CaseLabel},
      {498, "LoopEnd", LoopEnd},
      {499, "BranchEnd", BranchEnd},
  };
  return kEntries;
}

}  // namespace lantern
