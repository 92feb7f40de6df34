// Save and load commands: saving, loading (and loading as the start of a
// replay), and reading and writing single values inside saves.
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "persistence/save_game.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

// Element `i` names either a string variable holding a file name (slot 0)
// or, through its integer value, a slot number.
struct Target {
  int32_t slot = 0;
  std::string name;
};
Target ReadTarget(Runtime& rt, Interpreter& in, const EventCommand& c, size_t i, std::string_view defaultName) {
  std::string text = ReadString(rt, in, Int(c, i));
  if (text != kErrorText) return {0, std::move(text)};
  return {ReadInteger(rt, in, Int(c, i)), std::string(defaultName)};
}

// The VariableId inside the save: element 3, read through a variable when
// element 4 says so.
int32_t SavedId(Runtime& rt, Interpreter& in, const EventCommand& c) {
  if (c.ints.size() >= 5 && (Int(c, 4) & 1)) return ReadInteger(rt, in, Int(c, 3));
  return Int(c, 3);
}

StepResult SaveOrLoad(Runtime& rt, Interpreter& in, const EventCommand& c) {
  Target t = ReadTarget(rt, in, c, 2, kDefaultSavePrefix);
  switch (Int(c, 1)) {
    case 0: SaveGame(rt, t.slot, true, t.name); break;
    // A successful load aborts the frame; the loaded state goes live once
    // the scripts have stopped, with nothing of the running event left.
    case 1: LoadGame(rt, t.slot, LoadMode::Apply, t.name); break;
    case 2:
      if (LoadGame(rt, t.slot, LoadMode::Replay, t.name)) rt.frame.frameAbort = true;
      break;
    default: break;
  }
  return StepResult::Continue;
}

StepResult ReadFromSave(Runtime& rt, Interpreter& in, const EventCommand& c) {
  Target t = ReadTarget(rt, in, c, 2, {});
  const int32_t id = SavedId(rt, in, c);
  const int32_t dest = Int(c, 1);
  if (ReadString(rt, in, dest) == kErrorText) {
    WriteInteger(rt, in, dest, ReadSaveVariable(rt, t.slot, id, t.name));
  } else {
    WriteString(rt, in, dest, ReadSaveString(rt, t.slot, id, t.name));
  }
  return StepResult::Continue;
}

StepResult WriteIntoSave(Runtime& rt, Interpreter& in, const EventCommand& c) {
  Target t = ReadTarget(rt, in, c, 2, {});
  const int32_t id = SavedId(rt, in, c);
  std::string text = ReadString(rt, in, Int(c, 1));
  if (text == kErrorText) {
    WriteSaveVariable(rt, t.slot, id, ReadInteger(rt, in, Int(c, 1)), t.name);
  } else {
    WriteSaveString(rt, t.slot, id, text, t.name);
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {220, "SaveOrLoad", SaveOrLoad},
    {221, "ReadFromSave", ReadFromSave},
    {222, "WriteIntoSave", WriteIntoSave},
};

}  // namespace

std::span<const CommandEntry> SaveCommands() { return kEntries; }

}  // namespace lantern
