// A runtime with common events, for tests that run small scripts: build
// command lists with the helpers below, add them as common events, then run
// frames the way the scene loop does (parallel common events, then the main
// interpreter).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/command.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_variable_hooks.h"
#include "variables/variable_access.h"
#include "runtime/runtime.h"
#include "support/recording_reporter.h"

namespace lantern::testing {

// VariableIds.
constexpr int32_t V(int32_t i) { return 2000000 + i; }        // normal variable i
constexpr int32_t S(int32_t i) { return 3000000 + i; }        // string variable i
constexpr int32_t CSelf(int32_t n) { return 1600000 + n; }    // self variable n of the running common event

// Command builders. `indent` places the command in a block.
EventCommand Cmd(int32_t code, std::vector<int32_t> args = {}, std::vector<std::string> strings = {},
                 int8_t indent = 0);
EventCommand At(int8_t indent, EventCommand command);
EventCommand Let(int32_t target, int32_t value);     // target = value (code 121)
EventCommand Add(int32_t target, int32_t value);     // target += value
EventCommand Copy(int32_t target, int32_t source);   // target = integer read of source
EventCommand SetText(int32_t target, std::string text);  // string variable = text (code 122)
// Integer branch with one condition: left `op` right (right a literal when `literal`).
EventCommand IfInt(int32_t left, int32_t op, int32_t right, bool literal = true);
EventCommand Case(int32_t number);
EventCommand BranchEnd();
EventCommand LoopStart();
EventCommand LoopEnd();
EventCommand CallCommon(int32_t number, std::vector<int32_t> intArgs = {}, std::vector<int32_t> textArgs = {});
EventCommand Wait(int32_t frames);

// Trigger bytes of common events.
constexpr uint8_t Trigger(int kind, int op = 0) { return static_cast<uint8_t>(((op & 0xF) << 4) | (kind & 0xF)); }

// A parallel common event that adds 1 to variable 0 in every frame the
// game's logic runs.
inline CommonEvent FrameCountingEvent() {
  CommonEvent e;
  e.trigger = Trigger(3);
  e.conditionVariable = 2000000;
  CommandList commands = {Add(V(0), 1)};
  commands.push_back(EventCommand{});
  e.commands = Script(std::move(commands));
  return e;
}

class ScriptGame {
 public:
  ScriptGame();
  ScriptGame(const ScriptGame&) = delete;
  ScriptGame& operator=(const ScriptGame&) = delete;

  // Appends a common event; returns its number.
  int32_t AddCommonEvent(CommandList commands, uint8_t trigger = 0, int32_t conditionVariable = 2000000,
                         int32_t conditionValue = 0);
  // A fresh interpreter record (auto-start list) and the parallel holders,
  // as a new game cycle and the first map load make them.
  void Begin();
  // One frame of the scene loop's script part.
  void RunFrame();
  void RunFrames(int count);

  int32_t Var(int32_t index);
  std::string Text(int32_t index);
  // Notices shown so far, first lines only (UTF-8).
  std::vector<std::string> NoticeLines() const;

  RecordingReporter reporter;
  Runtime rt;
  InterpreterVariableHooks variableHooks{rt};  // error notices get the location line
};

// ---- definitions (header-only: only interpreter-level tests include this) ----

inline EventCommand Cmd(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings, int8_t indent) {
  EventCommand c;
  c.ints.push_back(code);
  c.ints.insert(c.ints.end(), args.begin(), args.end());
  c.strings = std::move(strings);
  c.indent = indent;
  return c;
}

inline EventCommand At(int8_t indent, EventCommand command) {
  command.indent = indent;
  return command;
}

// Flag word of code 121: 0x4 / 0x8 literal operands, assignment operator in
// bits 8–11.
inline EventCommand Let(int32_t target, int32_t value) { return Cmd(121, {target, value, 0, 0x4 | 0x8}); }
inline EventCommand Add(int32_t target, int32_t value) { return Cmd(121, {target, value, 0, 0x4 | 0x8 | (1 << 8)}); }
inline EventCommand Copy(int32_t target, int32_t source) { return Cmd(121, {target, source, 0, 0x8}); }
inline EventCommand SetText(int32_t target, std::string text) { return Cmd(122, {target, 0, 0}, {std::move(text)}); }

inline EventCommand IfInt(int32_t left, int32_t op, int32_t right, bool literal) {
  return Cmd(111, {1, left, right, (op & 0xF) | (literal ? 0x10 : 0)});
}
inline EventCommand Case(int32_t number) { return Cmd(401, {number}); }
inline EventCommand BranchEnd() { return Cmd(499); }
inline EventCommand LoopStart() { return Cmd(170); }
inline EventCommand LoopEnd() { return Cmd(498); }
inline EventCommand Wait(int32_t frames) { return Cmd(180, {frames}); }

inline EventCommand CallCommon(int32_t number, std::vector<int32_t> intArgs, std::vector<int32_t> textArgs) {
  std::vector<int32_t> args = {500000 + number,
                               static_cast<int32_t>((intArgs.size() & 0xF) | ((textArgs.size() & 0xF) << 4))};
  args.insert(args.end(), intArgs.begin(), intArgs.end());
  args.insert(args.end(), textArgs.begin(), textArgs.end());
  return Cmd(210, args);
}

inline ScriptGame::ScriptGame() {
  rt.reporter = &reporter;
  rt.variableHooks = &variableHooks;
  rt.databases.errors.reporter = &reporter;
}

inline int32_t ScriptGame::AddCommonEvent(CommandList commands, uint8_t trigger, int32_t conditionVariable,
                                   int32_t conditionValue) {
  CommonEvent ev;
  ev.number = rt.commonEvents.Count();
  ev.trigger = trigger;
  ev.conditionVariable = conditionVariable;
  ev.conditionValue = conditionValue;
  ev.commands = Script(std::move(commands));
  rt.commonEvents.events.push_back(std::move(ev));
  return rt.commonEvents.Count() - 1;
}

inline void ScriptGame::Begin() {
  ResetInterpreterRecord(rt);
  SetUpParallelCommonEvents(rt);
}

inline void ScriptGame::RunFrame() {
  rt.frame.commandsThisFrame = 0;
  RunParallelCommonEvents(rt);
  RunMainInterpreter(rt);
}

inline void ScriptGame::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

inline int32_t ScriptGame::Var(int32_t index) { return ReadInt(rt, V(index)); }
inline std::string ScriptGame::Text(int32_t index) { return ReadString(rt, S(index)); }

inline std::vector<std::string> ScriptGame::NoticeLines() const {
  std::vector<std::string> lines;
  for (const auto& n : reporter.notices) lines.push_back(n.first);
  return lines;
}

}  // namespace lantern::testing
