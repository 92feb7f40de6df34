// Code 250, the database operation: writes a number or a text into a
// changeable-database cell, reads a cell of any database into a variable,
// counts the entries or fields of a type, and returns changeable-database
// entries to their initial values. Cells are reached through their
// VariableIds, so the typing and growth rules of the variable space apply.
#include <cstdint>
#include <optional>
#include <string>

#include "data/database.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "variables/var_calc.h"
#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// These are the VariableId bases of the three databases. A cell's id is base + type * 1000000 +
// entry * 100 + field.
constexpr int32_t kChangeableBase = 1100000000;
constexpr int32_t kSystemBase = 1300000000;
constexpr int32_t kUserBase = 1000000000;

constexpr int32_t kResetMarker = -2;  // raw entry or field: reset entries (write mode)
constexpr int32_t kCountMarker = -1;  // raw entry / field: count entries / fields (read mode)

// The low nibble of the flags picks the write source. kValue takes argument 5 as the VariableId or
// number to read. kNamedValue first reads argument 5 to get that id. kLiteralText writes the
// command's text.
enum WriteSource { kValue = 0, kNamedValue = 1, kLiteralText = 2 };

struct Cell {
  int32_t type = 0, entry = 0, field = 0;
};

// The code treats a read of kErrorText as meaning the id holds a number, not a text.
bool IsErrorText(const std::string& s) { return s == kErrorText; }

// Sums of VariableIds wrap like the 32-bit numbers they are.
int32_t CellId(int32_t base, const Cell& cell) {
  // Type 2, entry 3, field 4 at the changeable base gives 1102000304. Larger sums wrap through
  // uint32.
  int64_t id = int64_t{base} + int64_t{cell.type} * 1000000 + int64_t{cell.entry} * 100 + cell.field;
  return static_cast<int32_t>(static_cast<uint32_t>(id));
}

// Reads type, entry and field; shows one notice per negative number.
std::optional<Cell> ReadCell(Runtime& rt, Interpreter& in, const EventCommand& c) {
  // All three values are read before any check. Each negative one gets its own notice, and then
  // the command is dropped.
  Cell cell{ReadInteger(rt, in, Int(c, 1)), ReadInteger(rt, in, Int(c, 2)), ReadInteger(rt, in, Int(c, 3))};
  bool negative = false;
  if (cell.type < 0) {
    ScriptError(rt, LANTERN_SJIS("DB操作：タイプ番号がマイナスです！"));
    negative = true;
  }
  if (cell.entry < 0) {
    ScriptError(rt, LANTERN_SJIS("DB操作：データ番号がマイナスです！"));
    negative = true;
  }
  if (cell.field < 0) {
    ScriptError(rt, LANTERN_SJIS("DB操作：内容番号がマイナスです！"));
    negative = true;
  }
  if (negative) return std::nullopt;
  return cell;
}

// Here the markers are tested on values read through the variable space.
void ResetEntries(Runtime& rt, Interpreter& in, const EventCommand& c) {
  Database& db = rt.databases.changeable;
  const int32_t type = ReadInteger(rt, in, Int(c, 1));
  // Entry -2 resets every entry of the type. Otherwise field -2 resets the single entry read from
  // argument 2.
  if (ReadInteger(rt, in, Int(c, 2)) == kResetMarker) {
    const int32_t count = EntryCount(db, type);
    for (int32_t e = 0; e < count; ++e) InitEntry(db, type, e, rt.databases.errors);
  } else if (ReadInteger(rt, in, Int(c, 3)) == kResetMarker) {
    InitEntry(db, type, ReadInteger(rt, in, Int(c, 2)), rt.databases.errors);
  }
}

void Write(Runtime& rt, Interpreter& in, const EventCommand& c, int32_t flags) {
  // Only a raw -2 in argument 2 or 3 leads to a reset.
  if (Int(c, 2) == kResetMarker || Int(c, 3) == kResetMarker) return ResetEntries(rt, in, c);
  std::optional<Cell> cell = ReadCell(rt, in, c);
  if (!cell) return;
  const int32_t id = CellId(kChangeableBase, *cell);
  // The cell's kind is found by reading it as text: a number cell reads as kErrorText.
  const std::string cellText = ReadString(rt, in, id);
  const bool textCell = !IsErrorText(cellText);
  const int32_t current = ReadInteger(rt, in, id);
  // The next nibble is the operation. For example, 0x12 appends the literal text (source 2, op 1).
  const int source = flags & 0xF;
  const int op = (flags >> 4) & 0xF;

  if (source == kLiteralText) {
    if (!textCell) {
      ScriptError(rt, LANTERN_SJIS("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    }
    // Text cells accept only set (0) and append (1). Any other operation writes nothing.
    if (op > 1) return;
    // Text codes in the literal are expanded in the context of the running events and map.
    std::string text = ExpandTextCodes(rt, Str(c, 0), in.mapEventNumber, in.commonEventNumber, in.mapNumber);
    WriteString(rt, in, id, op == 1 ? cellText + text : text);
    return;
  }
  if (source != kValue && source != kNamedValue) return;
  const int32_t x = source == kValue ? Int(c, 5) : ReadInteger(rt, in, Int(c, 5));
  // The source's kind is found the same way as the cell's.
  const std::string sourceText = ReadString(rt, in, x);
  if (!textCell) {
    if (!IsErrorText(sourceText)) {
      ScriptError(rt, source == kValue
                          ? LANTERN_SJIS("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました")
                          : LANTERN_SJIS("DB書込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    }
    // When OperateCell gives no value, the cell keeps its current value.
    if (std::optional<int32_t> value = OperateCell(op, current, ReadInteger(rt, in, x))) {
      WriteInteger(rt, in, id, *value);
    }
    return;
  }
  if (IsErrorText(sourceText)) {
    ScriptError(rt, source == kValue
                        ? LANTERN_SJIS("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました")
                        : LANTERN_SJIS("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
    return;
  }
  // For text, operations other than set and append write nothing.
  if (op == 0) WriteString(rt, in, id, sourceText);
  if (op == 1) WriteString(rt, in, id, cellText + sourceText);
}

void Read(Runtime& rt, Interpreter& in, const EventCommand& c, int32_t flags) {
  int32_t base = 0;
  const Database* db = nullptr;
  // Bits 0x0F00 pick the database: 0 changeable, 0x100 system, 0x200 user.
  switch (flags & 0xF00) {
    case 0x000: base = kChangeableBase, db = &rt.databases.changeable; break;
    case 0x100: base = kSystemBase, db = &rt.databases.system; break;
    case 0x200: base = kUserBase, db = &rt.databases.user; break;
    default: return;  // no such database
  }
  const int source = flags & 0xF;
  const int op = (flags >> 4) & 0xF;
  // With source 1, argument 5 is read to get the destination id. Otherwise argument 5 is the
  // destination id itself.
  const int32_t dest = source == 1 ? ReadInteger(rt, in, Int(c, 5)) : Int(c, 5);

  std::optional<int32_t> count;
  // A raw -1 field counts the type's fields and is checked first. A raw -1 entry counts its
  // entries. Counts skip the cell checks and the destination's kind check.
  if (Int(c, 3) == kCountMarker) {
    count = FieldCount(*db, ReadInteger(rt, in, Int(c, 1)));
  } else if (Int(c, 2) == kCountMarker) {
    count = EntryCount(*db, ReadInteger(rt, in, Int(c, 1)));
  }
  std::optional<int32_t> value = count;
  if (!count) {
    std::optional<Cell> cell = ReadCell(rt, in, c);
    if (!cell) return;
    const int32_t id = CellId(base, *cell);
    const std::string cellText = ReadString(rt, in, id);
    // A text cell is copied or appended to the destination only when the destination holds text.
    if (!IsErrorText(cellText)) {
      const std::string destText = ReadString(rt, in, dest);
      if (IsErrorText(destText)) {
        ScriptError(rt, LANTERN_SJIS("DB読込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
        return;
      }
      if (op == 0) WriteString(rt, in, dest, cellText);
      if (op == 1) WriteString(rt, in, dest, destText + cellText);
      return;
    }
    if (!IsErrorText(ReadString(rt, in, dest))) {
      ScriptError(rt, LANTERN_SJIS("DB読込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    }
    // A number cell's value goes through the operation with the destination's current value, as
    // the counts do.
    value = ReadInteger(rt, in, id);
  }
  const int32_t current = ReadInteger(rt, in, dest);
  if (std::optional<int32_t> stored = OperateCell(op, current, *value)) WriteInteger(rt, in, dest, *stored);
}

StepResult DatabaseOperation(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t flags = Int(c, 4);
  // Bits 0xF000 pick the mode: 0 writes, 0x1000 reads, and anything else does nothing.
  switch (flags & 0xF000) {
    case 0x0000: Write(rt, in, c, flags); break;
    case 0x1000: Read(rt, in, c, flags); break;
    default: break;
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {250, "Database", &DatabaseOperation},
};

}  // namespace

std::span<const CommandEntry> DatabaseCommands() { return kEntries; }

}  // namespace lantern
