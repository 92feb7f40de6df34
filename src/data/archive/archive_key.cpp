#include "data/archive/archive_key.h"

#include <bit>

namespace lantern::archive {
namespace {

// Our own constants; docs/formats/archive.md lists them. The packer and the
// reader share this file, so they always agree.
constexpr uint8_t kNoKeyFill = 0xA7;
constexpr uint8_t kAlternativeByte = 0x4C;

// Per-position transform: rotate left, then exclusive-or, then optionally invert.
struct ByteTransform {
  int rotate;
  uint8_t mask;
  bool invert;
};
constexpr ByteTransform kTransforms[kKeySize] = {
    {0, 0x00, true},  {4, 0x00, false}, {0, 0x3C, false}, {1, 0x00, true},
    {0, 0x96, false}, {3, 0x5A, false}, {0, 0x21, true},  {7, 0x00, false},
    {2, 0xC3, false}, {5, 0x00, true},  {0, 0x69, false}, {6, 0x0F, true},
};

}  // namespace

Key DeriveKey(std::optional<std::string_view> keyString) {
  std::string_view s = keyString.value_or(std::string_view());
  if (size_t nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  if (s.size() > kKeySize) s = s.substr(0, kKeySize);
  Key key;
  for (size_t i = 0; i < kKeySize; ++i) {
    uint8_t b = s.empty() ? kNoKeyFill : static_cast<uint8_t>(s[i % s.size()]);
    const ByteTransform& t = kTransforms[i];
    b = std::rotl(b, t.rotate);
    b ^= t.mask;
    if (t.invert) b = static_cast<uint8_t>(~b);
    key[i] = b;
  }
  return key;
}

Key AlternativeKey() {
  Key key;
  key.fill(kAlternativeByte);
  return key;
}

void ApplyKey(std::span<uint8_t> bytes, uint64_t filePos, const Key& key) {
  // The key repeated from the starting phase; 96 is a multiple of 12, so
  // the phase is the same at every chunk and the inner loop vectorises.
  constexpr size_t kChunk = 96;
  uint8_t pattern[kChunk];
  size_t k = static_cast<size_t>(filePos % kKeySize);
  for (size_t i = 0; i < kChunk; ++i) pattern[i] = key[(k + i) % kKeySize];
  uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    size_t n = left < kChunk ? left : kChunk;
    for (size_t i = 0; i < n; ++i) p[i] ^= pattern[i];
    p += n;
    left -= n;
  }
}

}  // namespace lantern::archive
