// Feeds arbitrary bytes to the image decoders; a decoded image must be
// consistent and drawable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/images.h"
#include "platform/render/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lantern::Surface image;
  std::string error;
  if (!lantern::DecodeImage(std::span<const uint8_t>(data, size), image, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    __builtin_trap();
  // Small images are also drawn, which exercises the size and clipping paths.
  // One renderer serves every input: making its screen was most of the time.
  if (image.pixels.size() <= 4096) {
    static lantern::Renderer r;
    const int g = r.CreateGraphic(std::move(image));
    r.SetBlendMode(lantern::BlendMode::Alpha, 128);
    r.Draw(630, 470, g, true);
    r.DrawRotated(5, 5, 3.0, 0.7, g, true);
    r.DrawThroughRule(-3, -3, g, true, g, 100, 64);
    r.DeleteGraphic(g);
  }
  return 0;
}
