// A little-endian byte writer, the counterpart of ByteReader.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace lantern {

class ByteWriter {
 public:
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t Size() const { return bytes_.size(); }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Raw(std::span<const uint8_t> data) {
    // resize and copy: GCC 12 misreads the inlined insert into a new vector
    // as an overflow (-Wstringop-overflow).
    if (data.empty()) return;
    const size_t at = bytes_.size();
    bytes_.resize(at + data.size());
    std::memcpy(bytes_.data() + at, data.data(), data.size());
  }
  void Raw(std::string_view data) { Raw(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size())); }
  // A stored string: int32 length counting the terminating zero, the bytes, a zero.
  void String(std::string_view text) {
    I32(static_cast<int32_t>(text.size() + 1));
    Raw(text);
    U8(0);
  }
  void PatchI32(size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace lantern
