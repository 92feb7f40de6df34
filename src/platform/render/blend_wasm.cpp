// The WebAssembly blending kernel (128-bit SIMD, 4 pixels per step), for
// builds with -msimd128. It computes exactly the bytes of BlendRowScalar, as
// the x86 kernels in blend_vector.cpp do, with what the instruction set has:
// no byte multiply-add and no high multiply, so every channel product works
// on the even and the odd bytes of each pixel in 16-bit lanes (a product and
// its complement, s·a + d·(255 − a), never passes 255·255), and the rounding
// division by 255 is (t + (t >> 8)) >> 8 with t = x + 128, which equals
// ((x + 128) · 257) >> 16 for every x up to 255·255.
#include "platform/render/blend.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include <cstring>

#include "platform/cpu_features.h"
#include "platform/render/blend_pick.h"

namespace lantern::render_detail {
namespace {

using V = v128_t;
constexpr int kGroup = 4;

inline V Div255V(V x) {
  const V t = wasm_i16x8_add(x, wasm_i16x8_splat(128));
  return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
}

// Div255(channel × factor) for every byte: the even bytes (blue, red) take
// the 16-bit factors of `even`, the odd ones (green, alpha) those of `odd`.
inline V ScaleBytes(V x, V even, V odd) {
  const V lowBytes = wasm_i16x8_splat(0x00FF);
  const V e = Div255V(wasm_i16x8_mul(wasm_v128_and(x, lowBytes), even));
  const V o = Div255V(wasm_i16x8_mul(wasm_u16x8_shr(x, 8), odd));
  return wasm_v128_or(e, wasm_i16x8_shl(o, 8));
}

// Div255(s · a + d · (255 − a)) for every byte; `a2` holds each pixel's
// opacity in both 16-bit halves of its lane.
inline V Over(V s, V d, V a2) {
  const V lowBytes = wasm_i16x8_splat(0x00FF);
  const V na2 = wasm_i16x8_sub(lowBytes, a2);
  const V e = wasm_i16x8_add(wasm_i16x8_mul(wasm_v128_and(s, lowBytes), a2),
                             wasm_i16x8_mul(wasm_v128_and(d, lowBytes), na2));
  const V o = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_shr(s, 8), a2), wasm_i16x8_mul(wasm_u16x8_shr(d, 8), na2));
  return wasm_v128_or(Div255V(e), wasm_i16x8_shl(Div255V(o), 8));
}

// Multiply blending of every byte as d − Div255(a · Div255(d · (255 − s))),
// the reference's bytes (see MultiplyBytes in blend_vector.cpp).
inline V MultiplyBytes(V s, V d, V a2) {
  const V lowBytes = wasm_i16x8_splat(0x00FF);
  const V ns = wasm_v128_not(s);
  const V even = wasm_i16x8_mul(wasm_v128_and(ns, lowBytes), wasm_v128_and(d, lowBytes));
  const V odd = wasm_i16x8_mul(wasm_u16x8_shr(ns, 8), wasm_u16x8_shr(d, 8));
  const V dropEven = Div255V(wasm_i16x8_mul(a2, Div255V(even)));
  const V dropOdd = Div255V(wasm_i16x8_mul(a2, Div255V(odd)));
  return wasm_i8x16_sub(d, wasm_v128_or(dropEven, wasm_i16x8_shl(dropOdd, 8)));
}

inline V Both16(V a) { return wasm_v128_or(a, wasm_i32x4_shl(a, 16)); }

template <BlendMode kMode, bool kPerPixel, bool kBright, bool kCoverage>
void Kernel(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
            const RowBlend& b, const uint8_t* coverage) {
  const V opaque = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
  const V rgbMask = wasm_i32x4_splat(0x00FFFFFF);
  const V key = wasm_i32x4_splat(static_cast<int>(kColourKey));
  const V full = wasm_i32x4_splat(255);
  const V param = wasm_i32x4_splat(kMode == BlendMode::None ? 255 : b.param);
  const V brightEven = wasm_i32x4_splat((b.bright[0] << 16) | b.bright[2]);  // red, blue
  const V brightOdd = wasm_i32x4_splat((255 << 16) | b.bright[1]);           // alpha, green
  for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    for (int i = 0; i + kGroup <= n; i += kGroup) {
      V s = wasm_v128_load(src + i);
      const V d = wasm_v128_load(dst + i);
      if constexpr (kPerPixel) {
        const V keyed = wasm_i32x4_eq(wasm_v128_and(s, rgbMask), key);
        s = wasm_v128_andnot(s, wasm_v128_and(keyed, opaque));
        // Wholly clear groups (most of a sprite's edges) equal the target.
        if (!wasm_v128_any_true(wasm_v128_and(s, opaque))) {
          wasm_v128_store(dst + i, wasm_v128_or(d, opaque));
          continue;
        }
        if constexpr (kMode == BlendMode::None && !kBright && !kCoverage) {
          // Clear and solid pixels only: each is the source or the target.
          const V alpha = wasm_v128_and(s, opaque);
          const V solid = wasm_i32x4_eq(alpha, opaque);
          const V clear = wasm_i32x4_eq(alpha, wasm_i32x4_splat(0));
          if (wasm_i32x4_all_true(wasm_v128_or(solid, clear))) {
            wasm_v128_store(dst + i, wasm_v128_bitselect(s, wasm_v128_or(d, opaque), solid));
            continue;
          }
        }
      }
      V a = full;
      if constexpr (kPerPixel) a = wasm_u32x4_shr(s, 24);
      if constexpr (kCoverage) {
        const V c = wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(wasm_v128_load32_zero(coverage + i)));
        a = Div255V(wasm_i16x8_mul(a, c));
      }
      if constexpr (kMode != BlendMode::None) {
        if constexpr (kPerPixel || kCoverage) a = Div255V(wasm_i16x8_mul(a, param));
        else a = param;  // Div255(255 · p) = p
      }
      if constexpr (kBright) s = ScaleBytes(s, brightEven, brightOdd);
      V out;
      if constexpr (kMode == BlendMode::Add || kMode == BlendMode::Subtract) {
        const V a2 = Both16(a);
        const V t = ScaleBytes(s, a2, a2);
        out = kMode == BlendMode::Add ? wasm_u8x16_add_sat(d, t) : wasm_u8x16_sub_sat(d, t);
      } else if constexpr (kMode == BlendMode::Multiply) {
        out = MultiplyBytes(s, d, Both16(a));
      } else if constexpr (kMode == BlendMode::None && !kPerPixel && !kCoverage) {
        out = s;  // opacity 255 throughout
      } else {
        out = Over(s, d, Both16(a));
      }
      wasm_v128_store(dst + i, wasm_v128_or(out, opaque));
    }
  }
}

struct Simd128 {
  template <BlendMode m, bool p, bool br, bool cv>
  static constexpr auto fn = Kernel<m, p, br, cv>;
};

}  // namespace

void PrepareKernels(RowBlend& b, bool coverage) {
  b.narrow = UsableCpuFeatures().simd128 ? PickKernel<Simd128>(b, coverage) : nullptr;
  b.wide = nullptr;
  b.kernelsTakeCoverage = coverage;
}

int BlendRectVector(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                    const RowBlend& b, const uint8_t* coverage) {
  if (!UsableCpuFeatures().simd128) return 0;
  RowKernel kernel = b.narrow;
  if (!kernel || b.kernelsTakeCoverage != (coverage != nullptr)) kernel = PickKernel<Simd128>(b, coverage != nullptr);
  const int done = n - n % kGroup;
  if (done > 0) kernel(dst, dstStride, src, srcStride, done, rows, b, coverage);
  if (done < n) {
    // The last few pixels go through the same kernel on a padded copy: each
    // pixel's result depends on that pixel alone.
    const size_t k = static_cast<size_t>(n - done);
    for (int r = 0; r < rows; ++r) {
      uint32_t* d = dst + r * dstStride + done;
      uint32_t s4[kGroup] = {}, d4[kGroup] = {};
      uint8_t c4[kGroup] = {};
      std::memcpy(s4, src + r * srcStride + done, k * 4);
      std::memcpy(d4, d, k * 4);
      if (coverage) std::memcpy(c4, coverage + done, k);
      kernel(d4, 0, s4, 0, kGroup, 1, b, coverage ? c4 : nullptr);
      std::memcpy(d, d4, k * 4);
    }
  }
  return n;
}

// WebAssembly has no gather: rotated drawing samples pixel by pixel.
int GatherRowVector(uint32_t*, const uint32_t*, size_t, int64_t, int64_t, int64_t, int64_t, int, int) { return 0; }

}  // namespace lantern::render_detail
#endif
