/*
 * Decodes one CP932 character at `pos`: ASCII and half-width katakana are single bytes, lead/trail
 * pairs go through the cp932 table, and any other byte gives U+FFFD.
 */
#include "platform/fonts/sjis_decode.h"

#include "platform/cp932_table.h"
#include "platform/text.h"

namespace lantern {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char32_t DecodeSjisChar(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return kReplacement;
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana
    ++pos;
    // 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
    return 0xFF61 + (c - 0xA1);
  }
  if (IsSjisLeadByte(c) && pos + 1 < text.size() && IsSjisTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
    char32_t cp = cp932::DecodePair(c, static_cast<unsigned char>(text[pos + 1]));
    pos += 2;
    // A table result of 0 counts as unmapped.
    return cp ? cp : kReplacement;
  }
  ++pos;
  return kReplacement;
}

}  // namespace lantern
