// Screen transitions: the screen is frozen (its last picture stays while the
// scene is rebuilt behind it), then the frozen picture dissolves into the
// live scene over a number of frames, as a plain fade or through a rule
// image (dark parts of the rule give way first).
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

/// The transition state of the system state record.
struct ScreenTransition {
  int ruleHandle = -1;     ///< rule image graphic, −1 for none
  bool plainFade = true;   ///< no rule image chosen
  int32_t duration = 0;    ///< frames (sixtieths)
  int32_t remaining = -10; ///< counts down to −10
  bool running = false;
  bool waitFlag = false;   ///< scripts and the player wait while it runs
  int captured = -1;       ///< the frozen picture
  bool operator==(const ScreenTransition&) const = default;
};

/// The last transition setting, kept with the interpreter record so that a
/// loaded game finds it again.
struct TransitionSetting {
  int32_t ruleNumber = -1;  ///< system database type 11 entry; negative: plain fade
  int32_t duration = 0;
  bool wait = false;
  bool operator==(const TransitionSetting&) const = default;
};

/// Chooses the rule image (system database type 11, entry `ruleNumber`,
/// field 0; a negative number is a plain fade), the duration and the wait flag.
void SetTransition(Runtime& rt, int32_t ruleNumber, int32_t duration, bool wait);
/// Freezes the screen and captures it; false (try again next frame) while a
/// message or choice window is up or a transition runs.
bool PrepareTransition(Runtime& rt);
/// Starts the transition (preparing first when the screen is not frozen);
/// false while a transition runs.
bool StartTransition(Runtime& rt);
/// Every frame: the counter falls by the frame divider down to −10.
void UpdateTransition(Runtime& rt);
/// Last drawing step of a frame; ends the transition once its time is over.
void DrawTransition(Runtime& rt);
/// True while a transition with the wait flag runs.
bool TransitionHolds(const Runtime& rt);
/// True while a transition runs, with or without the wait flag.
bool TransitionRunning(const Runtime& rt);
/// Deletes the rule image and the captured screen (before the state is replaced).
void ReleaseTransition(Runtime& rt);

}  // namespace lantern
