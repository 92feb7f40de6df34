// Private to the image decoders: one reader per format and the shared checks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/surface.h"

namespace lantern::image_detail {

// True when a w×h image may be allocated; otherwise sets `error`.
bool CheckImageSize(int64_t w, int64_t h, std::string& error);

bool DecodePng(std::span<const uint8_t> bytes, Surface& out, std::string& error);
bool DecodeJpeg(std::span<const uint8_t> bytes, Surface& out, std::string& error);
bool DecodeBmp(std::span<const uint8_t> bytes, Surface& out, std::string& error);
bool DecodeTga(std::span<const uint8_t> bytes, Surface& out, std::string& error);

// Little-endian reads; callers check the bounds first.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace lantern::image_detail
