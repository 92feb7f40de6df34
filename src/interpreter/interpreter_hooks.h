// What the interpreter needs from subsystems above it (map, characters,
// transitions) and the frame flags it shares with the scene loop. The
// default hooks describe "no map loaded, nothing moving"; the runtime
// installs a subclass once those subsystems exist (`Runtime::interpreterHooks`,
// may be null).
#pragma once

#include <cstdint>
#include <string>

#include "data/command.h"

namespace lantern {

struct Runtime;

/// Flags of the scene loop that the interpreter reads and sets. Cleared at
/// the start of each game cycle; a load replaces the state under the
/// interpreter and sets `frameAbort`.
struct FrameFlags {
  int8_t runState = 1;         ///< 1 running, 0 return to the title, -1 quit
  bool frameAbort = false;     ///< the state under the interpreter was replaced this frame
  bool restarted = false;      ///< after a return to the title or a load
  int32_t commandsThisFrame = 0;  ///< event commands dispatched this frame (cleared per frame)
  /// Passes the runaway guard still has to charge for long strings the
  /// commands read or wrote (one per `Runtime::stringBytesPerPass` bytes of each).
  int64_t stringPasses = 0;
  bool pageRefreshRequested = false;  ///< set by variable commands; the map update performs and clears it
};

/// A player text entry opened by a string operation, finished by whichever
/// interpreter takes its turn first after the player confirms or cancels.
struct PendingTextEntry {
  bool active = false;
  std::string prefix;      ///< text put before the entered text (Shift-JIS)
  int32_t target = 0;      ///< VariableId written through the finishing interpreter
};

class InterpreterHooks {
 public:
  virtual ~InterpreterHooks() = default;
  /// True while the player or any map character executes a move route.
  virtual bool AnyMoveRouteRunning(Runtime&) { return false; }
  /// Performs a pending page refresh of the map (pages and parallel common events).
  virtual void RefreshPagesIfPending(Runtime&) {}
  /// First map character with a start request: clears a non-auto-start
  /// request, turns the event toward the player (remembering its facing) and
  /// gives its event number and page commands.
  virtual bool TakeMapEventStart(Runtime&, int32_t& eventNumber, Script& commands) { return false; }
  /// After the main interpreter's event ended: event `mapEvent` of the
  /// current map (if present) gets back the facing it had before.
  virtual void RestoreFacing(Runtime&, int32_t mapEvent) {}
  /// Commands of page `page` of map event `mapEvent` of the current map;
  /// false when the event or the page does not exist.
  virtual bool MapEventPage(Runtime&, int32_t mapEvent, int32_t page, Script& commands) { return false; }
  /// Requests the start of map event `mapEvent` (no effect when absent).
  virtual void RequestMapEventStart(Runtime&, int32_t mapEvent) {}
};

}  // namespace lantern
