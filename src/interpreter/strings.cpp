// Code 122, the string operation: text from a literal, a string variable or
// the player's entry, optionally cut to its first line or character, read
// from a text file or listed from a folder, written or appended to a string
// target; or the target's text written out to a file.
//
// Paths come from the game's scripts and stay inside the game folder: a path
// that leaves it reads as "<NoFile>", lists nothing and cannot be written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/str_ops.h"
#include "platform/kit.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kCancelAllowed = 0x1000;

enum Source { kLiteral = 0, kVariable = 1, kVariableOrNamed = 2, kPlayerEntry = 3 };

enum Operation {
  kAssign = 0x000,
  kAppend = 0x100,
  kFirstLine = 0x200,
  kTakeFirstLine = 0x300,
  kTakeFirstCharacter = 0x400,
  kReadFile = 0x500,
  kWriteFile = 0x600,
  kListFolder = 0x700,
};

// Entry fields accept at most this many bytes when the script gives no
// positive maximum.
constexpr int kDefaultEntryBytes = 1024;

// The variable a source of kind 1 or 2 reads (and a taking operation writes
// back to): kind 2 takes ints 3 itself when it holds a string, otherwise the
// VariableId stored in it.
int32_t SourceVariable(Runtime& rt, Interpreter& in, int source, int32_t id) {
  if (source == kVariableOrNamed && ReadString(rt, in, id) == kErrorText) return ReadInteger(rt, in, id);
  return id;
}

void StartTextEntry(Runtime& rt, Interpreter& in, int32_t target, std::string prefix, int32_t maxBytes,
                    bool cancelAllowed) {
  PendingTextEntry& pending = rt.interpreter.textEntry;
  pending.active = true;
  pending.target = target;
  pending.prefix = std::move(prefix);
  if (!rt.kit.textEntry) return;  // finished at once (as cancelled) by the next turn
  TextEntryStyle style;
  style.x = rt.engine.textEntryX * rt.drawScale;
  style.y = rt.engine.textEntryY * rt.drawScale;
  rt.kit.textEntry->Begin(maxBytes > 0 ? maxBytes : kDefaultEntryBytes, cancelAllowed, style);
}

// Writes the target's current text to the file named `path`.
void WriteTextFile(Runtime& rt, const std::string& path, const std::string& text) {
  if (path.empty()) {
    if (rt.testPlay) {
      ScriptError(rt, LANTERN_SJIS("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"));
    }
    return;
  }
  // Like opening the file for writing, this creates no folders: a path whose
  // folder is missing, or that leaves the game folder, cannot be written.
  std::optional<std::filesystem::path> disk = rt.files.WritePath(path);
  std::error_code ec;
  bool ok = disk && std::filesystem::is_directory(disk->parent_path(), ec) &&
            rt.files.WriteAtomic(path, TextToFileBytes(text)).ok;
  if (!ok && rt.reporter) {
    rt.reporter->ErrorNotice(LANTERN_SJIS("ファイルを出力できませんでした、アクセス制限されている可能性があります"),
                             path);
  }
}

StepResult StringOperation(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t flags = Int(c, 2);
  const int source = flags & 0xF;
  const int operation = flags & 0xF00;
  const int32_t target = (flags & kIndirectTarget) ? ReadInteger(rt, in, Int(c, 1)) : Int(c, 1);
  std::string result =
      (operation == kAppend || operation == kWriteFile) ? ReadString(rt, in, target) : std::string();

  std::string text;
  int32_t sourceVariable = 0;
  bool fromVariable = false;
  switch (source) {
    case kLiteral: text = Str(c, 0); break;
    case kVariable:
    case kVariableOrNamed:
      sourceVariable = SourceVariable(rt, in, source, Int(c, 3));
      fromVariable = true;
      text = ReadString(rt, in, sourceVariable);
      break;
    case kPlayerEntry:
      StartTextEntry(rt, in, target, std::move(result), ReadInteger(rt, in, Int(c, 3)), flags & kCancelAllowed);
      result.clear();
      break;
    default: break;
  }

  switch (operation) {
    case kFirstLine:
    case kTakeFirstLine:
    case kTakeFirstCharacter: {
      TextSplit split = operation == kTakeFirstCharacter ? SplitFirstCharacter(text) : SplitFirstLine(text);
      if (operation != kFirstLine && fromVariable) WriteString(rt, in, sourceVariable, split.rest);
      text = std::move(split.head);
      break;
    }
    case kReadFile: {
      std::string contents;
      text = ReadGameTextFile(rt.files, text, contents) ? std::move(contents) : std::string("<NoFile>");
      break;
    }
    case kWriteFile: WriteTextFile(rt, text, result); return StepResult::Continue;
    case kListFolder: text = ListGameFolder(rt.files, text); break;
    default: break;
  }

  result += ExpandTextCodes(rt, text, in.mapEventNumber, in.commonEventNumber, in.mapNumber);
  WriteString(rt, in, target, result);
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {122, "String", &StringOperation},
};

}  // namespace

std::span<const CommandEntry> StringCommands() { return kEntries; }

}  // namespace lantern
