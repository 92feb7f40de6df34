// Per-frame update and drawing of the message and choice windows, and what
// other subsystems ask of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lantern {

struct Runtime;

/// True from the frame a message or choice window opens to the frame after
/// it closes. Transitions and other screen commands wait while it holds.
bool WindowBusy(const Runtime& rt);

/// Loads (again) the choice window's frame and cursor and the message
/// window's wait cursor from system database type 10, clearing both windows'
/// flags and counters; an open message is shown again from its start.
void ReloadWindowGraphics(Runtime& rt);
/// The choice window, then the message window (once per frame).
void UpdateWindows(Runtime& rt);
void DrawMessageWindow(Runtime& rt);
void DrawChoiceWindow(Runtime& rt);

// ---- for the state dump -----------------------------------------------------

struct MessageView {
  bool open = false;
  std::string text;  ///< markers removed, Shift-JIS
  bool waiting = false;
};
struct ChoiceView {
  bool open = false;
  std::vector<std::string> rows;  ///< Shift-JIS
  int cursor = -1;
};
MessageView ViewMessage(const Runtime& rt);
ChoiceView ViewChoice(const Runtime& rt);

}  // namespace lantern
