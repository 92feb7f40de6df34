// Expansion of the control codes in texts written by the game author.
//
// Phase 1 replaces value codes (\v[n], \vS[n], \self[n], \cself[n],
// \udb[t:e:f], \cdb[..], \sdb[..], \s[n]) by the values they name; phase 2
// turns style codes into markers of the internal text form: the byte 0x01, a
// code byte and, for some codes, one or two parameter bytes (two-byte values
// high byte first). Parameter bytes may take any value; every search after a
// marker is made steps over them by position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct Runtime;

// Code bytes of the internal text form (the byte after 0x01).
enum TextMarker : uint8_t {
  kMarkBackslash = 1,     // "\\"
  kMarkColor = 2,         // \c[n], 1 parameter byte (0 stored as 255)
  kMarkFontSize = 3,      // \f[n], 1
  kMarkLineHeight = 4,    // \m[n], 1
  kMarkEdgeOn = 5,        // \E
  kMarkEdgeOff = 6,       // \N
  kMarkSpacing = 7,       // \-[n], 1 (0 stored as 255)
  kMarkRuby = 9,          // \r[ ; "base,ruby]" follows as text
  kMarkInstantOn = 10,    // \>
  kMarkInstantOff = 11,   // \<
  kMarkSpeed = 12,        // \sp[n], 2
  kMarkPause = 14,        // \.
  kMarkWaitConfirm = 15,  // \!
  kMarkAutoClose = 16,    // \^
  kMarkFont = 17,         // \font[n], 1
  kMarkLineSpacing = 18,  // \space[n], 2
  kMarkAlignLeft = 19,    // <L>
  kMarkAlignCenter = 20,  // <C>
  kMarkAlignRight = 21,   // <R>
};
inline constexpr char kMarkerByte = 0x01;

// Number of parameter bytes that follow the code byte of a marker.
int MarkerParameterBytes(uint8_t code);

// Most value-code replacements one expansion performs; a text whose strings
// keep inserting codes (a string variable holding its own \s[n]) stops there
// with an error notice and the rest left as written.
inline constexpr int kMaxTextCodeReplacements = 10000;

// Expands `text` (Shift-JIS) for showing or storing. `mapEvent` and
// `commonEvent` are the events whose self variables \self[ and \cself[ read;
// `mapNumber` is the map override used for \self[. May show error notices and
// may write system variable 0 (the "@" line).
std::string ExpandTextCodes(Runtime& rt, std::string_view text, int32_t mapEvent, int32_t commonEvent,
                            int32_t mapNumber);

// Turns the backslash, colour and edge markers back into written form (the
// colour marker is dropped with its parameter) for texts stored as strings.
std::string ToPlainText(std::string_view text);

}  // namespace lantern
