// Test-play diagnostics and the title bar: the frame statistics in the
// title, the drawn frames per second (system variable 32), the replay clock,
// the debug overlay while F8 is held and the paged variable dump of F9.
// Normal play shows only the title and the statistics of F8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

struct Runtime;

/// Kept by the scene for the whole run.
struct TitleBarState {
  bool started = false;
  uint32_t countBase = 0;    // start of the second being counted
  int drawnThisSecond = 0;
  int shownMode = -1;        // the title-bar mode shown last (-1: none yet)
  int64_t drawnFrames = 0;   // drawn frames since the start (statistics cadence)
  int font = -1;             // overlay and replay clock
  int dumpFont = -1;         // the variable dump
};

/// The editor's home page in the plain title (left empty: see docs/diagnostics.md).
inline constexpr const char* kEditorAddress = "";

/// Once per drawn frame, before the frame is presented. `logicTimes` are the
/// logic times of the last five frames in milliseconds.
void UpdateTitleBar(Runtime& rt, TitleBarState& state, const std::array<int, 5>& logicTimes);

/// F9 in test play: draws the dump page by page, waiting for a key after each.
void ShowVariableDump(Runtime& rt, TitleBarState& state);

/// The load bar of the test-play title for a logic time of `ms` (UTF-8).
std::string LoadBar(int ms);
/// The window titles (UTF-8) of mode 0, of mode 1 in test play and of mode 1
/// in normal play.
std::string PlainTitle(const Runtime& rt);
std::string TestPlayStatistics(const Runtime& rt, int maxLogicMs);
std::string PlayStatistics(const Runtime& rt);
/// A window title (UTF-8) with its translation after it, when the player
/// reads another language.
std::string TranslatedTitle(const Runtime& rt, std::string_view title);
/// The dump's lines (Shift-JIS), in order.
std::vector<std::string> VariableDumpLines(Runtime& rt);

}  // namespace lantern
