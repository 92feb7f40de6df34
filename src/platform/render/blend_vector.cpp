// The vector blending kernel (AVX2, 8 pixels per step). It mirrors
// BlendRowScalar lane by lane: channels widened to 16 bits, Div255 as a
// rounding add and a high multiply by 257, saturating adds and subtracts.
// Only the functions marked LANTERN_AVX2 use the instructions; they are
// called after a run-time check of the processor.
#include "platform/render/blend.h"

#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#define LANTERN_VECTOR_BLEND 1
#define LANTERN_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#endif

namespace lantern::render_detail {

#ifdef LANTERN_VECTOR_BLEND
namespace {

using V = __m256i;

bool HasAvx2() {
  __builtin_cpu_init();  // also safe when first asked before main()
  return __builtin_cpu_supports("avx2");
}

LANTERN_AVX2 inline V Div255V(V x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257)); }
// Copies word 3 of each pixel (its alpha) over the pixel's four words.
LANTERN_AVX2 inline V BroadcastAlpha(V x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF); }

template <BlendMode kMode, bool kPerPixel, bool kBright, bool kCoverage>
LANTERN_AVX2 void Kernel(uint32_t* dst, const uint32_t* src, int n, const RowBlend& b, const uint8_t* coverage) {
  const V zero = _mm256_setzero_si256();
  const V opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const V rgbMask = _mm256_set1_epi32(0x00FFFFFF);
  const V key = _mm256_set1_epi32(static_cast<int>(kColourKey));
  const V param = _mm256_set1_epi16(static_cast<short>(kMode == BlendMode::None ? 255 : b.param));
  const V full = _mm256_set1_epi16(255);
  const V bright = _mm256_set1_epi64x(static_cast<long long>((uint64_t{255} << 48) | (uint64_t(b.bright[0]) << 32) |
                                                             (uint64_t(b.bright[1]) << 16) | uint64_t(b.bright[2])));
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
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque)) == -1) {
          _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), s);
          continue;
        }
      }
    }
    V sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
    const V dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    V aLo = full, aHi = full;
    if constexpr (kPerPixel) {
      aLo = BroadcastAlpha(sLo);
      aHi = BroadcastAlpha(sHi);
    }
    if constexpr (kCoverage) {
      const V c = _mm256_slli_epi32(
          _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i))), 24);
      aLo = Div255V(_mm256_mullo_epi16(aLo, BroadcastAlpha(_mm256_unpacklo_epi8(c, zero))));
      aHi = Div255V(_mm256_mullo_epi16(aHi, BroadcastAlpha(_mm256_unpackhi_epi8(c, zero))));
    }
    if constexpr (kMode != BlendMode::None) {
      if constexpr (kPerPixel || kCoverage) {
        aLo = Div255V(_mm256_mullo_epi16(aLo, param));
        aHi = Div255V(_mm256_mullo_epi16(aHi, param));
      } else {
        aLo = aHi = param;  // Div255(255 · p) = p
      }
    }
    if constexpr (kBright) {
      sLo = Div255V(_mm256_mullo_epi16(sLo, bright));
      sHi = Div255V(_mm256_mullo_epi16(sHi, bright));
    }
    V oLo, oHi;
    if constexpr (kMode == BlendMode::Add) {
      oLo = _mm256_add_epi16(dLo, Div255V(_mm256_mullo_epi16(sLo, aLo)));
      oHi = _mm256_add_epi16(dHi, Div255V(_mm256_mullo_epi16(sHi, aHi)));
    } else if constexpr (kMode == BlendMode::Subtract) {
      oLo = _mm256_subs_epu16(dLo, Div255V(_mm256_mullo_epi16(sLo, aLo)));
      oHi = _mm256_subs_epu16(dHi, Div255V(_mm256_mullo_epi16(sHi, aHi)));
    } else {
      if constexpr (kMode == BlendMode::Multiply) {
        sLo = Div255V(_mm256_mullo_epi16(sLo, dLo));
        sHi = Div255V(_mm256_mullo_epi16(sHi, dHi));
      }
      oLo = Div255V(_mm256_add_epi16(_mm256_mullo_epi16(sLo, aLo),
                                     _mm256_mullo_epi16(dLo, _mm256_sub_epi16(full, aLo))));
      oHi = Div255V(_mm256_add_epi16(_mm256_mullo_epi16(sHi, aHi),
                                     _mm256_mullo_epi16(dHi, _mm256_sub_epi16(full, aHi))));
    }
    const V out = _mm256_or_si256(_mm256_packus_epi16(oLo, oHi), opaque);
    _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), out);
  }
}

LANTERN_AVX2 void CopyOpaque(uint32_t* dst, const uint32_t* src, int n) {
  const V opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (int i = 0; i + 8 <= n; i += 8) {
    const V s = _mm256_loadu_si256(reinterpret_cast<const V*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<V*>(dst + i), _mm256_or_si256(s, opaque));
  }
}

using KernelFn = void (*)(uint32_t*, const uint32_t*, int, const RowBlend&, const uint8_t*);

template <BlendMode kMode>
KernelFn Pick(bool perPixel, bool bright, bool coverage) {
  const int k = (perPixel ? 4 : 0) | (bright ? 2 : 0) | (coverage ? 1 : 0);
  switch (k) {
    case 0: return Kernel<kMode, false, false, false>;
    case 1: return Kernel<kMode, false, false, true>;
    case 2: return Kernel<kMode, false, true, false>;
    case 3: return Kernel<kMode, false, true, true>;
    case 4: return Kernel<kMode, true, false, false>;
    case 5: return Kernel<kMode, true, false, true>;
    case 6: return Kernel<kMode, true, true, false>;
    default: return Kernel<kMode, true, true, true>;
  }
}

}  // namespace
#endif

int BlendRowVector(uint32_t* dst, const uint32_t* src, int n, const RowBlend& b, const uint8_t* coverage) {
#ifdef LANTERN_VECTOR_BLEND
  static const bool available = HasAvx2();
  if (!available || n < 8) return 0;
  const bool plainCopy = b.mode == BlendMode::None && !b.perPixelAlpha && !b.useBright && !coverage;
  if (plainCopy) {
    CopyOpaque(dst, src, n);
  } else {
    KernelFn fn = nullptr;
    const bool pp = b.perPixelAlpha, br = b.useBright, cv = coverage != nullptr;
    switch (b.mode) {
      case BlendMode::None: fn = Pick<BlendMode::None>(pp, br, cv); break;
      case BlendMode::Alpha: fn = Pick<BlendMode::Alpha>(pp, br, cv); break;
      case BlendMode::Add: fn = Pick<BlendMode::Add>(pp, br, cv); break;
      case BlendMode::Subtract: fn = Pick<BlendMode::Subtract>(pp, br, cv); break;
      case BlendMode::Multiply: fn = Pick<BlendMode::Multiply>(pp, br, cv); break;
    }
    fn(dst, src, n, b, coverage);
  }
  return n - n % 8;
#else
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

int GatherRowVector(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v, int64_t du, int64_t dv,
                    int n, int frac) {
#ifdef LANTERN_VECTOR_BLEND
  static const bool available = HasAvx2();
  if (!available || n < 4 || stride > 0xFFFFFFFFu) return 0;
  // Positions inside the image stay below 2^31 when the image's pixel count
  // and its size in fixed point do; then 32-bit lanes serve.
  const int64_t kLimit = int64_t{1} << 31;
  const int64_t lastU = u + (n - 1) * du, lastV = v + (n - 1) * dv;
  const bool narrow = n >= 8 && std::abs(du) * 8 < kLimit && std::abs(dv) * 8 < kLimit && u < kLimit &&
                      v < kLimit && lastU < kLimit && lastV < kLimit &&
                      ((v >> frac) + 1) * static_cast<int64_t>(stride) < kLimit &&
                      ((lastV >> frac) + 1) * static_cast<int64_t>(stride) < kLimit;
  if (narrow) return Gather32Avx2(out, base, stride, u, v, du, dv, n, frac);
  return GatherAvx2(out, base, stride, u, v, du, dv, n, frac);
#else
  return 0;
#endif
}

}  // namespace lantern::render_detail
