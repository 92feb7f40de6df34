/*
 * Translates SDL scancode numbers into the DirectInput scan codes the game reads, and resolves the
 * input script's key names. Two 512-entry tables, US and Japanese, are built at compile time from
 * the pair lists. The Japanese table starts as a copy of the US one with a few places overwritten.
 * DikFromSdlScancode only indexes these tables. LookupScriptKey tries single characters, then the
 * named keys, then the numbered F, Numpad and Pad patterns. Nothing is set up or changed at run
 * time.
 */
#include "platform/keys.h"

#include <array>
#include <charconv>

namespace lantern {
namespace {

// One row of the positional table: an SDL scancode number and the scan code at that place on a US
// keyboard.
struct ScancodePair {
  int sdl;  // SDL scancode (USB HID usage)
  uint8_t dik;
};

// Positional mapping: the key at a place on the keyboard gives the scan code
// of the key at that place on a US keyboard.
constexpr ScancodePair kSdlToDik[] = {
    {4, dik::kA}, {5, dik::kB}, {6, dik::kC}, {7, dik::kD}, {8, dik::kE}, {9, dik::kF},
    {10, dik::kG}, {11, dik::kH}, {12, dik::kI}, {13, dik::kJ}, {14, dik::kK}, {15, dik::kL},
    {16, dik::kM}, {17, dik::kN}, {18, dik::kO}, {19, dik::kP}, {20, dik::kQ}, {21, dik::kR},
    {22, dik::kS}, {23, dik::kT}, {24, dik::kU}, {25, dik::kV}, {26, dik::kW}, {27, dik::kX},
    {28, dik::kY}, {29, dik::kZ},
    {30, dik::k1}, {31, dik::k2}, {32, dik::k3}, {33, dik::k4}, {34, dik::k5}, {35, dik::k6},
    {36, dik::k7}, {37, dik::k8}, {38, dik::k9}, {39, dik::k0},
    {40, dik::kEnter}, {41, dik::kEscape}, {42, dik::kBackspace}, {43, dik::kTab}, {44, dik::kSpace},
    {45, dik::kMinus}, {46, dik::kEquals}, {47, dik::kLeftBracket}, {48, dik::kRightBracket},
    {49, dik::kBackslash}, {50, dik::kBackslash},  // backslash, non-US hash
    {51, dik::kSemicolon}, {52, dik::kApostrophe}, {53, dik::kGrave}, {54, dik::kComma},
    {55, dik::kPeriod}, {56, dik::kSlash}, {57, dik::kCapsLock},
    {58, dik::kF1}, {59, dik::kF2}, {60, dik::kF3}, {61, dik::kF4}, {62, dik::kF5}, {63, dik::kF6},
    {64, dik::kF7}, {65, dik::kF8}, {66, dik::kF9}, {67, dik::kF10}, {68, dik::kF11}, {69, dik::kF12},
    {70, dik::kSysRq}, {71, dik::kScrollLock}, {72, dik::kPause}, {73, dik::kInsert}, {74, dik::kHome},
    {75, dik::kPageUp}, {76, dik::kDelete}, {77, dik::kEnd}, {78, dik::kPageDown},
    {79, dik::kRight}, {80, dik::kLeft}, {81, dik::kDown}, {82, dik::kUp},
    {83, dik::kNumLock}, {84, dik::kNumpadDivide}, {85, dik::kNumpadMultiply}, {86, dik::kNumpadMinus},
    {87, dik::kNumpadPlus}, {88, dik::kNumpadEnter},
    {89, dik::kNumpad1}, {90, dik::kNumpad2}, {91, dik::kNumpad3}, {92, dik::kNumpad4},
    {93, dik::kNumpad5}, {94, dik::kNumpad6}, {95, dik::kNumpad7}, {96, dik::kNumpad8},
    {97, dik::kNumpad9}, {98, dik::kNumpad0}, {99, dik::kNumpadPeriod},
    {100, dik::kOem102}, {101, dik::kApps}, {102, dik::kPower}, {103, dik::kNumpadEquals},
    {104, dik::kF13}, {105, dik::kF14}, {106, dik::kF15},
    {120, dik::kStop}, {127, dik::kMute}, {128, dik::kVolumeUp}, {129, dik::kVolumeDown},
    {133, dik::kNumpadComma},
    // Japanese keys: Ro, Katakana/Hiragana, Yen, Henkan, Muhenkan.
    {135, dik::kAbntC1}, {136, dik::kKana}, {137, dik::kYen}, {138, dik::kConvert}, {139, dik::kNoConvert},
    // Katakana, Hiragana, Hankaku/Zenkaku as separate key codes.
    {146, dik::kKana}, {147, dik::kKana}, {148, dik::kKanji},
    {224, dik::kLeftCtrl}, {225, dik::kLeftShift}, {226, dik::kLeftAlt}, {227, dik::kLeftWin},
    {228, dik::kRightCtrl}, {229, dik::kRightShift}, {230, dik::kRightAlt}, {231, dik::kRightWin},
    // Media keys. Previous track is left out: its code is also the '^' key.
    {258, dik::kNextTrack}, {260, dik::kMediaStop}, {261, dik::kPlayPause}, {262, dik::kMute},
    {263, dik::kMediaSelect}, {264, dik::kWebHome}, {265, dik::kMail}, {266, dik::kCalculator},
    {267, dik::kMyComputer}, {268, dik::kWebSearch}, {269, dik::kWebHome}, {270, dik::kWebBack},
    {271, dik::kWebForward}, {272, dik::kWebStop}, {273, dik::kWebRefresh}, {274, dik::kWebFavorites},
    {282, dik::kSleep},
};

// On a Japanese keyboard these places carry other legends, and the game
// sees the codes of those legends.
constexpr ScancodePair kJapaneseOverrides[] = {
    {46, dik::kCircumflex},    // ^ where US has =
    {47, dik::kAt},            // @ where US has [
    {48, dik::kLeftBracket},   // [ where US has ]
    {49, dik::kRightBracket},  // ] where US has backslash
    {50, dik::kRightBracket},
    {52, dik::kColon},         // : where US has '
    {53, dik::kKanji},         // Hankaku/Zenkaku where US has `
    {135, dik::kBackslash},    // the Ro key: backslash and underscore
};

// Scancodes from here up, and any number no pair lists, give 0, meaning the key has no scan code.
constexpr int kMaxSdlScancode = 512;

// Value-initialised arrays, so every place no pair names stays 0.
struct Tables {
  std::array<uint8_t, kMaxSdlScancode> us{};
  std::array<uint8_t, kMaxSdlScancode> japanese{};
  // A later pair for the same place overwrites an earlier one; the Japanese table copies the US
  // one and then overwrites its 8 places.
  constexpr Tables() {
    for (auto p : kSdlToDik) us[p.sdl] = p.dik;
    japanese = us;
    for (auto p : kJapaneseOverrides) japanese[p.sdl] = p.dik;
  }
};
// Built during compilation, so lookups cost one bounds check and one array read.
constexpr Tables kTables;

struct NamedKey {
  std::string_view name;
  ScriptKey key;
};

// Build a ScriptKey tagged with its device; code is a scan code, pad bit or mouse button bit.
constexpr ScriptKey Kb(uint8_t code) { return {ScriptKey::Device::Keyboard, code}; }
constexpr ScriptKey Pad(uint32_t bit) { return {ScriptKey::Device::Pad, bit}; }
constexpr ScriptKey Mouse(uint32_t bit) { return {ScriptKey::Device::Mouse, bit}; }

// Names other than the letters, digits, F keys, numpad digits and pad
// buttons, which follow patterns.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Kb(dik::kEnter)},         {"Space", Kb(dik::kSpace)},
    {"Escape", Kb(dik::kEscape)},       {"Backspace", Kb(dik::kBackspace)},
    {"Insert", Kb(dik::kInsert)},       {"Tab", Kb(dik::kTab)},
    {"Up", Kb(dik::kUp)},               {"Down", Kb(dik::kDown)},
    {"Left", Kb(dik::kLeft)},           {"Right", Kb(dik::kRight)},
    {"LeftShift", Kb(dik::kLeftShift)}, {"RightShift", Kb(dik::kRightShift)},
    {"LeftCtrl", Kb(dik::kLeftCtrl)},   {"RightCtrl", Kb(dik::kRightCtrl)},
    {"Kanji", Kb(dik::kKanji)},
    {"PadUp", Pad(padbits::kUp)},       {"PadDown", Pad(padbits::kDown)},
    {"PadLeft", Pad(padbits::kLeft)},   {"PadRight", Pad(padbits::kRight)},
    {"MouseLeft", Mouse(1)},            {"MouseRight", Mouse(2)},
    {"MouseMiddle", Mouse(4)},
};

// In alphabetical order, so the letter's offset from 'A' indexes it: "Q" gives kLetters[16], which
// is dik::kQ (0x10).
constexpr uint8_t kLetters[26] = {dik::kA, dik::kB, dik::kC, dik::kD, dik::kE, dik::kF, dik::kG,
                                  dik::kH, dik::kI, dik::kJ, dik::kK, dik::kL, dik::kM, dik::kN,
                                  dik::kO, dik::kP, dik::kQ, dik::kR, dik::kS, dik::kT, dik::kU,
                                  dik::kV, dik::kW, dik::kX, dik::kY, dik::kZ};
// Ordered by digit value, although k0 (0x0B) follows k9 among the scan codes.
constexpr uint8_t kDigits[10] = {dik::k0, dik::k1, dik::k2, dik::k3, dik::k4,
                                 dik::k5, dik::k6, dik::k7, dik::k8, dik::k9};
// Indexed by n - 1; F11 and F12 (0x57, 0x58) do not follow F10 (0x44), so no arithmetic would do.
constexpr uint8_t kFunctionKeys[12] = {dik::kF1, dik::kF2, dik::kF3, dik::kF4,  dik::kF5,  dik::kF6,
                                       dik::kF7, dik::kF8, dik::kF9, dik::kF10, dik::kF11, dik::kF12};
// Indexed by digit; the scan codes themselves run 7, 8, 9 first.
constexpr uint8_t kNumpadDigits[10] = {dik::kNumpad0, dik::kNumpad1, dik::kNumpad2, dik::kNumpad3,
                                       dik::kNumpad4, dik::kNumpad5, dik::kNumpad6, dik::kNumpad7,
                                       dik::kNumpad8, dik::kNumpad9};

// The number that ends `name` after `prefix`, within [lo, hi]; no leading
// zeros or signs.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix, int lo, int hi) {
  // Accepts one or two digits after the prefix: "F12" gives 12, while "F05" (leading zero), "F123"
  // (too long) and "F-1" (not a digit) give nothing.
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  // Checking the first character rejects a minus sign, which from_chars would accept.
  if (digits.empty() || digits.size() > 2 || digits[0] < '0' || digits[0] > '9') return std::nullopt;
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The parse must consume every digit, and the value must lie within [lo, hi].
  if (ec != std::errc() || end != digits.data() + digits.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace

// Negative or too-large numbers give 0. SDL 46 gives kEquals (0x0D) on the US table but
// kCircumflex (0x90) with japaneseLayout.
uint8_t DikFromSdlScancode(int sdlScancode, bool japaneseLayout) {
  if (sdlScancode < 0 || sdlScancode >= kMaxSdlScancode) return 0;
  return japaneseLayout ? kTables.japanese[sdlScancode] : kTables.us[sdlScancode];
}

// Names are case-sensitive, so "a" finds nothing. Named keys are tried before the numbered
// patterns, and anything unmatched gives nothing.
std::optional<ScriptKey> LookupScriptKey(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') return Kb(kLetters[c - 'A']);
    if (c >= '0' && c <= '9') return Kb(kDigits[c - '0']);
    return std::nullopt;
  }
  for (const auto& k : kNamedKeys)
    if (k.name == name) return k.key;
  // Only F1 to F12 have names; F13 to F15 exist only in the scancode table.
  if (auto n = NumberAfter(name, "F", 1, 12)) return Kb(kFunctionKeys[*n - 1]);
  if (auto n = NumberAfter(name, "Numpad", 0, 9)) return Kb(kNumpadDigits[*n]);
  // Pad1 to Pad12 map to bits 0x10 to 0x8000; Pad3 is 0x10 << 2 = 0x40.
  if (auto n = NumberAfter(name, "Pad", 1, 12)) return Pad(padbits::Button(*n));
  return std::nullopt;
}

}  // namespace lantern
