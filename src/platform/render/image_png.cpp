// PNG through libpng's simplified interface, which reports errors in the
// image record instead of jumping out of our code.
#include <png.h>

#include <cstring>

#include "platform/render/image_readers.h"

namespace lantern::image_detail {

namespace {

// Deflate cannot expand one input byte into more than 1032 output bytes, so a
// header that claims far more pixel data than the file could carry belongs to
// a damaged file; refusing it early avoids allocating for it.
bool PlausibleForFileSize(std::span<const uint8_t> b, uint32_t w, uint32_t h, std::string& error) {
  if (b.size() < 33 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return true;  // libpng will complain
  const int depth = b[24], colourType = b[25];
  int channels = 1;
  switch (colourType) {
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: channels = 1; break;
  }
  const uint64_t minRawBytes = (static_cast<uint64_t>(w) * h * channels * depth + 7) / 8;
  const uint64_t maxRawBytes = uint64_t{1032} * b.size() + 65536;
  if (minRawBytes > maxRawBytes) {
    error = "PNG is truncated: its header claims " + std::to_string(w) + "x" + std::to_string(h) +
            " pixels but the file is too short to hold them";
    return false;
  }
  return true;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> b, Surface& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, b.data(), b.size())) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  if (!CheckImageSize(image.width, image.height, error) ||
      !PlausibleForFileSize(b, image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian 0xAARRGGBB
  Surface s(static_cast<int>(image.width), static_cast<int>(image.height), 0);
  if (!png_image_finish_read(&image, nullptr, s.pixels.data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  out = std::move(s);
  return true;
}

}  // namespace lantern::image_detail
