/*
 * Identifies an image by its first bytes, passes it to the matching format reader, and holds the
 * size check shared by every reader. PNG, JPEG and BMP are known by leading bytes. TGA has no such
 * mark, so it is tried last and accepted only when its header fields form a combination listed in
 * LooksLikeTga. DecodeImage leaves `out` empty whenever decoding fails.
 */
#include "platform/render/images.h"

#include <cstring>

#include "platform/render/image_readers.h"

namespace lantern {

namespace image_detail {

bool CheckImageSize(int64_t w, int64_t h, std::string& error) {
  // Zero and negative sizes are refused before the limits are checked, which also catches negative
  // sizes taken from signed header fields.
  if (w <= 0 || h <= 0) {
    error = "image has no pixels (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  if (w > kMaxImageDimension || h > kMaxImageDimension || w * h > kMaxImagePixels) {
    error = "image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  return true;
}

}  // namespace image_detail

namespace {

bool LooksLikeTga(std::span<const uint8_t> b) {
  // A file counts as TGA only with a full 18-byte header, a colour-map type of 0 or 1, and an
  // image type and depth from the cases below.
  if (b.size() < 18) return false;
  const uint8_t mapType = b[1], type = b[2], depth = b[16];
  if (mapType > 1) return false;
  switch (type) {
    case 1: case 9:  // colour-mapped
      return mapType == 1 && (depth == 8 || depth == 16);
    case 2: case 10:  // true colour
      return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3: case 11:  // greyscale
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const uint8_t> b) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return ImageFormat::Bmp;
  if (LooksLikeTga(b)) return ImageFormat::Tga;
  return ImageFormat::Unknown;
}

bool DecodeImage(std::span<const uint8_t> bytes, Surface& out, std::string& error) {
  out = Surface{};
  bool ok = false;
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Png: ok = image_detail::DecodePng(bytes, out, error); break;
    case ImageFormat::Jpeg: ok = image_detail::DecodeJpeg(bytes, out, error); break;
    case ImageFormat::Bmp: ok = image_detail::DecodeBmp(bytes, out, error); break;
    case ImageFormat::Tga: ok = image_detail::DecodeTga(bytes, out, error); break;
    case ImageFormat::Unknown:
      error = bytes.empty() ? "empty file" : "not a PNG, JPEG, BMP or TGA image";
      break;
  }
  if (!ok) out = Surface{};
  return ok;
}

}  // namespace lantern
