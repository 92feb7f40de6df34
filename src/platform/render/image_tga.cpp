// TGA reader: colour-mapped, true-colour and greyscale images, uncompressed
// or run-length encoded, in any of the four corner orders.
#include <algorithm>
#include <vector>

#include "platform/render/image_readers.h"

namespace lantern::image_detail {

namespace {

// The value holds 5 bits each of red, green and blue plus a top alpha bit. scale5 copies a
// channel's high bits below it, so 31 becomes 255, 16 becomes 132 and 0 stays 0.
uint32_t From16(uint16_t v, bool useAlpha) {
  auto scale5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
  const uint32_t a = useAlpha ? ((v & 0x8000) ? 255u : 0u) : 255u;
  return (a << 24) | (scale5((v >> 10) & 31) << 16) | (scale5((v >> 5) & 31) << 8) | scale5(v & 31);
}

// One stored pixel value (`bytes` long) as 0xAARRGGBB.
uint32_t Convert(const uint8_t* p, int bytes, bool grey, bool useAlpha) {
  if (grey) {
    const uint32_t g = p[0];
    // A two-byte grey pixel carries alpha in its second byte, but that byte is used only when
    // alpha bits are declared.
    const uint32_t a = bytes == 2 && useAlpha ? p[1] : 255u;
    return (a << 24) | (g << 16) | (g << 8) | g;
  }
  switch (bytes) {
    case 2: return From16(ReadU16(p), useAlpha);
    case 3: return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    default: {
      // A fourth byte counts as alpha only when the descriptor declares alpha bits; otherwise the
      // pixel is opaque.
      const uint32_t a = useAlpha ? p[3] : 255u;
      return (a << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }
}

}  // namespace

bool DecodeTga(std::span<const uint8_t> b, Surface& out, std::string& error) {
  const size_t n = b.size();
  const uint8_t* d = b.data();
  if (n < 18) {
    error = "TGA is truncated";
    return false;
  }
  const int idLength = d[0], mapType = d[1], type = d[2];
  const int mapFirst = ReadU16(d + 3), mapLength = ReadU16(d + 5), mapEntryBits = d[7];
  const int width = ReadU16(d + 12), height = ReadU16(d + 14), depth = d[16], descriptor = d[17];
  // The low 4 bits of the descriptor count alpha bits. Bit 4 stores rows right to left, and bit 5
  // stores them top down.
  const int alphaBits = descriptor & 15;
  const bool rightToLeft = descriptor & 0x10, topDown = descriptor & 0x20;
  // Types 9 to 11 are the run-length forms of 1 to 3. Every other type yields a base type outside
  // 1–3 and is refused below.
  const bool rle = type >= 9;
  const int baseType = rle ? type - 8 : type;
  if (!CheckImageSize(width, height, error)) return false;
  if (baseType < 1 || baseType > 3) {
    error = "unsupported TGA image type " + std::to_string(type);
    return false;
  }

  // The colour map or the pixel data starts after the fixed 18-byte header and the ID field.
  size_t at = 18 + static_cast<size_t>(idLength);
  std::vector<uint32_t> palette;
  if (mapType == 1) {
    const int entryBytes = (mapEntryBits + 7) / 8;
    if (entryBytes < 2 || entryBytes > 4) {
      error = "unsupported TGA colour map entry size";
      return false;
    }
    const size_t mapBytes = static_cast<size_t>(mapLength) * entryBytes;
    if (at > n || mapBytes > n - at) {
      error = "TGA is truncated: colour map ends early";
      return false;
    }
    // Indices run from 0 to mapFirst + mapLength − 1, and the slots below mapFirst stay opaque
    // black.
    palette.resize(static_cast<size_t>(mapFirst) + mapLength, 0xFF000000u);
    for (int i = 0; i < mapLength; ++i)
      palette[mapFirst + i] = Convert(d + at + static_cast<size_t>(i) * entryBytes, entryBytes, false, alphaBits > 0);
    at += mapBytes;
  }
  const bool mapped = baseType == 1, grey = baseType == 3;
  if (mapped && palette.empty()) {
    error = "colour-mapped TGA without a colour map";
    return false;
  }
  const int pixelBytes = (depth + 7) / 8;
  // Mapped pixels are 1- or 2-byte indices, grey pixels 1 or 2 bytes, and true-colour pixels 2 to
  // 4 bytes.
  if (mapped ? (pixelBytes != 1 && pixelBytes != 2) : grey ? (pixelBytes != 1 && pixelBytes != 2)
                                                          : (pixelBytes < 2 || pixelBytes > 4)) {
    error = "unsupported TGA pixel depth " + std::to_string(depth);
    return false;
  }
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  // If the ID or colour map runs past the end, nothing is available, and the check below then
  // fails because every image has at least one pixel.
  const size_t avail = at <= n ? n - at : 0;
  // A run packet covers at most 128 pixels, so the file must hold at least one
  // packet per 128 pixels (uncompressed: every pixel).
  const uint64_t minBytes = rle ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
  // Example: 1000 run-length pixels of 3 bytes need at least 8 packets of 4 bytes, which is 32
  // bytes. Uncompressed data must be complete, and that keeps the plain loop below inside the
  // buffer.
  if (minBytes > avail) {
    error = "TGA is truncated: pixel data ends early";
    return false;
  }

  const bool useAlpha = alphaBits > 0;
  auto pixelAt = [&](const uint8_t* p) -> uint32_t {
    if (!mapped) return Convert(p, pixelBytes, grey, useAlpha);
    const size_t index = pixelBytes == 1 ? p[0] : ReadU16(p);
    // An index past the end of the table gives opaque black.
    return index < palette.size() ? palette[index] : 0xFF000000u;
  };

  // Pixels are decoded in file order into one flat array, so packets may cross row ends.
  std::vector<uint32_t> decoded(pixels);
  const uint8_t* p = d + at;
  const uint8_t* end = d + n;
  if (!rle) {
    for (uint64_t i = 0; i < pixels; ++i) decoded[i] = pixelAt(p + i * pixelBytes);
  } else {
    uint64_t i = 0;
    while (i < pixels) {
      if (p >= end) {
        error = "TGA is truncated: run-length data ends early";
        return false;
      }
      const int header = *p++;
      // The low 7 bits give 1 to 128 pixels. A packet reaching past the last pixel is cut short,
      // and any bytes after the last pixel are ignored.
      const uint64_t count = std::min<uint64_t>((header & 0x7F) + 1, pixels - i);
      // A run packet repeats one stored value; a raw packet stores count values.
      if (header & 0x80) {
        if (end - p < pixelBytes) {
          error = "TGA is truncated: run-length data ends early";
          return false;
        }
        std::fill_n(decoded.begin() + static_cast<ptrdiff_t>(i), count, pixelAt(p));
        p += pixelBytes;
      } else {
        if (static_cast<uint64_t>(end - p) < count * pixelBytes) {
          error = "TGA is truncated: run-length data ends early";
          return false;
        }
        for (uint64_t k = 0; k < count; ++k) decoded[i + k] = pixelAt(p + k * pixelBytes);
        p += count * pixelBytes;
      }
      i += count;
    }
  }

  Surface s(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // When bit 5 is clear the file stores the last image row first. Right-to-left rows are
    // reversed as they are copied.
    const uint32_t* src = decoded.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * width;
    uint32_t* dst = s.Row(y);
    if (rightToLeft) std::reverse_copy(src, src + width, dst);
    else std::copy(src, src + width, dst);
  }
  out = std::move(s);
  return true;
}

}  // namespace lantern::image_detail
