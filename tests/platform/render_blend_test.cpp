// The blend arithmetic: the rounding division, and the vector kernel against
// the scalar reference for every combination it specialises.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/cpu_features.h"
#include "platform/render/blend.h"

namespace lantern::render_detail {
namespace {

TEST(RenderBlend, Div255RoundsToNearestOverTheWholeRange) {
  for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;
}

// Blends `src` onto `dst` in every mode with every combination of per-pixel
// alpha, brightness and coverage, once by the scalar reference and once by
// the dispatching blender (vector kernels and tail), and expects the same.
// The blender runs with the widest kernels this processor has and with the
// 8-pixel ones alone: machines without the wide kernels take another path
// through the dispatch.
void ExpectKernelsMatchScalarAtWidth(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst,
                                     const std::vector<uint8_t>& coverage, std::initializer_list<int> params,
                                     const int (&bright)[3]);

void ExpectKernelsMatchScalar(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst,
                              const std::vector<uint8_t>& coverage, std::initializer_list<int> params,
                              const int (&bright)[3]) {
  for (CpuLevel level : {CpuLevel::kAll, CpuLevel::kAvx2}) {
    SCOPED_TRACE(level == CpuLevel::kAll ? "widest kernels" : "8-pixel kernels");
    LimitCpuFeatures(level);
    ExpectKernelsMatchScalarAtWidth(src, dst, coverage, params, bright);
    LimitCpuFeatures(CpuLevel::kAll);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void ExpectKernelsMatchScalarAtWidth(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst,
                                     const std::vector<uint8_t>& coverage, std::initializer_list<int> params,
                                     const int (&bright)[3]) {
  const int n = static_cast<int>(src.size());
  for (BlendMode mode : {BlendMode::None, BlendMode::Alpha, BlendMode::Add, BlendMode::Subtract, BlendMode::Multiply}) {
    for (int flags = 0; flags < 8; ++flags) {
      for (int param : params) {
        RowBlend b;
        b.mode = mode;
        b.param = param;
        b.perPixelAlpha = flags & 1;
        b.useBright = flags & 2;
        if (b.useBright) std::copy(bright, bright + 3, b.bright);
        const uint8_t* cov = (flags & 4) ? coverage.data() : nullptr;
        std::vector<uint32_t> expected = dst;
        BlendRowScalar(expected.data(), src.data(), n, b, cov);
        // Kernels picked per row, picked beforehand, and picked beforehand
        // for the other kind of row (which must not be used).
        for (int prepared = 0; prepared < 3; ++prepared) {
          if (prepared) PrepareKernels(b, (cov != nullptr) == (prepared == 1));
          std::vector<uint32_t> actual = dst;
          BlendRow(actual.data(), src.data(), n, b, cov);
          const auto at = std::mismatch(expected.begin(), expected.end(), actual.begin()).first - expected.begin();
          ASSERT_EQ(at, n) << "mode " << static_cast<int>(mode) << " flags " << flags << " param " << param
                           << " prepared " << prepared << " pixel " << at << " source " << std::hex << src[at]
                           << " target " << dst[at];
        }
      }
    }
  }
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
  // Clear and solid pixels mixed in one group, and such a group with one
  // translucent pixel (which must still be blended).
  for (int i = 32; i < 64; ++i) src[i] = (i % 3) ? (src[i] | 0xFF000000u) : (src[i] & 0x00FFFFFFu);
  src[60] = (src[60] & 0x00FFFFFFu) | 0x7F000000u;
  coverage[6] = 0;
  coverage[7] = 255;
  ExpectKernelsMatchScalar(src, dst, coverage, {0, 1, 128, 255}, {200, 0, 255});
  // Rows shorter than a group, and a group with a short tail.
  for (int length : {1, 3, 7, 13}) {
    const std::vector<uint32_t> s(src.begin(), src.begin() + length), d(dst.begin(), dst.begin() + length);
    const std::vector<uint8_t> c(coverage.begin(), coverage.begin() + length);
    ExpectKernelsMatchScalar(s, d, c, {0, 128, 255}, {200, 0, 255});
  }
}

// Every source byte and every target byte against every opacity, in each
// channel position, for each mode and flag combination.
TEST(RenderBlend, VectorKernelMatchesScalarOverAllByteAndAlphaValues) {
  const int n = 256 * 256;
  std::vector<uint32_t> src(n), dst(n);
  std::vector<uint8_t> coverage(n);
  for (int i = 0; i < n; ++i) {
    const uint32_t v = static_cast<uint32_t>(i & 255), a = static_cast<uint32_t>(i >> 8);
    src[i] = (a << 24) | (v << 16) | ((255 - v) << 8) | ((v * 37) & 255);
    dst[i] = 0xFF000000u | (((v * 91) & 255) << 16) | (v << 8) | (255 - v);
    coverage[i] = static_cast<uint8_t>(a * 7 + v);
  }
  for (int swap = 0; swap < 2; ++swap) {
    if (swap) {  // now the target bytes run through every value
      for (int i = 0; i < n; ++i) std::swap(src[i], dst[i]);
      for (int i = 0; i < n; ++i) {
        src[i] = (src[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(i >> 8) << 24);
        dst[i] |= 0xFF000000u;
      }
    }
    ExpectKernelsMatchScalar(src, dst, coverage, {173}, {17, 254, 128});
  }
}

// The vector gather against the plain formula, on lines in every direction
// and of lengths that use the wide, the narrow and the scalar steps.
TEST(RenderBlend, VectorGatherMatchesPlainSampling) {
  const int w = 97, h = 61, frac = 16;
  std::vector<uint32_t> image(w * h);
  for (int i = 0; i < w * h; ++i) image[i] = static_cast<uint32_t>(i * 2654435761u);
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    // A start and an end inside the image; the steps follow from them.
    auto pos = [&](int size) { return static_cast<int64_t>(rng() % (static_cast<uint32_t>(size) << frac)); };
    const int64_t u = pos(w), v = pos(h), u1 = pos(w), v1 = pos(h);
    const int64_t du = n > 1 ? (u1 - u) / (n - 1) : 0, dv = n > 1 ? (v1 - v) / (n - 1) : 0;
    for (CpuLevel level : {CpuLevel::kAll, CpuLevel::kAvx2}) {
      LimitCpuFeatures(level);
      std::vector<uint32_t> out(n, 0);
      const int done = GatherRowVector(out.data(), image.data(), w, u, v, du, dv, n, frac);
      LimitCpuFeatures(CpuLevel::kAll);
      ASSERT_LE(done, n);
      for (int k = 0; k < done; ++k)
        ASSERT_EQ(out[k], image[((v + k * dv) >> frac) * w + ((u + k * du) >> frac)])
            << "trial " << trial << " k " << k << " level " << static_cast<int>(level);
    }
  }
}

}  // namespace
}  // namespace lantern::render_detail
