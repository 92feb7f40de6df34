// Layout constants of packed data archives (.zarn) and the name form shared
// by the reader and the packer. See docs/formats/archive.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lantern::archive {

inline constexpr uint16_t kMagic = 0x5844;  // "DX"
inline constexpr uint16_t kMaxVersion = 3;
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kDirEntrySize = 16;
inline constexpr uint32_t kNoParent = 0xFFFFFFFFu;
inline constexpr uint32_t kStored = 0xFFFFFFFFu;  // packed size of an uncompressed file
inline constexpr uint32_t kDirectoryAttribute = 0x10;
inline constexpr size_t kBlockHeaderSize = 9;     // compressed block: decoded, encoded, escape

// Versions 0 and 1 have no packed-size field and hence no compressed files.
constexpr size_t FileEntrySize(uint16_t version) { return version >= 2 ? 44 : 40; }

struct Header {
  uint16_t magic = kMagic;
  uint16_t version = 2;
  uint32_t headSize = 0;
  uint32_t dataStart = 0;
  uint32_t headStart = 0;
  uint32_t fileTableOffset = 0;
  uint32_t dirTableOffset = 0;
};

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void AppendU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void AppendU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The lookup form of a name: ASCII a-z upper-cased, Shift-JIS double-byte
// characters copied unchanged, then 1 to 4 NUL bytes up to a multiple of 4.
// `parity` is the sum of the name's bytes, `units` its size in 4-byte units.
// ASCII a-z upper-cased; double-byte characters are copied unchanged.
std::string UpperCaseName(std::string_view name);

struct NameKey {
  std::string padded;
  uint16_t parity = 0;
  uint16_t units = 0;
};
NameKey MakeNameKey(std::string_view name);

}  // namespace lantern::archive
