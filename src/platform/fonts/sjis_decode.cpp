#include "platform/fonts/sjis_decode.h"

#include <iconv.h>

#include <memory>
#include <vector>

#include "platform/text.h"

namespace lantern {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Double-byte characters indexed by (lead << 8) | trail; 0 where CP932 has
// none.
std::vector<char32_t> BuildDoubleByteTable() {
  std::vector<char32_t> table(65536, 0);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsSjisTrailByte(static_cast<unsigned char>(trail))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[8] = {};
      char* src = in;
      char* dst = reinterpret_cast<char*>(out);
      size_t inLeft = 2, outLeft = sizeof out;
      size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Exactly one code point, from both bytes.
      if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) continue;
      table[(lead << 8) | trail] = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t(out[3]) << 24);
    }
  }
  iconv_close(cd);
  return table;
}

const std::vector<char32_t>& DoubleByteTable() {
  // A constant table, filled on first use (thread-safe static).
  static const std::vector<char32_t> table = BuildDoubleByteTable();
  return table;
}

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
    return 0xFF61 + (c - 0xA1);
  }
  if (IsSjisLeadByte(c) && pos + 1 < text.size() && IsSjisTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
    char32_t cp = DoubleByteTable()[(c << 8) | static_cast<unsigned char>(text[pos + 1])];
    pos += 2;
    return cp ? cp : kReplacement;
  }
  ++pos;
  return kReplacement;
}

}  // namespace lantern
