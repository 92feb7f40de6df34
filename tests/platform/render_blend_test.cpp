// The blend arithmetic: the rounding division, and the vector kernel against
// the scalar reference for every combination it specialises.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/blend.h"

namespace lantern::render_detail {
namespace {

TEST(RenderBlend, Div255RoundsToNearestOverTheWholeRange) {
  for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;
}

TEST(RenderBlend, VectorKernelMatchesScalarReference) {
  std::mt19937 rng(7);
  const int n = 8 * 9 + 5;  // whole groups and a tail
  std::vector<uint32_t> src(n), dst(n);
  std::vector<uint8_t> coverage(n);
  for (int i = 0; i < n; ++i) {
    src[i] = rng();
    dst[i] = rng() | 0xFF000000u;
    coverage[i] = static_cast<uint8_t>(rng());
  }
  // Edge values the arithmetic must get right.
  src[0] = 0xFFFFFFFFu;
  src[1] = 0x00000000u;
  src[2] = 0xFFFE00FFu;  // colour key, opaque
  src[3] = 0x80FE00FFu;  // colour key, translucent
  src[4] = 0xFFFF00FFu;  // not the key
  dst[5] = 0xFFFFFFFFu;
  // Whole groups of clear and of solid pixels, which may take shortcuts.
  for (int i = 8; i < 16; ++i) src[i] &= 0x00FFFFFFu;
  for (int i = 16; i < 24; ++i) src[i] |= 0xFF000000u;
  src[20] = 0xFFFE00FFu;
  for (int i = 24; i < 32; ++i) src[i] = (i % 2) ? 0xFFFE00FFu : (src[i] & 0x00FFFFFFu);
  coverage[6] = 0;
  coverage[7] = 255;
  const BlendMode modes[] = {BlendMode::None, BlendMode::Alpha, BlendMode::Add, BlendMode::Subtract,
                             BlendMode::Multiply};
  for (BlendMode mode : modes) {
    for (int flags = 0; flags < 8; ++flags) {
      for (int param : {0, 1, 128, 255}) {
        RowBlend b;
        b.mode = mode;
        b.param = param;
        b.perPixelAlpha = flags & 1;
        b.useBright = flags & 2;
        if (b.useBright) {
          b.bright[0] = 200;
          b.bright[1] = 0;
          b.bright[2] = 255;
        }
        const uint8_t* cov = (flags & 4) ? coverage.data() : nullptr;
        std::vector<uint32_t> expected = dst, actual = dst;
        BlendRowScalar(expected.data(), src.data(), n, b, cov);
        BlendRow(actual.data(), src.data(), n, b, cov);
        ASSERT_EQ(expected, actual) << "mode " << static_cast<int>(mode) << " flags " << flags << " param " << param;
      }
    }
  }
}

}  // namespace
}  // namespace lantern::render_detail
