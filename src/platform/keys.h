// Key tables: the DirectInput scan codes the game reads its keyboard by, the
// translation from SDL's scancodes (plain numbers here, so no SDL header is
// needed) and the key names of the headless input script.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lantern {

// DirectInput scan codes (the index into the 256-byte keyboard state).
namespace dik {
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, k5 = 0x06;
constexpr uint8_t k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0A, k0 = 0x0B;
constexpr uint8_t kMinus = 0x0C, kEquals = 0x0D, kBackspace = 0x0E, kTab = 0x0F;
constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
constexpr uint8_t kY = 0x15, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19;
constexpr uint8_t kLeftBracket = 0x1A, kRightBracket = 0x1B, kEnter = 0x1C, kLeftCtrl = 0x1D;
constexpr uint8_t kA = 0x1E, kS = 0x1F, kD = 0x20, kF = 0x21, kG = 0x22;
constexpr uint8_t kH = 0x23, kJ = 0x24, kK = 0x25, kL = 0x26;
constexpr uint8_t kSemicolon = 0x27, kApostrophe = 0x28, kGrave = 0x29, kLeftShift = 0x2A;
constexpr uint8_t kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C, kX = 0x2D, kC = 0x2E, kV = 0x2F, kB = 0x30, kN = 0x31, kM = 0x32;
constexpr uint8_t kComma = 0x33, kPeriod = 0x34, kSlash = 0x35, kRightShift = 0x36;
constexpr uint8_t kNumpadMultiply = 0x37, kLeftAlt = 0x38, kSpace = 0x39, kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45, kScrollLock = 0x46;
constexpr uint8_t kNumpad7 = 0x47, kNumpad8 = 0x48, kNumpad9 = 0x49, kNumpadMinus = 0x4A;
constexpr uint8_t kNumpad4 = 0x4B, kNumpad5 = 0x4C, kNumpad6 = 0x4D, kNumpadPlus = 0x4E;
constexpr uint8_t kNumpad1 = 0x4F, kNumpad2 = 0x50, kNumpad3 = 0x51, kNumpad0 = 0x52;
constexpr uint8_t kNumpadPeriod = 0x53, kOem102 = 0x56, kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kF13 = 0x64, kF14 = 0x65, kF15 = 0x66;
constexpr uint8_t kKana = 0x70, kAbntC1 = 0x73, kConvert = 0x79, kNoConvert = 0x7B, kYen = 0x7D;
constexpr uint8_t kNumpadEquals = 0x8D;
constexpr uint8_t kCircumflex = 0x90, kAt = 0x91, kColon = 0x92, kUnderline = 0x93, kKanji = 0x94;
constexpr uint8_t kStop = 0x95;
constexpr uint8_t kNextTrack = 0x99, kNumpadEnter = 0x9C, kRightCtrl = 0x9D;
constexpr uint8_t kMute = 0xA0, kCalculator = 0xA1, kPlayPause = 0xA2, kMediaStop = 0xA4;
constexpr uint8_t kVolumeDown = 0xAE, kVolumeUp = 0xB0, kWebHome = 0xB2, kNumpadComma = 0xB3;
constexpr uint8_t kNumpadDivide = 0xB5, kSysRq = 0xB7, kRightAlt = 0xB8, kPause = 0xC5;
constexpr uint8_t kHome = 0xC7, kUp = 0xC8, kPageUp = 0xC9, kLeft = 0xCB, kRight = 0xCD;
constexpr uint8_t kEnd = 0xCF, kDown = 0xD0, kPageDown = 0xD1, kInsert = 0xD2, kDelete = 0xD3;
constexpr uint8_t kLeftWin = 0xDB, kRightWin = 0xDC, kApps = 0xDD, kPower = 0xDE, kSleep = 0xDF;
constexpr uint8_t kWebSearch = 0xE5, kWebFavorites = 0xE6, kWebRefresh = 0xE7, kWebStop = 0xE8;
constexpr uint8_t kWebForward = 0xE9, kWebBack = 0xEA, kMyComputer = 0xEB, kMail = 0xEC;
constexpr uint8_t kMediaSelect = 0xED;
}  // namespace dik

// Pad-1 bits as the pad state carries them.
namespace padbits {
constexpr uint32_t kDown = 0x1, kLeft = 0x2, kRight = 0x4, kUp = 0x8;
// Button n (1-based) is 0x10 << (n - 1).
constexpr uint32_t Button(int n) { return 0x10u << (n - 1); }
}  // namespace padbits

// The scan code for an SDL scancode (its number, i.e. the USB HID usage), or
// 0 when the key has none. With `japaneseLayout` the keys whose legends
// differ on a Japanese keyboard give the codes a Japanese keyboard reports
// (^ @ : and the Hankaku/Zenkaku key among them).
uint8_t DikFromSdlScancode(int sdlScancode, bool japaneseLayout = false);

// What a key name of the input script stands for.
struct ScriptKey {
  enum class Device { Keyboard, Pad, Mouse };
  Device device = Device::Keyboard;
  uint32_t code = 0;  // scan code, pad bit or mouse button bit
};

// Looks up a key name of the input script (case-sensitive, e.g. "Enter",
// "Pad3", "MouseLeft"); nothing for an unknown name.
std::optional<ScriptKey> LookupScriptKey(std::string_view name);

}  // namespace lantern
