/*
 * Implements ByteReader's string reads as thin wrappers over NextString. Implements Count, which
 * checks a length prefix against a limit and against the bytes left, before the caller allocates
 * for it.
 */
#include "data/byte_reader.h"

#include <cstring>

namespace lantern {

bool ByteReader::StringInto(int32_t maxLength, std::string& out) {
  const char* text = nullptr;
  size_t size = 0;
  if (!NextString(maxLength, text, size)) {
    // On failure `out` is cleared, so it never holds text from an earlier read.
    out.clear();
    return false;
  }
  out.assign(text, size);
  return true;
}

bool ByteReader::StringAppend(int32_t maxLength, std::vector<std::string>& out) {
  const char* text = nullptr;
  size_t size = 0;
  if (!NextString(maxLength, text, size)) return false;
  out.emplace_back(text, size);
  return true;
}

std::string ByteReader::String(int32_t maxLength) {
  std::string s;
  // A failure is not reported here: the result is empty and only the sticky flag shows it.
  StringInto(maxLength, s);
  return s;
}

int32_t ByteReader::Count(int32_t limit, size_t minElementBytes) {
  int32_t n = I32();
  if (failed_) return 0;
  // For example, n = 1000 with 4-byte elements and 100 bytes left fails, because at most 25 such
  // elements can fit.
  if (n < 0 || n > limit || (minElementBytes > 0 && static_cast<size_t>(n) > Remaining() / minElementBytes)) {
    failed_ = true;
    return 0;
  }
  return n;
}

}  // namespace lantern
