// A bounded little-endian read cursor over a byte buffer. Every read checks
// the end of the buffer; a read that would pass it is not performed, yields 0
// (or an empty string) and raises a sticky error flag, so a reader can run
// through a structure and look at `Failed()` once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

// The little-endian 32-bit value at `at`.
inline uint32_t LoadLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes, size_t position = 0)
      : bytes_(bytes), pos_(position) {
    if (pos_ > bytes_.size()) Fail();
  }

  bool Failed() const { return failed_; }
  bool Good() const { return !failed_; }
  // Raises the error flag by hand (a value read was out of its range).
  void Fail() { failed_ = true; }

  size_t Position() const { return pos_; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - pos_; }
  std::span<const uint8_t> Bytes() const { return bytes_; }

  // Moves to an absolute offset; an offset past the end fails.
  bool Seek(size_t position) {
    if (failed_ || position > bytes_.size()) return Fail(), false;
    pos_ = position;
    return true;
  }
  // True when `n` more bytes can be read (without failing when not).
  bool Has(size_t n) const { return !failed_ && n <= bytes_.size() - pos_; }

  uint8_t U8() {
    if (!Need(1)) return 0;
    return bytes_[pos_++];
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    if (!Need(4)) return 0;
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += 4;
    return LoadLe32(p);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }

  // `n` raw bytes, or an empty span (and the error flag) when they are not there.
  std::span<const uint8_t> Take(size_t n) {
    if (!Need(n)) return {};
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

  // A stored string: an int32 length L that counts the terminating zero
  // byte, then L bytes; the text is the bytes up to the first zero. A
  // negative L, an L above `maxLength` or bytes past the end fail. L = 0 is
  // read as an empty text.
  std::string String(int32_t maxLength);
  // Same, into `out` (reuses its capacity); false on failure.
  bool StringInto(int32_t maxLength, std::string& out);
  // Same, appended to `out` (built in place: the fast path for long lists).
  bool StringAppend(int32_t maxLength, std::vector<std::string>& out);
  // Same, as a view of the buffer's bytes (valid as long as the buffer).
  bool StringView(int32_t maxLength, std::string_view& out) {
    const char* text = nullptr;
    size_t size = 0;
    if (!NextString(maxLength, text, size)) return false;
    out = {text, size};
    return true;
  }

  // A count that must lie in 0..limit and whose elements, each at least
  // `minElementBytes` long, must fit in the rest of the buffer. Anything
  // else fails and yields 0. This keeps a damaged count from causing a huge
  // allocation or a long loop.
  int32_t Count(int32_t limit, size_t minElementBytes);

 private:
  bool Need(size_t n) {
    if (failed_ || n > bytes_.size() - pos_) {
      failed_ = true;
      return false;
    }
    return true;
  }

  // Checks the length of the next string and returns its text's bytes
  // (up to the first zero); advances past all L bytes.
  bool NextString(int32_t maxLength, const char*& text, size_t& size);

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The length of the text in the n bytes of a stored string: the bytes before
// the first zero, or all n. `readable` (≥ n) bytes may be read from `text`.
// Short texts (the common case) are scanned eight bytes at a time, the last
// word overlapping the one before or masked past n; long ones by memchr.
inline size_t StoredTextLength(const char* text, size_t n, size_t readable) {
  // The lowest set bit marks the first zero byte (higher ones may be false).
  auto zeros = [](uint64_t w) { return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull; };
  auto word = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  if (n > 64) {
    const void* nul = std::memchr(text, 0, n);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n;
  }
  if (n < 8) {
    if (readable < 8) {
      size_t k = 0;
      while (k < n && text[k] != 0) ++k;
      return k;
    }
    // Bytes past n are set to 0xFF so that they never count as the zero.
    const uint64_t z = zeros(word(text) | (~0ull << (8 * n)));
    return z ? static_cast<size_t>(__builtin_ctzll(z)) >> 3 : n;
  }
  size_t k = 0;
  for (; k + 8 <= n; k += 8)
    if (const uint64_t z = zeros(word(text + k))) return k + (static_cast<size_t>(__builtin_ctzll(z)) >> 3);
  if (k < n) {  // the bytes before k hold no zero, so the first found is past them
    if (const uint64_t z = zeros(word(text + n - 8))) return n - 8 + (static_cast<size_t>(__builtin_ctzll(z)) >> 3);
  }
  return n;
}

// The stored string at `p` in [p, end): an int32 length L, then L bytes whose
// text ends at the first zero. Moves `p` past it; false (`p` unchanged) when
// L is negative, above `maxLength` or past `end`. Bulk readers that keep their
// position in a local call it directly.
inline bool ParseStoredString(const uint8_t*& p, const uint8_t* end, int32_t maxLength, std::string_view& text) {
  if (end - p < 4) return false;
  const int32_t length = static_cast<int32_t>(LoadLe32(p));
  const uint8_t* body = p + 4;
  if (length < 0 || length > maxLength || static_cast<size_t>(length) > static_cast<size_t>(end - body)) return false;
  const char* bytes = reinterpret_cast<const char*>(body);
  text = {bytes, StoredTextLength(bytes, static_cast<size_t>(length), static_cast<size_t>(end - body))};
  p = body + length;
  return true;
}

// Inline: readers of long lists of texts call it once per text.
inline bool ByteReader::NextString(int32_t maxLength, const char*& text, size_t& size) {
  if (failed_) return false;
  const uint8_t* p = bytes_.data() + pos_;
  std::string_view view;
  if (!ParseStoredString(p, bytes_.data() + bytes_.size(), maxLength, view)) {
    failed_ = true;
    return false;
  }
  pos_ = static_cast<size_t>(p - bytes_.data());
  text = view.data();
  size = view.size();
  return true;
}

}  // namespace lantern
