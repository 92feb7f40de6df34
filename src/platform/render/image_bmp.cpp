// BMP reader: uncompressed 8-bit (palette), 24-bit and 32-bit images, 32-bit
// also with bit-field masks; rows bottom-up or top-down.
#include <algorithm>
#include <bit>

#include "platform/render/image_readers.h"

namespace lantern::image_detail {

namespace {

// Values of the compression field that the reader handles; any other value is refused.
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// A channel extracted with a bit-field mask and scaled to 0–255.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  Field() = default;
  // shift is the position of the mask's lowest set bit and bits the count of set bits from there
  // up, so 0x7C00 gives shift 10 and bits 5. A zero mask leaves both at zero, which Get treats as
  // an absent channel.
  explicit Field(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m >> shift);
  }
  // Fields of 8 bits or more keep their top 8 bits (10 bits: 1023 >> 2 = 255). Narrower fields are
  // scaled with rounding, so 5 bits map 31 to (31·255 + 15) / 31 = 255 and 16 to 132.
  uint32_t Get(uint32_t v, uint32_t missing) const {
    if (mask == 0) return missing;
    const uint32_t raw = (v & mask) >> shift;
    if (bits >= 8) return raw >> (bits - 8);
    const uint32_t maxRaw = (1u << bits) - 1;
    return (raw * 255 + maxRaw / 2) / maxRaw;
  }
};

}  // namespace

bool DecodeBmp(std::span<const uint8_t> b, Surface& out, std::string& error) {
  const size_t n = b.size();
  // 26 bytes cover the file header and the 12-byte core header fields read below.
  if (n < 26) {
    error = "BMP is truncated";
    return false;
  }
  const uint8_t* d = b.data();
  const uint32_t dataOffset = ReadU32(d + 10);
  const uint32_t headerSize = ReadU32(d + 14);
  // With n at least 26 the subtraction cannot wrap. A header of 40 bytes or more then implies n ≥
  // 54, which keeps the reads up to offset 46 inside the buffer.
  if (headerSize < 12 || headerSize > n - 14) {
    error = "BMP header is damaged";
    return false;
  }
  int64_t width, height;
  int bits;
  uint32_t compression = kRgb, coloursUsed = 0;
  // Headers shorter than 40 bytes hold 16-bit sizes and no compression field. In both layouts a
  // negative height marks rows stored top to bottom.
  const bool core = headerSize < 40;
  if (core) {
    width = ReadU16(d + 18);
    height = static_cast<int16_t>(ReadU16(d + 20));
    bits = ReadU16(d + 24);
  } else {
    width = static_cast<int32_t>(ReadU32(d + 18));
    height = static_cast<int32_t>(ReadU32(d + 22));
    bits = ReadU16(d + 28);
    compression = ReadU32(d + 30);
    coloursUsed = ReadU32(d + 46);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!CheckImageSize(width, height, error)) return false;
  if (bits != 8 && bits != 24 && bits != 32) {
    error = "BMP with " + std::to_string(bits) + " bits per pixel is not supported";
    return false;
  }

  // Without bit fields a 32-bit pixel reads as 0x00RRGGBB with its top byte ignored, because the
  // default alpha field yields 255.
  Field red(0x00FF0000), green(0x0000FF00), blue(0x000000FF), alpha;
  if (compression == kBitFields || compression == kAlphaBitFields) {
    if (bits != 32) {
      error = "BMP bit fields are supported for 32-bit images only";
      return false;
    }
    // Masks follow the 40-byte header (or sit inside a longer one).
    const size_t maskAt = 14 + 40;
    const int masks = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
    if (maskAt + 4 * masks > n) {
      error = "BMP is truncated";
      return false;
    }
    red = Field(ReadU32(d + maskAt));
    green = Field(ReadU32(d + maskAt + 4));
    blue = Field(ReadU32(d + maskAt + 8));
    if (masks == 4) alpha = Field(ReadU32(d + maskAt + 12));
  } else if (compression != kRgb) {
    error = "compressed BMP images are not supported";
    return false;
  }

  uint32_t palette[256];
  for (uint32_t& c : palette) c = 0xFF000000u;
  if (bits == 8) {
    const size_t entrySize = core ? 3 : 4;
    // Zero or an oversized count means a full table, so every byte value indexes one of the 256
    // slots.
    size_t count = coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed;
    const size_t at = 14 + headerSize;
    // A short palette is read as far as it goes; missing entries stay black.
    if (at < n) count = std::min(count, (n - at) / entrySize);
    else count = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = d + at + i * entrySize;
      palette[i] = 0xFF000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
    }
  }

  // Stored rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 · 4 =
  // 12.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t needed = stride * static_cast<uint64_t>(height);
  // dataOffset is checked first so that n − dataOffset cannot wrap.
  if (dataOffset > n || needed > n - dataOffset) {
    error = "BMP is truncated: pixel data ends early";
    return false;
  }
  Surface s(static_cast<int>(width), static_cast<int>(height), 0xFF000000u);
  for (int64_t y = 0; y < height; ++y) {
    // In bottom-up files output row y reads stored row height − 1 − y.
    const uint8_t* src = d + dataOffset + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint32_t* dst = s.Row(static_cast<int>(y));
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 8:
          dst[x] = palette[src[x]];
          break;
        case 24:
          dst[x] = 0xFF000000u | (uint32_t{src[3 * x + 2]} << 16) | (uint32_t{src[3 * x + 1]} << 8) | src[3 * x];
          break;
        default: {
          const uint32_t v = ReadU32(src + 4 * x);
          dst[x] = (alpha.Get(v, 255) << 24) | (red.Get(v, 0) << 16) | (green.Get(v, 0) << 8) | blue.Get(v, 0);
        }
      }
    }
  }
  out = std::move(s);
  return true;
}

}  // namespace lantern::image_detail
