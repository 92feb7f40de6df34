// The vector blending kernel (AVX2, 8 pixels per step). It computes exactly
// the bytes of BlendRowScalar. Each pixel's opacity is worked out once in its
// 32-bit lane; the over-blend then multiplies source and target bytes by
// (a, 255 − a) in one multiply-add of byte pairs, with the colours offset by
// −128 so that they fit signed bytes (the offset sums to −128·255, which the
// rounding division takes back). Channel products that do not mix two
// pixels (brightness, multiply, add, subtract) work on the even and the odd
// bytes of each pixel in 16-bit lanes without unpacking.
// Only the functions marked LANTERN_AVX2 use the instructions; they are
// called after a run-time check of the processor.
#include "platform/render/blend.h"

#include <cstdlib>
#include <cstring>

#include "platform/cpu_features.h"
#include "platform/render/blend_pick.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define LANTERN_VECTOR_BLEND 1
#define LANTERN_AVX2 __attribute__((target("avx2")))
#define LANTERN_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#include <immintrin.h>
#endif

#ifndef __wasm_simd128__  // blend_wasm.cpp has the WebAssembly kernels
namespace lantern::render_detail {

#ifdef LANTERN_VECTOR_BLEND
namespace {

using V = __m256i;

// Div255 in each 16-bit lane (inputs up to 65025).
LANTERN_AVX2 inline V Div255V(V x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Div255(channel × factor) for every byte of the pixels: the even bytes
// (blue, red) take the 16-bit factors of `even`, the odd ones (green, alpha)
// those of `odd`; every factor at most 255.
LANTERN_AVX2 inline V ScaleBytes(V x, V even, V odd) {
  const V lowBytes = _mm256_set1_epi16(0x00FF);
  const V e = Div255V(_mm256_mullo_epi16(_mm256_and_si256(x, lowBytes), even));
  const V o = Div255V(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), odd));
  return _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
}

// Div255(s · a + d · (255 − a)) for every byte, with a (0–255) in the low
// byte of each pixel's 32-bit lane of `alpha` and zero above it.
LANTERN_AVX2 inline V Over(V s, V d, V alpha) {
  // Each pixel's alpha byte spread over the byte pairs of its four channels,
  // the odd byte of each pair flipped to 255 − a.
  const V spreadLo = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4,  //
                                      0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4);
  const V spreadHi = _mm256_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12,  //
                                      8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12);
  const V flipOdd = _mm256_set1_epi16(static_cast<short>(0xFF00));
  const V bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const V wLo = _mm256_xor_si256(_mm256_shuffle_epi8(alpha, spreadLo), flipOdd);
  const V wHi = _mm256_xor_si256(_mm256_shuffle_epi8(alpha, spreadHi), flipOdd);
  const V sx = _mm256_xor_si256(s, bias), dx = _mm256_xor_si256(d, bias);
  // a·(s − 128) + (255 − a)·(d − 128) lies in [−128·255, 127·255]: no
  // saturation. Adding 32768 (the XOR) gives s·a + d·(255 − a) + 128.
  const V half = _mm256_set1_epi16(static_cast<short>(0x8000)), m257 = _mm256_set1_epi16(257);
  V lo = _mm256_maddubs_epi16(wLo, _mm256_unpacklo_epi8(sx, dx));
  V hi = _mm256_maddubs_epi16(wHi, _mm256_unpackhi_epi8(sx, dx));
  lo = _mm256_mulhi_epu16(_mm256_xor_si256(lo, half), m257);
  hi = _mm256_mulhi_epu16(_mm256_xor_si256(hi, half), m257);
  return _mm256_packus_epi16(lo, hi);
}

// Multiply blending of every byte: d − Div255(a · Div255(d · (255 − s))),
// which is the reference's Div255(Div255(d · s) · a + d · (255 − a)) byte for
// byte (a rounding division by 255 never meets a tie, so d − Div255(x) =
// Div255(255·d − x) for 0 ≤ x ≤ 255·d), in 16-bit lanes without unpacking.
// `a2` holds each pixel's opacity in both 16-bit halves of its lane.
LANTERN_AVX2 inline V MultiplyBytes(V s, V d, V a2) {
  const V lowBytes = _mm256_set1_epi16(0x00FF), highBytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
  // (255 − s) · d per byte; the odd bytes multiply in the high halves.
  const V even = _mm256_mullo_epi16(_mm256_andnot_si256(s, lowBytes), _mm256_and_si256(d, lowBytes));
  const V odd = _mm256_mulhi_epu16(_mm256_andnot_si256(s, highBytes), _mm256_and_si256(d, highBytes));
  const V dropEven = Div255V(_mm256_mullo_epi16(a2, Div255V(even)));
  const V dropOdd = Div255V(_mm256_mullo_epi16(a2, Div255V(odd)));
  return _mm256_sub_epi8(d, _mm256_or_si256(dropEven, _mm256_slli_epi16(dropOdd, 8)));
}

template <BlendMode kMode, bool kPerPixel, bool kBright, bool kCoverage>
LANTERN_AVX2 void Kernel(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                         const RowBlend& b, const uint8_t* coverage) {
  const V opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const V rgbMask = _mm256_set1_epi32(0x00FFFFFF);
  const V key = _mm256_set1_epi32(static_cast<int>(kColourKey));
  const V full = _mm256_set1_epi32(255);
  const V param = _mm256_set1_epi32(kMode == BlendMode::None ? 255 : b.param);
  const V brightEven = _mm256_set1_epi32((b.bright[0] << 16) | b.bright[2]);  // red, blue
  const V brightOdd = _mm256_set1_epi32((255 << 16) | b.bright[1]);           // alpha, green
  for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    for (int i = 0; i + 8 <= n; i += 8) {
      V s = _mm256_loadu_si256(reinterpret_cast<const V*>(src + i));
      const V d = _mm256_loadu_si256(reinterpret_cast<const V*>(dst + i));
      if constexpr (kPerPixel) {
        const V keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), key);
        s = _mm256_andnot_si256(_mm256_and_si256(keyed, opaque), s);
        // Sprites are mostly wholly clear or wholly solid: such groups skip the
        // arithmetic (whose result they would equal).
        if (_mm256_testz_si256(s, opaque)) {
          _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), _mm256_or_si256(d, opaque));
          continue;
        }
        if constexpr (kMode == BlendMode::None && !kBright && !kCoverage) {
          // Colour-keyed images have only clear and solid pixels: a group of
          // both picks each pixel from the source or the target.
          const V alpha = _mm256_and_si256(s, opaque);
          const V solid = _mm256_cmpeq_epi32(alpha, opaque);
          const V clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
          if (_mm256_movemask_epi8(_mm256_or_si256(solid, clear)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), _mm256_blendv_epi8(_mm256_or_si256(d, opaque), s, solid));
            continue;
          }
        }
      }
      // The opacity of each pixel, 0–255 in its 32-bit lane.
      V a = full;
      if constexpr (kPerPixel) a = _mm256_srli_epi32(s, 24);
      if constexpr (kCoverage) {
        const V c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)));
        a = Div255V(_mm256_mullo_epi16(a, c));
      }
      if constexpr (kMode != BlendMode::None) {
        if constexpr (kPerPixel || kCoverage) a = Div255V(_mm256_mullo_epi16(a, param));
        else a = param;  // Div255(255 · p) = p
      }
      if constexpr (kBright) s = ScaleBytes(s, brightEven, brightOdd);
      V out;
      if constexpr (kMode == BlendMode::Add || kMode == BlendMode::Subtract) {
        const V a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const V t = ScaleBytes(s, a2, a2);
        out = kMode == BlendMode::Add ? _mm256_adds_epu8(d, t) : _mm256_subs_epu8(d, t);
      } else if constexpr (kMode == BlendMode::Multiply) {
        out = MultiplyBytes(s, d, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
      } else if constexpr (kMode == BlendMode::None && !kPerPixel && !kCoverage) {
        out = s;  // opacity 255 throughout
      } else {
        out = Over(s, d, a);
      }
      _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), _mm256_or_si256(out, opaque));
    }
  }
}

LANTERN_AVX2 void CopyOpaque(uint32_t* dst, const uint32_t* src, int n) {
  const V opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (int i = 0; i + 8 <= n; i += 8) {
    const V s = _mm256_loadu_si256(reinterpret_cast<const V*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), _mm256_or_si256(s, opaque));
  }
}

// The same kernel 16 pixels at a time with AVX-512 (byte and word
// instructions), where the processor has them; the byte shuffles, packs and
// multiply-adds work per 128-bit lane exactly as the AVX2 ones do.
using W = __m512i;

// GCC 12 warns that the unmasked forms of these read an undefined value; the
// zero-masked forms with every lane selected are the same instructions.
constexpr __mmask16 kAll = 0xFFFF;

// The kernel's constants, made once per row. Hidden from the optimiser so
// that it keeps them in registers instead of rebuilding them in the loop.
struct Consts512 {
  W round, m257, lowBytes, spreadLo, spreadHi, flipOdd, bias, half;
};

template <class T>
LANTERN_AVX512 inline T Opaque(T v) {
  asm("" : "+v"(v));
  return v;
}

LANTERN_AVX512 inline Consts512 MakeConsts512() {
  Consts512 k;
  k.round = Opaque(_mm512_set1_epi16(128));
  k.m257 = Opaque(_mm512_set1_epi16(257));
  k.lowBytes = Opaque(_mm512_set1_epi16(0x00FF));
  k.spreadLo = Opaque(_mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4)));
  k.spreadHi =
      Opaque(_mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12)));
  k.flipOdd = Opaque(_mm512_set1_epi16(static_cast<short>(0xFF00)));
  k.bias = Opaque(_mm512_set1_epi8(static_cast<char>(0x80)));
  k.half = Opaque(_mm512_set1_epi16(static_cast<short>(0x8000)));
  return k;
}

LANTERN_AVX512 inline W Div255W(W x, const Consts512& k) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, k.round), k.m257);
}

LANTERN_AVX512 inline W ScaleBytesW(W x, W even, W odd, const Consts512& k) {
  const W e = Div255W(_mm512_mullo_epi16(_mm512_and_si512(x, k.lowBytes), even), k);
  const W o = Div255W(_mm512_mullo_epi16(_mm512_srli_epi16(x, 8), odd), k);
  return _mm512_or_si512(e, _mm512_slli_epi16(o, 8));
}

LANTERN_AVX512 inline W OverW(W s, W d, W alpha, const Consts512& k) {
  const W wLo = _mm512_xor_si512(_mm512_shuffle_epi8(alpha, k.spreadLo), k.flipOdd);
  const W wHi = _mm512_xor_si512(_mm512_shuffle_epi8(alpha, k.spreadHi), k.flipOdd);
  const W sx = _mm512_xor_si512(s, k.bias), dx = _mm512_xor_si512(d, k.bias);
  W lo = _mm512_maddubs_epi16(wLo, _mm512_unpacklo_epi8(sx, dx));
  W hi = _mm512_maddubs_epi16(wHi, _mm512_unpackhi_epi8(sx, dx));
  lo = _mm512_mulhi_epu16(_mm512_xor_si512(lo, k.half), k.m257);
  hi = _mm512_mulhi_epu16(_mm512_xor_si512(hi, k.half), k.m257);
  return _mm512_packus_epi16(lo, hi);
}

// MultiplyBytes 16 pixels at a time.
LANTERN_AVX512 inline W MultiplyBytesW(W s, W d, W a2, const Consts512& k) {
  const W highBytes = _mm512_slli_epi16(k.lowBytes, 8);
  const W even = _mm512_mullo_epi16(_mm512_maskz_andnot_epi32(kAll, s, k.lowBytes), _mm512_and_si512(d, k.lowBytes));
  const W odd = _mm512_mulhi_epu16(_mm512_maskz_andnot_epi32(kAll, s, highBytes), _mm512_and_si512(d, highBytes));
  const W dropEven = Div255W(_mm512_mullo_epi16(a2, Div255W(even, k)), k);
  const W dropOdd = Div255W(_mm512_mullo_epi16(a2, Div255W(odd, k)), k);
  return _mm512_sub_epi8(d, _mm512_or_si512(dropEven, _mm512_slli_epi16(dropOdd, 8)));
}

template <BlendMode kMode, bool kPerPixel, bool kBright, bool kCoverage>
LANTERN_AVX512 void Kernel512(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n,
                              int rows, const RowBlend& b, const uint8_t* coverage) {
  const Consts512 k = MakeConsts512();
  const W opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const W rgbMask = _mm512_set1_epi32(0x00FFFFFF);
  const W key = _mm512_set1_epi32(static_cast<int>(kColourKey));
  const W full = _mm512_set1_epi32(255);
  const W param = _mm512_set1_epi32(kMode == BlendMode::None ? 255 : b.param);
  const W brightEven = _mm512_set1_epi32((b.bright[0] << 16) | b.bright[2]);
  const W brightOdd = _mm512_set1_epi32((255 << 16) | b.bright[1]);
  for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    for (int i = 0; i + 16 <= n; i += 16) {
      W s = _mm512_loadu_si512(src + i);
      const W d = _mm512_loadu_si512(dst + i);
      // Colour-keyed pixels count as clear: a mask, not a change to s (the
      // alpha byte of s is read only through the masks and `a`).
      __mmask16 shown = kAll;
      if constexpr (kPerPixel) {
        shown = _mm512_cmpneq_epi32_mask(_mm512_and_si512(s, rgbMask), key);
        if ((_mm512_test_epi32_mask(s, opaque) & shown) == 0) {
          _mm512_storeu_si512(dst + i, _mm512_or_si512(d, opaque));
          continue;
        }
        if constexpr (kMode == BlendMode::None && !kBright && !kCoverage) {
          const __mmask16 solid = _mm512_cmpge_epu32_mask(s, opaque) & shown;
          const __mmask16 clear = _mm512_testn_epi32_mask(s, opaque) | static_cast<__mmask16>(~shown);
          if ((solid | clear) == 0xFFFF) {
            _mm512_storeu_si512(dst + i, _mm512_mask_blend_epi32(solid, _mm512_or_si512(d, opaque), s));
            continue;
          }
        }
      }
      W a = full;
      if constexpr (kPerPixel) a = _mm512_maskz_srli_epi32(shown, s, 24);
      if constexpr (kCoverage) {
        const W c = _mm512_maskz_cvtepu8_epi32(kAll, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i)));
        a = Div255W(_mm512_mullo_epi16(a, c), k);
      }
      if constexpr (kMode != BlendMode::None) {
        if constexpr (kPerPixel || kCoverage) a = Div255W(_mm512_mullo_epi16(a, param), k);
        else a = param;
      }
      if constexpr (kBright) s = ScaleBytesW(s, brightEven, brightOdd, k);
      W out;
      if constexpr (kMode == BlendMode::Add || kMode == BlendMode::Subtract) {
        const W a2 = _mm512_or_si512(a, _mm512_maskz_slli_epi32(kAll, a, 16));
        const W t = ScaleBytesW(s, a2, a2, k);
        out = kMode == BlendMode::Add ? _mm512_adds_epu8(d, t) : _mm512_subs_epu8(d, t);
      } else if constexpr (kMode == BlendMode::Multiply) {
        out = MultiplyBytesW(s, d, _mm512_or_si512(a, _mm512_maskz_slli_epi32(kAll, a, 16)), k);
      } else if constexpr (kMode == BlendMode::None && !kPerPixel && !kCoverage) {
        out = s;
      } else {
        out = OverW(s, d, a, k);
      }
      _mm512_storeu_si512(dst + i, _mm512_or_si512(out, opaque));
    }
  }
}

// The kernels by vector width.
struct Narrow {
  template <BlendMode m, bool p, bool br, bool cv>
  static constexpr auto fn = Kernel<m, p, br, cv>;
};
struct Wide {
  template <BlendMode m, bool p, bool br, bool cv>
  static constexpr auto fn = Kernel512<m, p, br, cv>;
};

}  // namespace
#endif

void PrepareKernels(RowBlend& b, bool coverage) {
#ifdef LANTERN_VECTOR_BLEND
  const CpuFeatures cpu = UsableCpuFeatures();
  b.narrow = cpu.avx2 ? PickKernel<Narrow>(b, coverage) : nullptr;
  b.wide = cpu.avx512 ? PickKernel<Wide>(b, coverage) : nullptr;
  b.kernelsTakeCoverage = coverage;
#else
  (void)b;
  (void)coverage;
#endif
}

int BlendRectVector(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n,
                    int rows, const RowBlend& b, const uint8_t* coverage) {
#ifdef LANTERN_VECTOR_BLEND
  const CpuFeatures cpu = UsableCpuFeatures();
  if (!cpu.avx2) return 0;
  const bool plainCopy = b.mode == BlendMode::None && !b.perPixelAlpha && !b.useBright && !coverage;
  if (plainCopy) {
    for (int r = 0; r < rows; ++r) {
      uint32_t* d = dst + r * dstStride;
      const uint32_t* s = src + r * srcStride;
      CopyOpaque(d, s, n);
      for (int i = n - n % 8; i < n; ++i) d[i] = s[i] | 0xFF000000u;
    }
    return n;
  }
  RowKernel kernel = b.narrow, wide = b.wide;
  if (!kernel || b.kernelsTakeCoverage != (coverage != nullptr) || (wide && !cpu.avx512)) {
    kernel = PickKernel<Narrow>(b, coverage != nullptr);
    wide = cpu.avx512 ? PickKernel<Wide>(b, coverage != nullptr) : nullptr;
  }
  int done = 0;
  if (wide && n >= 16) {
    done = n - n % 16;
    wide(dst, dstStride, src, srcStride, done, rows, b, coverage);
  }
  // The narrow kernel takes every whole group of 8 the wide one left: one
  // after it, or all of them on processors without the wide instructions.
  if (const int groups = (n - done) - (n - done) % 8; groups > 0) {
    kernel(dst + done, dstStride, src + done, srcStride, groups, rows, b, coverage ? coverage + done : nullptr);
    done += groups;
  }
  if (done < n) {
    // The last few pixels (sprite edges, clipped rows) go through the same
    // kernel on a padded copy: each pixel's result depends on that pixel alone.
    const size_t k = static_cast<size_t>(n - done);
    for (int r = 0; r < rows; ++r) {
      uint32_t* d = dst + r * dstStride + done;
      uint32_t s8[8] = {}, d8[8] = {};
      uint8_t c8[8] = {};
      std::memcpy(s8, src + r * srcStride + done, k * 4);
      std::memcpy(d8, d, k * 4);
      if (coverage) std::memcpy(c8, coverage + done, k);
      kernel(d8, 0, s8, 0, 8, 1, b, coverage ? c8 : nullptr);
      std::memcpy(d, d8, k * 4);
    }
  }
  return n;
#else
  (void)dstStride;
  (void)srcStride;
  (void)rows;
  return 0;
#endif
}

#ifdef LANTERN_VECTOR_BLEND
namespace {

// Eight pixels per step in 32-bit lanes, for lines whose positions, steps and
// pixel indices all fit (the caller checks).
LANTERN_AVX2 int Gather32Avx2(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v, int64_t du,
                              int64_t dv, int n, int frac) {
  const V lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  V uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                          _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
  V vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                          _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
  const V stepU = _mm256_set1_epi32(static_cast<int>(8 * du)), stepV = _mm256_set1_epi32(static_cast<int>(8 * dv));
  const V strideV = _mm256_set1_epi32(static_cast<int>(stride));
  const __m128i shift = _mm_cvtsi32_si128(frac);
  const int whole = n - n % 8;
  for (int k = 0; k < whole; k += 8) {
    const V x = _mm256_srl_epi32(uu, shift), y = _mm256_srl_epi32(vv, shift);
    const V index = _mm256_add_epi32(_mm256_mullo_epi32(y, strideV), x);
    _mm256_storeu_si256(reinterpret_cast<V*>(out + k),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4));
    uu = _mm256_add_epi32(uu, stepU);
    vv = _mm256_add_epi32(vv, stepV);
  }
  return whole;
}

// Sixteen pixels per step with AVX-512, under the same conditions.
LANTERN_AVX512 int Gather32Avx512(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v,
                                  int64_t du, int64_t dv, int n, int frac) {
  const W lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  W uu = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(u)),
                          _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(du))));
  W vv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(v)),
                          _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(dv))));
  const W stepU = _mm512_set1_epi32(static_cast<int>(16 * du)), stepV = _mm512_set1_epi32(static_cast<int>(16 * dv));
  const W strideV = _mm512_set1_epi32(static_cast<int>(stride));
  const __m128i shift = _mm_cvtsi32_si128(frac);
  const int whole = n - n % 16;
  for (int k = 0; k < whole; k += 16) {
    const W x = _mm512_maskz_srl_epi32(kAll, uu, shift), y = _mm512_maskz_srl_epi32(kAll, vv, shift);
    const W index = _mm512_add_epi32(_mm512_mullo_epi32(y, strideV), x);
    _mm512_storeu_si512(out + k, _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, index, base, 4));
    uu = _mm512_add_epi32(uu, stepU);
    vv = _mm512_add_epi32(vv, stepV);
  }
  return whole;
}

LANTERN_AVX2 int GatherAvx2(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v, int64_t du,
                            int64_t dv, int n, int frac) {
  V uu = _mm256_set_epi64x(u + 3 * du, u + 2 * du, u + du, u);
  V vv = _mm256_set_epi64x(v + 3 * dv, v + 2 * dv, v + dv, v);
  const V stepU = _mm256_set1_epi64x(4 * du), stepV = _mm256_set1_epi64x(4 * dv);
  const V strideV = _mm256_set1_epi64x(static_cast<long long>(stride));
  const __m128i shift = _mm_cvtsi32_si128(frac);
  const int whole = n - n % 4;
  for (int k = 0; k < whole; k += 4) {
    // Positions inside the image are non-negative, so logical shifts do.
    const V x = _mm256_srl_epi64(uu, shift), y = _mm256_srl_epi64(vv, shift);
    const V index = _mm256_add_epi64(_mm256_mul_epu32(y, strideV), x);
    const __m128i px = _mm256_i64gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), px);
    uu = _mm256_add_epi64(uu, stepU);
    vv = _mm256_add_epi64(vv, stepV);
  }
  return whole;
}

}  // namespace
#endif

#ifdef LANTERN_VECTOR_BLEND
namespace {

// Whether `lanes` steps at once along the line, and every position and pixel
// index on it, fit 32-bit lanes. Positions inside the image stay below 2^31
// when the image's pixel count and its size in fixed point do.
bool FitsLanes(size_t stride, int64_t u, int64_t v, int64_t du, int64_t dv, int n, int frac, int lanes) {
  const int64_t kLimit = int64_t{1} << 31;
  const int64_t lastU = u + (n - 1) * du, lastV = v + (n - 1) * dv;
  return n >= lanes && stride <= 0xFFFFFFFFu && std::abs(du) * lanes < kLimit && std::abs(dv) * lanes < kLimit &&
         u < kLimit && v < kLimit && lastU < kLimit && lastV < kLimit &&
         ((v >> frac) + 1) * static_cast<int64_t>(stride) < kLimit &&
         ((lastV >> frac) + 1) * static_cast<int64_t>(stride) < kLimit;
}

}  // namespace
#endif

int GatherRowVector(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v, int64_t du, int64_t dv,
                    int n, int frac) {
#ifdef LANTERN_VECTOR_BLEND
  const CpuFeatures cpu = UsableCpuFeatures();
  if (!cpu.avx2 || n < 4 || stride > 0xFFFFFFFFu) return 0;
  if (cpu.avx512 && FitsLanes(stride, u, v, du, dv, n, frac, 16))
    return Gather32Avx512(out, base, stride, u, v, du, dv, n, frac);
  if (FitsLanes(stride, u, v, du, dv, n, frac, 8)) return Gather32Avx2(out, base, stride, u, v, du, dv, n, frac);
  return GatherAvx2(out, base, stride, u, v, du, dv, n, frac);
#else
  return 0;
#endif
}

}  // namespace lantern::render_detail
#endif
