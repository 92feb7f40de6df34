// The headless input script: one event per line, `FRAME ACTION ARG...`.
// See docs/keys.md for the actions and key names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace lantern {

struct ScriptEvent {
  enum class Action { Down, Up, Mouse, Wheel, Text, Cancel, Close };
  int64_t frame = 0;
  Action action = Action::Down;
  ScriptKey key;     // Down, Up
  int x = 0, y = 0;  // Mouse; x is the notch count of Wheel
  std::string text;  // Text (UTF-8)
  int line = 0;      // 1-based line of the script it came from
  bool tapRelease = false;  // the release half of a `tap`
};

// Parses a whole script. Events come out in the order they take effect:
// by frame, the releases of taps first, then in the order of their lines.
// On an unreadable line returns false and sets `error` to a message naming
// the line number and its text.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace lantern
