// printf-style formatting of game text (Shift-JIS). Safe for Shift-JIS
// formats: '%' (0x25) never occurs as a trail byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lantern {

// The C form: `va_start` needs a last named parameter that is not a reference.
std::string FormatGameTextC(const char* format, ...);

template <class... Args>
std::string FormatGameText(const std::string& format, Args... args) {
  return FormatGameTextC(format.c_str(), args...);
}

// Replaces each "%d" of `format` in turn by the next value (the notice
// texts of the interpreter and of pictures).
std::string FormatInts(std::string_view format, std::initializer_list<int32_t> values);

}  // namespace lantern
