// Code 121, the variable operation: a value computed from two operands and
// assigned to one variable, a run of variables, a variable named by another,
// or a changeable-database cell; string targets copy or append text instead.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "data/game_text_format.h"
#include "variables/var_calc.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

constexpr int32_t kCellTarget = 1100000000;  // element 1: the cell named by elements 5–7

// Flag word bits.
constexpr int32_t kClampNarrow = 0x1;
constexpr int32_t kRealMode = 0x2;
constexpr int32_t kLiteralA = 0x4;
constexpr int32_t kLiteralB = 0x8;
constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kIndirectA = 0x20;
constexpr int32_t kIndirectB = 0x40;
constexpr int32_t kRange = 0x10000;

// Most further targets of one range: a whole variable set. A longer run
// (up to two thousand million targets, each perhaps an error notice) would
// hold the game for minutes inside one command.
constexpr int32_t kMaxRangeExtra = 99999;

int AssignOperator(int32_t flags) { return (flags >> 8) & 0xF; }
int CalcOperator(int32_t flags) { return (flags >> 12) & 0xF; }

// Sums of VariableIds wrap like the 32-bit numbers they are.
int32_t Wrap(int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id)); }

bool IsErrorText(const std::string& s) { return s == kErrorText; }

// Literals and variable sets read as "<<ERROR>>" as strings, silently: the
// string test can skip the read for the commonest targets.
bool SurelyNumeric(int32_t id) { return id < 1000000 || (id >= 2000000 && id <= 2999999); }

uint32_t NextRandom(Runtime& rt) {
  return rt.random(GameRandom::kAdvance, 0, rt.kit.clock ? rt.kit.clock->Millis() : 0);
}

// The text form: copies (or appends) the strings named by A and B.
void AssignString(Runtime& rt, Interpreter& in, const EventCommand& c, int32_t target) {
  const int32_t flags = Int(c, 4);
  std::string result = AssignOperator(flags) == 1 ? ReadString(rt, in, target) : std::string();
  int32_t a = Int(c, 2), b = Int(c, 3);
  if (flags & kIndirectA) a = ReadInteger(rt, in, a);
  if (flags & kIndirectB) b = ReadInteger(rt, in, b);
  std::string source;
  if (a != 0) {
    std::string textA = (flags & kLiteralA) ? std::string(kErrorText) : ReadString(rt, in, a);
    if (IsErrorText(textA)) {
      if (rt.reporter) {
        rt.reporter->ErrorNotice(LANTERN_SJIS("エラー：[変数操作] 格納先の内容が文字列なのに"),
                                 LANTERN_SJIS("　　数値を格納しようとしました"));
      }
      return;
    }
    source = std::move(textA);
  }
  if (CalcOperator(flags) == 0 && b != 0) {
    std::string textB = ReadString(rt, in, b);
    if (!IsErrorText(textB)) source += textB;
  }
  result += ExpandTextCodes(rt, source, in.mapEventNumber, in.commonEventNumber, in.mapNumber);
  WriteString(rt, in, target, result);
}

int32_t Operand(Runtime& rt, Interpreter& in, int32_t raw, bool literal, bool indirect) {
  int32_t v = literal ? raw : ReadInteger(rt, in, raw);
  return indirect ? ReadInteger(rt, in, NamedVariable(v)) : v;
}

std::optional<int32_t> Compute(Runtime& rt, int32_t flags, int32_t a, int32_t b, int32_t current) {
  const int calc = CalcOperator(flags), assign = AssignOperator(flags);
  if (flags & kRealMode) return AssignReal(assign, current, CalculateReal(calc, a, b));
  int32_t v = calc == 6 ? RandomBetween(a, b, NextRandom(rt)) : CalculateInteger(calc, a, b);
  return AssignInteger(assign, current, v);
}

StepResult VariableOperation(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t first = Int(c, 1);
  const int32_t flags = Int(c, 4);
  const bool cellForm = first == kCellTarget;
  // With the cell form element 5 names the type, so the range reading of it
  // is not taken.
  const int32_t extra = (flags & kRange) && !cellForm ? Int(c, 5) : 0;
  int64_t count = extra < 0 ? 0 : int64_t{extra};
  if (count > kMaxRangeExtra) {
    ScriptError(rt, FormatInts(LANTERN_SJIS("変数操作：範囲指定の対象が %d 個を超えたため打ち切りました"),
                               {kMaxRangeExtra + 1}));
    count = kMaxRangeExtra;
  }
  for (int64_t i = 0; i <= count; ++i) {
    const int64_t id = int64_t{first} + i;
    if (id > INT32_MAX) break;  // the run ends at the last VariableId
    const int32_t element = static_cast<int32_t>(id);
    int32_t nominal = element;
    if (cellForm) {
      nominal = Wrap(int64_t{kCellTarget} + int64_t{ReadInteger(rt, in, Int(c, 5))} * 1000000 +
                     int64_t{ReadInteger(rt, in, Int(c, 6))} * 100 + ReadInteger(rt, in, Int(c, 7)));
    }
    const int32_t probe = (flags & kIndirectTarget) ? ReadInteger(rt, in, element) : nominal;
    if (!SurelyNumeric(probe) && !IsErrorText(ReadString(rt, in, probe))) {
      AssignString(rt, in, c, probe);
      break;
    }
    int32_t current = ReadInteger(rt, in, nominal);
    const int32_t a = Operand(rt, in, Int(c, 2), flags & kLiteralA, flags & kIndirectA);
    const int32_t b = Operand(rt, in, Int(c, 3), flags & kLiteralB, flags & kIndirectB);
    int32_t target = nominal;
    if (flags & kIndirectTarget) {
      target = NamedVariable(current);
      current = ReadInteger(rt, in, target);
    }
    rt.frame.pageRefreshRequested = true;  // takes effect when the map updates or the main interpreter idles
    std::optional<int32_t> result = Compute(rt, flags, a, b, current);
    if (!result) continue;
    int32_t value = *result;
    if (flags & kClampNarrow) value = std::clamp(value, -kNarrowLimit, kNarrowLimit);
    WriteInteger(rt, in, target, value);
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {121, "Variable", &VariableOperation},
};

}  // namespace

std::span<const CommandEntry> VariableCommands() { return kEntries; }

}  // namespace lantern
