/*
 * Scans internal-form text so that marker code bytes and parameter bytes are never read as
 * characters. MarkerParameterBytes gives each code's parameter count, and MarkerLength turns that
 * count into a marker's span. Find uses memchr to jump between the needle's first byte and marker
 * starts, stepping over each whole marker. FindByte is Find with a one-byte needle, and
 * ParseNumber reads a clamped signed decimal.
 */
#include "presentation/text_scan.h"

#include <cstring>

#include "presentation/text_codes.h"

namespace lantern {

int MarkerParameterBytes(uint8_t code) {
  switch (code) {
    case kMarkColor: case kMarkFontSize: case kMarkLineHeight: case kMarkSpacing: case kMarkFont: return 1;
    case kMarkSpeed: case kMarkLineSpacing: return 2;
    case kMarkBackslash: case kMarkEdgeOn: case kMarkEdgeOff: case kMarkRuby: case kMarkInstantOn:
    case kMarkInstantOff: case kMarkPause: case kMarkWaitConfirm: case kMarkAutoClose: case kMarkAlignLeft:
    case kMarkAlignCenter: case kMarkAlignRight: return 0;
    // Returning −1 makes MarkerLength treat the 0x01 as a plain byte.
    default: return -1;  // 0, 8, 13 and above 21 are never produced
  }
}

namespace textscan {

size_t MarkerLength(std::string_view text, size_t pos) {
  if (pos + 1 >= text.size() || text[pos] != kMarkerByte) return 0;
  int params = MarkerParameterBytes(static_cast<uint8_t>(text[pos + 1]));
  if (params < 0) return 0;
  size_t length = 2 + static_cast<size_t>(params);
  // A marker cut off by the end of the text is shortened. In a 5-byte text, a speed marker at 3
  // needs 4 bytes but spans 2.
  return length <= text.size() - pos ? length : text.size() - pos;
}

Match Find(std::string_view text, std::string_view needle, size_t from) {
  Match m;
  m.runStart = from;
  // The needle must hold at least one byte, because its first byte is read here.
  const char first = needle[0];
  size_t i = from;
  while (i < text.size()) {
    // Jump to the next byte that is either the needle's first byte or a
    // marker start; everything in between is plain characters.
    const char* base = text.data();
    const char* end = base + text.size();
    const char* p = base + i;
    const char* a = static_cast<const char*>(memchr(p, first, static_cast<size_t>(end - p)));
    // The marker search stops at the candidate `a`, so any marker that begins before the candidate
    // is stepped over first.
    const char* b = first == kMarkerByte ? nullptr
                                         : static_cast<const char*>(memchr(p, kMarkerByte, static_cast<size_t>((a ? a : end) - p)));
    if (b) {
      size_t at = static_cast<size_t>(b - base);
      size_t len = MarkerLength(text, at);
      if (len) {
        i = at + len;
        // runStart moves past every whole marker skipped, so a match's runStart begins its
        // marker-free run.
        m.runStart = i;
      } else {
        // A 0x01 with an unknown code is stepped over as one byte and leaves runStart where it
        // was.
        i = at + 1;
      }
      continue;
    }
    if (!a) break;
    size_t at = static_cast<size_t>(a - base);
    // Real markers are skipped here too, so a needle starting with 0x01 matches only a 0x01 that
    // begins no marker.
    if (first == kMarkerByte) {
      if (size_t len = MarkerLength(text, at)) {
        i = at + len;
        m.runStart = i;
        continue;
      }
    }
    // compare clamps its count at the end of the text, so a needle that runs past the end fails to
    // match.
    if (text.compare(at, needle.size(), needle) == 0) {
      m.pos = at;
      return m;
    }
    i = at + 1;
  }
  return m;
}

size_t FindByte(std::string_view text, char c, size_t from) {
  return Find(text, std::string_view(&c, 1), from).pos;
}

int32_t ParseNumber(std::string_view text, size_t pos) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Digits beyond the 32-bit range are consumed but no longer added, which keeps the int64 from
    // overflowing. For "-2147483648", the value reaches 2147483648, then negates to INT32_MIN.
    if (value <= INT32_MAX) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace textscan
}  // namespace lantern
