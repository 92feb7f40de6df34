/*
 * Blends pixels holding red, green and blue in bits 16, 8 and 0, using a scalar reference and a
 * dispatcher over the vector kernels. Opacity starts at the source alpha (0 for the colour key)
 * when perPixelAlpha is set, is then scaled by coverage, and then by param unless the mode is
 * None. Brightness scales the source channels before the mode's formula is applied. BlendRow and
 * BlendRect both go through Blend.
 */
#include "platform/render/blend.h"

#include <algorithm>
#include <cstring>

namespace lantern::render_detail {

void BlendRowScalar(uint32_t* dst, const uint32_t* src, int n, const RowBlend& b, const uint8_t* coverage) {
  const uint32_t param = static_cast<uint32_t>(b.param);
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i], d = dst[i];
    uint32_t a = 255;
    if (b.perPixelAlpha) a = (s & 0x00FFFFFFu) == kColourKey ? 0 : s >> 24;
    // Example: alpha 255 with coverage 128 gives Div255(32640) = 128.
    if (coverage) a = Div255(a * coverage[i]);
    if (b.mode != BlendMode::None) a = Div255(a * param);
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;  // red, green, blue
      uint32_t sc = (s >> shift) & 255;
      const uint32_t dc = (d >> shift) & 255;
      if (b.useBright) sc = Div255(sc * static_cast<uint32_t>(b.bright[c]));
      uint32_t o;
      switch (b.mode) {
        // Example: dc 200, sc 100, a 255 gives 200 + 100 = 300, which is clamped to 255.
        case BlendMode::Add: o = std::min(255u, dc + Div255(sc * a)); break;
        case BlendMode::Subtract: {
          const uint32_t t = Div255(sc * a);
          o = dc > t ? dc - t : 0;
          break;
        }
        case BlendMode::Multiply: {
          const uint32_t m = Div255(dc * sc);
          o = Div255(m * a + dc * (255 - a));
          break;
        }
        default: o = Div255(sc * a + dc * (255 - a)); break;
      }
      out |= o << shift;
    }
    dst[i] = out;
  }
}

namespace {

// The vector kernels where the processor has them, the scalar reference for
// the rest (coverage only with rows == 1).
void Blend(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
           const RowBlend& b, const uint8_t* coverage) {
  if (n <= 0 || rows <= 0) return;
  const int done = BlendRectVector(dst, dstStride, src, srcStride, n, rows, b, coverage);
  // BlendRectVector returns 0 or n, so the scalar pass either redoes every whole row or is
  // skipped.
  if (done < n)
    for (int r = 0; r < rows; ++r)
      BlendRowScalar(dst + r * dstStride + done, src + r * srcStride + done, n - done, b,
                     coverage ? coverage + done : nullptr);
}

}  // namespace

void BlendRow(uint32_t* dst, const uint32_t* src, int n, const RowBlend& b, const uint8_t* coverage) {
  Blend(dst, 0, src, 0, n, 1, b, coverage);
}

void BlendRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
               const RowBlend& b) {
  Blend(dst, dstStride, src, srcStride, n, rows, b, nullptr);
}

}  // namespace lantern::render_detail
