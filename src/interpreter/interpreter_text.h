// Formatting of the interpreter's notice texts (Shift-JIS with %d fields).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lantern {

// Replaces each "%d" of `format` in turn by the next value. The format is
// Shift-JIS; '%' never occurs as a trail byte, so a byte scan is safe.
std::string FormatInts(std::string_view format, std::initializer_list<int32_t> values);

}  // namespace lantern
