// printf-style formatting of game text (Shift-JIS). Safe for Shift-JIS
// formats: '%' (0x25) never occurs as a trail byte.
#pragma once

#include <string>

namespace lantern {

std::string FormatGameText(const std::string& format, ...);

}  // namespace lantern
