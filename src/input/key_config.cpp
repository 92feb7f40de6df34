/*
 * Maps three configurable buttons to keyboard codes (scan code plus 100) and to pad codes
 * 301..308, stored as the single bit 0x10 shifted by code minus 301. Setting a code range-checks
 * it and swaps it away from any other button holding it, so no two buttons share one. The getters
 * turn the stored values back into codes or display names.
 */
#include "input/key_config.h"

#include <string_view>

#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {
namespace {

constexpr int kFirstPadCode = 301;
constexpr int kPadButtons = 8;

struct NamedKey {
  uint8_t scanCode;
  std::string_view name;  // UTF-8
};

// Scan codes 2..10 are the digits 1..9 and are computed instead.
// clang-format off
constexpr NamedKey kKeyNames[] = {
    {0x01, "ESC"}, {0x0B, "0"}, {0x0C, "-"}, {0x0E, "BS"}, {0x0F, "TAB"},
    {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {0x14, "T"}, {0x15, "Y"},
    {0x16, "U"}, {0x17, "I"}, {0x18, "O"}, {0x19, "P"}, {0x1A, "["}, {0x1B, "]"},
    {0x1C, "Enter"}, {0x1D, "左Ctrl"}, {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"},
    {0x21, "F"}, {0x22, "G"}, {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"},
    {0x27, "；"}, {0x2A, "左Shift"}, {0x2B, "\\"}, {0x2C, "Z"}, {0x2D, "X"},
    {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, "，"},
    {0x34, "."}, {0x35, "/"}, {0x36, "右Shift"}, {0x38, "左Alt"}, {0x39, "SPACE"},
    {0x3A, "Caps"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"},
    {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"},
    {0x44, "F10"}, {0x46, "Scroll"}, {0x57, "F11"}, {0x58, "F12"}, {0x7D, "\\"},
    {0x90, "^"}, {0x91, "@"}, {0x92, "："}, {0x9D, "右Ctrl"}, {0xB8, "右Alt"},
    {0xC5, "Pause"}, {0xC7, "HOME"}, {0xC8, "↑"}, {0xC9, "PageUp"}, {0xCB, "←"},
    {0xCD, "→"}, {0xCF, "END"}, {0xD0, "↓"}, {0xD1, "PageDown"}, {0xD3, "DEL"},
};
// clang-format on

bool ValidButton(int button) {
  // Only buttons 0..2 are configurable; the fourth button is not.
  return button >= 0 && button < 3;
}

int PadCodeOfBit(uint32_t bit) {
  // Only a value with exactly one matching bit maps to a code; zero or combined bits give 0.
  for (int n = 0; n < kPadButtons; ++n)
    if (bit == (0x10u << n)) return kFirstPadCode + n;
  return 0;
}

}  // namespace

int SetButtonKey(KeyConfig& config, int code, int button, bool keyboard, Reporter* reporter) {
  // Out-of-range codes are reported only when a reporter is given and leave the configuration
  // unchanged.
  if (keyboard ? (code < 100 || code > 255) : (code < kFirstPadCode || code >= kFirstPadCode + kPadButtons)) {
    if (reporter) {
      reporter->ErrorNotice(
          keyboard ? LANTERN_SJIS("ERROR:キー設定(キーボード)で範囲外(100～255外)の値を与えました")
                   : LANTERN_SJIS("ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"),
          "");
    }
    return 0;
  }
  if (!ValidButton(button)) return 0;
  // Checked in button order against the list as it stands, so a code held
  // by another button swaps the two.
  auto assign = [&](auto& list, auto value) {
    auto old = list[button];
    for (int other = 0; other < 3; ++other)
      if (other != button && list[other] == value) list[other] = old;
    list[button] = value;
    return static_cast<int>(value);
  };
  if (keyboard) return assign(config.keyboard, static_cast<int32_t>(code));
  return assign(config.padBits, 0x10u << (code - kFirstPadCode));
}

int GetButtonKey(const KeyConfig& config, int button, bool keyboard) {
  if (!ValidButton(button)) return 0;
  return keyboard ? config.keyboard[button] : PadCodeOfBit(config.padBits[button]);
}

std::string GetButtonKeyName(const KeyConfig& config, int button, bool keyboard) {
  if (!ValidButton(button)) return {};
  if (keyboard) return KeyName(config.keyboard[button] - 100);
  int pad = PadCodeOfBit(config.padBits[button]);
  if (pad == 0) return {};
  // The number is 1-based: bit 0x40 is code 303 and is shown as 3 after the prefix.
  return LANTERN_SJIS("ボタン") + std::to_string(pad - kFirstPadCode + 1);
}

std::string KeyName(int scanCode) {
  // The digit row is computed: scan code 2 plus 47 is the character code of '1', and scan code 10
  // gives '9'.
  if (scanCode >= 2 && scanCode <= 10) return std::string(1, static_cast<char>(scanCode + 47));
  // Linear search of the table; a scan code not listed yields an empty name.
  for (const auto& key : kKeyNames)
    if (key.scanCode == scanCode) return SystemText(key.name);
  return {};
}

}  // namespace lantern
