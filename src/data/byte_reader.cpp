#include "data/byte_reader.h"

#include <cstring>

namespace lantern {

bool ByteReader::NextString(int32_t maxLength, const char*& text, size_t& size) {
  int32_t length = I32();
  if (failed_) return false;
  if (length < 0 || length > maxLength || static_cast<size_t>(length) > Remaining()) {
    failed_ = true;
    return false;
  }
  text = reinterpret_cast<const char*>(bytes_.data() + pos_);
  size_t n = static_cast<size_t>(length);
  // Short texts (the common case) are scanned eight bytes at a time; long
  // ones by memchr.
  if (n <= 64) {
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      uint64_t w;
      std::memcpy(&w, text + k, 8);
      uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
      if (zero) {
        size = k + (static_cast<size_t>(__builtin_ctzll(zero)) >> 3);
        pos_ += n;
        return true;
      }
    }
    while (k < n && text[k] != 0) ++k;
    size = k;
  } else {
    const void* nul = std::memchr(text, 0, n);
    size = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n;
  }
  pos_ += n;
  return true;
}

bool ByteReader::StringInto(int32_t maxLength, std::string& out) {
  const char* text = nullptr;
  size_t size = 0;
  if (!NextString(maxLength, text, size)) {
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
