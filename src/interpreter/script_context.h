// One executing context of the event interpreter: the line, the waits, the
// called children and the branch results of one running script. Plain data
// with value semantics, because the game copies and saves it whole. The map
// holds one by value in every map event (the script of its parallel page),
// which is why this record stands apart from the interpreter's functions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/command.h"
#include "variables/variable_access.h"

namespace lantern {

inline constexpr int kBranchLevels = 50;

/// One executing context. Plain data with value semantics.
struct Interpreter {
  bool picksEvents = false;  ///< only the main interpreter picks its own next event
  int32_t line = 0;
  bool waitWindow = false;    ///< a message or choice window this script opened is open
  bool waitMovement = false;  ///< until no character runs a move route
  bool waitKeyInput = false;  ///< a waiting key-input command re-runs every turn
  uint32_t windowTicket = 0;  ///< names this interpreter as the owner of the windows it waits on; 0 none
  int32_t mapNumber = 0;      ///< map the event started on (the map override of every access)
  int32_t mapEventNumber = -1;
  int32_t commonEventNumber = -1;
  int32_t waitFrames = 0;
  std::vector<Interpreter> children;  ///< called events; only the first runs
  std::array<int32_t, kBranchLevels> branchResults{};
  Script commands;  ///< empty while idle
  std::vector<CommonEvent> autoStartEvents;  ///< main interpreter: auto-start common events in number order
  std::vector<int8_t> loopStack;  ///< indents of loops entered and not left
  int callDepth = 0;  ///< 0 for a top-level interpreter, parent's + 1 for a child
  /// Line of the command last dispatched (a waiting key input is evaluated
  /// again with it); -1 before the first.
  int32_t dispatchedLine = -1;

  bool IsRunning() const { return !commands.empty(); }
  /// The context for interpreter-relative variable numbers.
  EventContext Context() const { return {mapEventNumber, commonEventNumber, mapNumber}; }
};

}  // namespace lantern
