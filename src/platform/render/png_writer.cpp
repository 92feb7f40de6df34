/*
 * Encodes a Surface as PNG bytes with libpng's simplified write-to-memory API, and writes those
 * bytes to disk through a temporary file that is then renamed over the destination. EncodePng runs
 * the encoder twice: first with no output buffer to learn the size, then into a vector of that
 * size. WritePngFile treats an empty vector from EncodePng as the failure signal.
 */
#include "platform/render/png_writer.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace lantern {

std::vector<uint8_t> EncodePng(const Surface& s, bool withAlpha, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::vector<uint8_t>{};
  };
  // The size check also guarantees libpng never reads past the pixel vector, since it reads height
  // rows of stride bytes.
  if (s.width <= 0 || s.height <= 0 || s.pixels.size() != static_cast<size_t>(s.width) * s.height)
    return fail("cannot write an empty or inconsistent surface as PNG");

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  // Surface pixels are little-endian 0xAARRGGBB, i.e. bytes B, G, R, A.
  std::vector<uint8_t> rgb;
  const void* buffer = s.pixels.data();
  png_int_32 stride = s.width * 4;
  if (withAlpha) {
    image.format = PNG_FORMAT_BGRA;
  } else {
    // Dropping the alpha byte here keeps libpng from compositing on a background.
    image.format = PNG_FORMAT_BGR;
    // Keeps the low three bytes of each 0xAARRGGBB value; a 2×1 surface becomes 6 bytes: B, G, R,
    // B, G, R.
    rgb.resize(s.pixels.size() * 3);
    uint8_t* o = rgb.data();
    for (uint32_t p : s.pixels) {
      *o++ = static_cast<uint8_t>(p);
      *o++ = static_cast<uint8_t>(p >> 8);
      *o++ = static_cast<uint8_t>(p >> 16);
    }
    buffer = rgb.data();
    stride = s.width * 3;
  }
  png_alloc_size_t size = 0;
  // With a null output buffer this pass only stores the number of bytes needed in `size`.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, stride, nullptr)) {
    std::string why = std::string("PNG encoding failed: ") + image.message;
    png_image_free(&image);
    return fail(why);
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, buffer, stride, nullptr)) {
    std::string why = std::string("PNG encoding failed: ") + image.message;
    png_image_free(&image);
    return fail(why);
  }
  png_image_free(&image);
  // The second pass stores the bytes actually written in `size`, which the vector is trimmed to.
  bytes.resize(size);
  return bytes;
}

bool WritePngFile(const Surface& image, const std::filesystem::path& path, bool withAlpha, std::string* error) {
  std::vector<uint8_t> bytes = EncodePng(image, withAlpha, error);
  if (bytes.empty()) return false;
  std::filesystem::path temp = path;
  // For "shot.png" this gives "shot.png.tmp" in the same directory.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so that an error while flushing buffered data is caught too.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    if (error) *error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace lantern
