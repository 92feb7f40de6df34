// The key configuration: one keyboard key and one pad button for each of
// the three reassignable buttons (confirm, cancel, sub), and the names the
// game shows for keys. Scripts reach it through system variables 52–57 and
// system strings 1–6.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lantern {

class Reporter;

// Keyboard codes are scan code + 100 (100..255); pad codes 301..308 name pad
// buttons 1..8, held here as their bits 0x10 << (code - 301). Part of the
// interpreter record: fresh at every game cycle, saved with the game.
struct KeyConfig {
  std::array<int32_t, 3> keyboard{144, 145, 146};     // Z, X, C
  std::array<uint32_t, 3> padBits{0x10, 0x20, 0x40};  // pad buttons 1, 2, 3

  bool operator==(const KeyConfig&) const = default;
};

// Assigns `code` to `button` (0..2) in the keyboard or the pad list; a
// button that held the code before takes this button's old value. An
// out-of-range code shows the error notice and changes nothing (result 0).
// Returns the value stored: the keyboard code, or the pad bit.
int SetButtonKey(KeyConfig& config, int code, int button, bool keyboard, Reporter* reporter);

// The keyboard code, or the pad code 301..308 (0 when the stored bit is none
// of the eight buttons). 0 for a button outside 0..2.
int GetButtonKey(const KeyConfig& config, int button, bool keyboard);

// Shift-JIS name of the assigned key ("ボタン1".."ボタン8" for the pad); empty
// when there is none.
std::string GetButtonKeyName(const KeyConfig& config, int button, bool keyboard);

// Shift-JIS name of a scan code as the game shows it; empty for codes
// without a name.
std::string KeyName(int scanCode);

}  // namespace lantern
