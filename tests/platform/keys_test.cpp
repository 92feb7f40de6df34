/*
 * Tests the two key tables: LookupScriptKey maps the exact, case-sensitive key names of input
 * scripts to a device and code, and DikFromSdlScancode maps an SDL scancode to a keyboard scan
 * code under a US or a Japanese layout. Pad and mouse codes are bit flags, from Pad1 0x10 up to
 * Pad12 0x8000, and mouse buttons 1, 2 and 4. The last test ties the two tables together,
 * requiring each sampled script key to come from some SDL scancode.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace lantern {
namespace {

using Device = ScriptKey::Device;

TEST(Keys, ScriptKeyNamesResolve) {
  struct Row {
    const char* name;
    Device device;
    uint32_t code;
  } rows[] = {
      {"A", Device::Keyboard, 0x1E},          {"Z", Device::Keyboard, 0x2C},
      {"X", Device::Keyboard, 0x2D},          {"0", Device::Keyboard, 0x0B},
      {"1", Device::Keyboard, 0x02},          {"9", Device::Keyboard, 0x0A},
      {"Enter", Device::Keyboard, 0x1C},      {"Space", Device::Keyboard, 0x39},
      {"Escape", Device::Keyboard, 0x01},     {"Backspace", Device::Keyboard, 0x0E},
      {"Insert", Device::Keyboard, 0xD2},     {"Tab", Device::Keyboard, 0x0F},
      {"Up", Device::Keyboard, 0xC8},         {"Down", Device::Keyboard, 0xD0},
      {"Left", Device::Keyboard, 0xCB},       {"Right", Device::Keyboard, 0xCD},
      {"LeftShift", Device::Keyboard, 0x2A},  {"RightShift", Device::Keyboard, 0x36},
      {"LeftCtrl", Device::Keyboard, 0x1D},   {"RightCtrl", Device::Keyboard, 0x9D},
      {"F1", Device::Keyboard, 0x3B},         {"F10", Device::Keyboard, 0x44},
      {"F11", Device::Keyboard, 0x57},        {"F12", Device::Keyboard, 0x58},
      {"Numpad0", Device::Keyboard, 0x52},    {"Numpad2", Device::Keyboard, 0x50},
      {"Numpad8", Device::Keyboard, 0x48},    {"Kanji", Device::Keyboard, 0x94},
      {"Pad1", Device::Pad, 0x10},            {"Pad12", Device::Pad, 0x8000},
      {"PadUp", Device::Pad, 8},              {"PadDown", Device::Pad, 1},
      {"PadLeft", Device::Pad, 2},            {"PadRight", Device::Pad, 4},
      {"MouseLeft", Device::Mouse, 1},        {"MouseRight", Device::Mouse, 2},
      {"MouseMiddle", Device::Mouse, 4},
  };
  for (const auto& r : rows) {
    // An empty optional means the name is not known.
    auto key = LookupScriptKey(r.name);
    ASSERT_TRUE(key.has_value()) << r.name;
    EXPECT_EQ(key->device, r.device) << r.name;
    EXPECT_EQ(key->code, r.code) << r.name;
  }
}

TEST(Keys, UnknownScriptKeyNamesAreRefused) {
  // Refused: empty, wrong case, F keys out of range or with a leading zero, Pad0 and Pad13,
  // Numpad10, bare prefixes, a sign, and a symbol.
  for (const char* name : {"", "a", "enter", "F0", "F13", "F01", "Pad0", "Pad13", "Numpad10", "Numpad",
                           "Pad-1", "ENTER", "Mouse", "!"})
    EXPECT_FALSE(LookupScriptKey(name).has_value()) << name;
}

TEST(Keys, SdlScancodesMapToScanCodes) {
  struct Row {
    int sdl;
    uint8_t us, japanese;
  } rows[] = {
      {4, 0x1E, 0x1E},    // A
      {29, 0x2C, 0x2C},   // Z
      {40, 0x1C, 0x1C},   // Return
      {44, 0x39, 0x39},   // Space
      {82, 0xC8, 0xC8},   // Up
      {88, 0x9C, 0x9C},   // keypad Enter
      {98, 0x52, 0x52},   // keypad 0
      {228, 0x9D, 0x9D},  // right Ctrl
      {46, 0x0D, 0x90},   // = / ^
      {47, 0x1A, 0x91},   // [ / @
      {52, 0x28, 0x92},   // ' / :
      {53, 0x29, 0x94},   // ` / Hankaku-Zenkaku
      {137, 0x7D, 0x7D},  // Yen
      {138, 0x79, 0x79},  // Henkan
      {139, 0x7B, 0x7B},  // Muhenkan
      {136, 0x70, 0x70},  // Katakana/Hiragana
      {148, 0x94, 0x94},  // Hankaku/Zenkaku key code
      {0, 0, 0},          {-5, 0, 0}, {100000, 0, 0},
  };
  for (const auto& r : rows) {
    // The second argument picks the Japanese layout; most keys map the same either way,
    // punctuation keys differ, and scancodes out of range (0, negative, huge) give 0.
    EXPECT_EQ(DikFromSdlScancode(r.sdl, false), r.us) << r.sdl;
    EXPECT_EQ(DikFromSdlScancode(r.sdl, true), r.japanese) << r.sdl;
  }
}

TEST(Keys, EveryScriptKeyIsReachableFromSomeSdlKey) {
  // A key the input script can press must also exist on a real keyboard.
  for (const char* name : {"A", "M", "5", "Enter", "Insert", "RightCtrl", "F12", "Numpad9", "Kanji"}) {
    // Every name here is in the table, so the optional is dereferenced directly.
    uint32_t code = LookupScriptKey(name)->code;
    bool found = false;
    // Tries scancodes 0 to 511 under both layouts, stopping at the first that gives the code.
    for (int sc = 0; sc < 512 && !found; ++sc)
      found = DikFromSdlScancode(sc, false) == code || DikFromSdlScancode(sc, true) == code;
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
}  // namespace lantern
