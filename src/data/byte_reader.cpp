#include "data/byte_reader.h"

#include <cstring>

namespace lantern {

bool ByteReader::StringInto(int32_t maxLength, std::string& out) {
  out.clear();
  int32_t length = I32();
  if (failed_) return false;
  if (length < 0 || length > maxLength || static_cast<size_t>(length) > Remaining()) {
    failed_ = true;
    return false;
  }
  const char* p = reinterpret_cast<const char*>(bytes_.data() + pos_);
  const void* nul = std::memchr(p, 0, static_cast<size_t>(length));
  out.assign(p, nul ? static_cast<const char*>(nul) - p : static_cast<size_t>(length));
  pos_ += static_cast<size_t>(length);
  return true;
}

std::string ByteReader::String(int32_t maxLength) {
  std::string s;
  StringInto(maxLength, s);
  return s;
}

int32_t ByteReader::Count(int32_t limit, size_t minElementBytes) {
  int32_t n = I32();
  if (failed_) return 0;
  if (n < 0 || n > limit || (minElementBytes > 0 && static_cast<size_t>(n) > Remaining() / minElementBytes)) {
    failed_ = true;
    return 0;
  }
  return n;
}

}  // namespace lantern
