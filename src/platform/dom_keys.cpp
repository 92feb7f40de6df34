/*
 * Turns a browser KeyboardEvent.code into a USB HID usage and then, through DikFromSdlScancode,
 * into a DirectInput scan code. Letter and digit codes are computed from their last character.
 * Every other code is found by a linear search of a fixed table, where several spellings of one
 * key share a usage. JapaneseLayoutFromKey guesses the keyboard layout from the character one key
 * produces.
 */
#include "platform/dom_keys.h"

#include <array>

#include "platform/keys.h"

namespace lantern {
namespace {

struct DomKey {
  std::string_view code;
  int usage;  // USB HID usage, the number DikFromSdlScancode takes
};

// Letters and digits are worked out; these are the other keys.
constexpr DomKey kDomKeys[] = {
    {"Enter", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"Minus", 45}, {"Equal", 46}, {"BracketLeft", 47}, {"BracketRight", 48}, {"Backslash", 49},
    {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53}, {"Comma", 54}, {"Period", 55},
    {"Slash", 56}, {"CapsLock", 57},
    {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63},
    {"F7", 64}, {"F8", 65}, {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PrintScreen", 70}, {"ScrollLock", 71}, {"Pause", 72}, {"Insert", 73}, {"Home", 74},
    {"PageUp", 75}, {"Delete", 76}, {"End", 77}, {"PageDown", 78},
    {"ArrowRight", 79}, {"ArrowLeft", 80}, {"ArrowDown", 81}, {"ArrowUp", 82},
    {"NumLock", 83}, {"NumpadDivide", 84}, {"NumpadMultiply", 85}, {"NumpadSubtract", 86},
    {"NumpadAdd", 87}, {"NumpadEnter", 88},
    {"Numpad1", 89}, {"Numpad2", 90}, {"Numpad3", 91}, {"Numpad4", 92}, {"Numpad5", 93},
    {"Numpad6", 94}, {"Numpad7", 95}, {"Numpad8", 96}, {"Numpad9", 97}, {"Numpad0", 98},
    {"NumpadDecimal", 99}, {"IntlBackslash", 100}, {"ContextMenu", 101}, {"Power", 102},
    {"NumpadEqual", 103}, {"F13", 104}, {"F14", 105}, {"F15", 106},
    {"AudioVolumeMute", 127}, {"VolumeMute", 127}, {"AudioVolumeUp", 128}, {"VolumeUp", 128},
    {"AudioVolumeDown", 129}, {"VolumeDown", 129}, {"NumpadComma", 133},
    {"IntlRo", 135}, {"KanaMode", 136}, {"IntlYen", 137}, {"Convert", 138}, {"NonConvert", 139},
    {"Lang3", 146}, {"Lang4", 147}, {"Lang5", 148},
    {"ControlLeft", 224}, {"ShiftLeft", 225}, {"AltLeft", 226}, {"MetaLeft", 227}, {"OSLeft", 227},
    {"ControlRight", 228}, {"ShiftRight", 229}, {"AltRight", 230}, {"MetaRight", 231}, {"OSRight", 231},
    {"MediaTrackNext", 258}, {"MediaStop", 260}, {"MediaPlayPause", 261}, {"MediaSelect", 263},
    {"LaunchMail", 265}, {"LaunchApp2", 266}, {"LaunchApp1", 267}, {"BrowserSearch", 268},
    {"BrowserHome", 269}, {"BrowserBack", 270}, {"BrowserForward", 271}, {"BrowserStop", 272},
    {"BrowserRefresh", 273}, {"BrowserFavorites", 274}, {"Sleep", 282},
};

int UsageOf(std::string_view code) {
  // "KeyA" to "KeyZ" give usages 4 to 29.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return 4 + (code[3] - 'A');
  // Usages run 1 to 9 and then 0: "Digit1" is 30, "Digit9" is 38 and "Digit0" is 39.
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  for (const DomKey& k : kDomKeys)
    if (k.code == code) return k.usage;
  // Unknown codes, and the empty string, give 0.
  return 0;
}

}  // namespace

uint8_t DikFromDomCode(std::string_view code, bool japaneseLayout) {
  const int usage = UsageOf(code);
  // A code with no usage gives 0 without asking DikFromSdlScancode.
  return usage ? DikFromSdlScancode(usage, japaneseLayout) : 0;
}

std::optional<bool> JapaneseLayoutFromKey(std::string_view code, std::string_view key) {
  // Only the key right of P tells the layout: it reads "@" or "`" on a Japanese layout and "[" or
  // "{" on a US one. Any other character or key tells nothing.
  if (code != "BracketLeft") return std::nullopt;
  if (key == "@" || key == "`") return true;
  if (key == "[" || key == "{") return false;
  return std::nullopt;
}

}  // namespace lantern
