// The CP932 (Shift-JIS) code page as tables, generated at build time from the
// build machine's iconv by tools/gen_cp932.py, so that every build (the
// browser's too, whose iconv lacks the NEC and IBM rows) reads and writes game
// text alike. Code points are those iconv gives; CP932 has none above U+FFFF.
#pragma once

#include <cstdint>

namespace lantern::cp932 {

constexpr int kLeadCount = 60;    // 0x81–0x9F and 0xE0–0xFC
constexpr int kTrailCount = 189;  // 0x40–0xFC (0x7F never maps)

// Code point of a single byte; 0 where the byte reads as nothing (byte 0 is
// U+0000, and lead bytes are never single).
extern const char16_t kSingleByte[256];
// Code point of a lead and trail byte pair; 0 where the pair reads as nothing.
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];
// The bytes that write a code point: its high byte picks a page of 256 (page 0
// is all zeros), its low byte the entry; 0 where CP932 cannot write it, one
// byte below 0x100, else lead << 8 | trail.
extern const unsigned char kEncodePage[256];
extern const unsigned short kEncode[];

// Lead and trail must be a lead and a trail byte.
inline char32_t DecodePair(unsigned char lead, unsigned char trail) {
  const int row = lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + 31;
  return kDoubleByte[row * kTrailCount + (trail - 0x40)];
}

inline unsigned Encode(char32_t cp) {
  if (cp > 0xFFFF) return 0;
  return kEncode[kEncodePage[cp >> 8] * 256 + (cp & 0xFF)];
}

}  // namespace lantern::cp932
