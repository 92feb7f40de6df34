// The event interpreter: one executing context per running script (the main
// interpreter, parallel common events, parallel map-event pages and called
// children), its per-frame turn, and the main interpreter's choice of the
// next event.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/command.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/script_context.h"
#include "presentation/transitions/transition.h"
#include "variables/variable_access.h"

namespace lantern {

struct Runtime;

/// Commands one turn may execute before the runaway notice and a pause.
inline constexpr int kCommandsPerTurn = 50000;
/// Frames an interpreter pauses after the runaway notice.
inline constexpr int kRunawayPauseFrames = 120;
/// A string the commands read or write costs the guard one extra pass per
/// this many bytes (a string at the 16 MiB cap: 256 passes).
inline constexpr size_t kStringBytesPerPass = size_t{64} << 10;
/// Nesting depth of called events beyond which a call is refused with a
/// notice (an event that calls itself forever would exhaust the stack).
inline constexpr int kMaxCallDepth = 1000;
/// The interpreter record (main event object): the main interpreter and what
/// the main interpreter keeps for the rest of the engine. Replaced by a fresh
/// default at every game cycle and by a load.
struct InterpreterRecord {
  Interpreter main = [] {
    Interpreter i;
    i.picksEvents = true;
    return i;
  }();
  /// Common event reserved by code 211; only numbers of 1 or more are taken up.
  int32_t reservedCommonEvent = 0;
  /// Map events keep their own movement while the main interpreter runs an
  /// event (codes 230 and 231; saved).
  bool ownMovement = false;
  /// Location of the command last started by the main interpreter
  /// (the second line of script error notices).
  int32_t locationMapEvent = -1;
  int32_t locationCommonEvent = -1;
  int32_t locationLine = 0;
  /// Set once the refused-call notice was shown this frame.
  bool callDepthNoticeShown = false;
  /// A player text entry waiting to be finished by an interpreter's turn.
  PendingTextEntry textEntry;
  /// Current music and background sound numbers (-1 none); saved with the game.
  int32_t musicNumber = -1;
  int32_t backgroundSoundNumber = -1;
  /// The last transition setting (code 160); a loaded game sets it again.
  TransitionSetting transition;
  /// The camera does not follow the player and scroll requests are ignored (saved).
  bool cameraLocked = false;
  /// Every interpreter waits while the map scrolls (the scroll command's wait flag).
  bool scrollWait = false;
  /// Party graphics remembered by the party command (Shift-JIS, place order).
  std::vector<std::string> rememberedPartyGraphics;
};

/// One holder per common event of trigger kind 2 or 3 on the current map.
struct ParallelCommonEvent {
  int32_t commonEvent = 0;
  bool active = false;  ///< the trigger holds: the interpreter exists
  Interpreter interpreter;
};

/// The current map's parallel common events. Rebuilt when a map is loaded.
struct ParallelCommonEvents {
  std::vector<ParallelCommonEvent> holders;
};

// ---- one interpreter ----------------------------------------------------

/// Clears the line, the waits, the script, children and loops; map 0,
/// both event numbers -1, branch results 0. Keeps picksEvents and callDepth.
void Reset(Interpreter& in);
/// Reset, then runs `commands` for the given map event / common event on the
/// current map from line 0.
void Start(Runtime& rt, Interpreter& in, Script commands, int32_t mapEvent, int32_t commonEvent);
/// One turn of the interpreter for this frame.
void Step(Runtime& rt, Interpreter& in);
/// Ends the running event (the main interpreter gives the event's character
/// its old facing back).
void EndEvent(Runtime& rt, Interpreter& in);
/// Moves `line` to the last command before the next one at the current
/// command's indent, so that the line advance lands on it.
void SkipBlock(Interpreter& in);

// Variable access with interpreter-relative numbers.
int32_t ReadInteger(Runtime& rt, const Interpreter& in, int32_t id);
std::string ReadString(Runtime& rt, const Interpreter& in, int32_t id);
void WriteInteger(Runtime& rt, const Interpreter& in, int32_t id, int32_t value);
void WriteString(Runtime& rt, const Interpreter& in, int32_t id, std::string_view value);

/// Shows an error notice whose second line is the location line.
void ScriptError(Runtime& rt, std::string_view line1);
/// An error shown only in test play, under the test-play heading.
void TestPlayError(Runtime& rt, std::string_view line2);

// ---- the main interpreter and the frame ----------------------------------

/// "処理地点:【マップEv %d コモンEv %d 行%d】..." with the recorded location (Shift-JIS).
std::string LocationLine(const Runtime& rt);
/// The main interpreter's turn of this frame.
void RunMainInterpreter(Runtime& rt);
/// Chooses and starts the next event of the idle main interpreter.
void PickNextEvent(Runtime& rt, Interpreter& in);
/// Evaluates the trigger condition of a common event: auto-start operators
/// when `parallelSet` is false, parallel operators otherwise.
bool TriggerHolds(Runtime& rt, const CommonEvent& event, bool parallelSet);

/// Builds the holders for the common events of kind 2 and 3 and checks their
/// conditions (called when a map is loaded).
void SetUpParallelCommonEvents(Runtime& rt);
/// Re-checks kind-2 conditions: creates missing interpreters for conditions
/// that hold (keeping running ones), discards the others (a page refresh).
void RefreshParallelCommonEvents(Runtime& rt);
/// Every holder in list order: restart an idle interpreter, give it a turn.
void RunParallelCommonEvents(Runtime& rt);

/// A fresh interpreter record for a new game cycle or after a load, holding
/// copies of the auto-start common events of `rt.commonEvents`.
void ResetInterpreterRecord(Runtime& rt);

}  // namespace lantern
