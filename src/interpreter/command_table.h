// Registration of event command handlers: one table {code, name, handler}
// drives dispatch, tracing and diagnostics. Each command family exports its
// entries from its own source file; command_table.cpp joins them.
#pragma once

#include <cstdint>
#include <span>

#include "data/command.h"

namespace lantern {

struct Runtime;
struct Interpreter;

/// What a handler tells the interpreter.
enum class StepResult {
  Continue,  ///< the line advances and the next command runs in this turn
  Yield,     ///< the turn ends; the same line runs again next turn unless the handler moved it
};

/// A handler reads its arguments from `command` (`Int(command, i)`,
/// `Str(command, i)`: missing arguments read 0 / empty) and variables through
/// the interpreter's relative access (interpreter.h). Only handlers that jump
/// on purpose change `in.line`.
using CommandHandler = StepResult (*)(Runtime& rt, Interpreter& in, const EventCommand& command);

struct CommandEntry {
  int32_t code;
  const char* name;  ///< short English name for traces and diagnostics
  CommandHandler handler;
};

// Entries of each command family, defined in that family's source file.
std::span<const CommandEntry> FlowCommands();      // flow.cpp, calls.cpp: 111 112 170–172 176 180 202 210–213 401 402 420 421 498 499
std::span<const CommandEntry> VariableCommands();  // variables.cpp: 121
std::span<const CommandEntry> StringCommands();    // strings.cpp: 122
std::span<const CommandEntry> DatabaseCommands();  // database.cpp: 250
std::span<const CommandEntry> ScreenCommands();    // screen.cpp: 151 160–162 174 175 177 178 240 280 281
std::span<const CommandEntry> SoundCommands();     // sound.cpp: 140
std::span<const CommandEntry> SaveCommands();      // save_commands.cpp: 220 221 222
std::span<const CommandEntry> PictureCommands();   // pictures.cpp: 150
std::span<const CommandEntry> WindowCommands();    // windows.cpp: 101 102 104 105 123
std::span<const CommandEntry> TransferPartyCommands();  // transfer_party.cpp: 130 173 270
std::span<const CommandEntry> EngineValueCommands();  // engine_value.cpp: 124
std::span<const CommandEntry> MoveCommands();  // move_commands.cpp: 201 230 231
std::span<const CommandEntry> DownloadCommands();  // download_command.cpp: 260

/// Every registered command in code order.
std::span<const CommandEntry> CommandTable();
/// The entry of a code, or null for a code without a handler (no effect).
const CommandEntry* FindCommand(int32_t code);

}  // namespace lantern
