// Fast Shift-JIS (CP932) decoding for the font layer, one character at a
// time, through the generated CP932 tables (platform/cp932_table.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace lantern {

// The code point of the character at `pos`, advancing `pos` past it. A bad
// byte gives U+FFFD and advances by one byte, so decoding always ends.
char32_t DecodeSjisChar(std::string_view text, size_t& pos);

}  // namespace lantern
