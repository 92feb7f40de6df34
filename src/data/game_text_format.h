// printf-style formatting of game text (Shift-JIS). Safe for Shift-JIS
// formats: '%' (0x25) never occurs as a trail byte.
#pragma once

#include <string>

namespace lantern {

// The C form: `va_start` needs a last named parameter that is not a reference.
std::string FormatGameTextC(const char* format, ...);

template <class... Args>
std::string FormatGameText(const std::string& format, Args... args) {
  return FormatGameTextC(format.c_str(), args...);
}

}  // namespace lantern
