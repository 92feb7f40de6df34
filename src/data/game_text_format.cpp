/*
 * Formats game text in two ways. FormatGameTextC measures the printf result with a first vsnprintf
 * call on a copied argument list, then writes it with a second call. FormatInts replaces only "%d"
 * tokens with values from a list, without calling printf.
 */
#include "data/game_text_format.h"

#include <cstdarg>
#include <cstdio>

namespace lantern {

std::string FormatGameTextC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // With a null buffer vsnprintf only returns the length the result needs, not counting the
  // terminator. It consumes `copy`, so `args` stays unused for the real write.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A zero length (empty result) or a negative one (format error) returns an empty string.
  if (n > 0) {
    // One extra byte for the terminating zero vsnprintf writes; it is trimmed off again below.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

std::string FormatInts(std::string_view format, std::initializer_list<int32_t> values) {
  std::string out;
  out.reserve(format.size() + 16);
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%d" with no value left, and any other '%' sequence, is copied as it stands: "%d/%d" with
    // {3} gives "3/%d".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != values.end()) {
      out += std::to_string(*next++);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace lantern
