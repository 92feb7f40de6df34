// Private to the renderer: the per-row blending kernels. One scalar version
// defines the arithmetic; a vector version (chosen at run time when the
// processor has it) computes exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/render/renderer.h"

namespace lantern::render_detail {

// round(x / 255) for 0 ≤ x ≤ 65025, exactly.
constexpr uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

struct RowBlend;
// A vector kernel: blends `rows` rows of n pixels (a multiple of its group
// size), each the given stride (in pixels) below the last. Coverage, when
// given, is one row's, and comes only with rows == 1.
using RowKernel = void (*)(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n,
                           int rows, const RowBlend& blend, const uint8_t* coverage);

struct RowBlend {
  BlendMode mode = BlendMode::None;
  int param = 255;          // 0–255; ignored by None
  int bright[3] = {255, 255, 255};  // red, green, blue
  bool useBright = false;   // false when all three are 255
  bool perPixelAlpha = false;  // honour the source alpha and the colour key
  // The kernels of the fields above, picked once for every row of a draw by
  // PrepareKernels; rows whose coverage does not match pick their own.
  RowKernel wide = nullptr, narrow = nullptr;
  bool kernelsTakeCoverage = false;
};

// Picks the vector kernels of a blend whose fields are set, for rows with or
// without coverage (nothing when the processor lacks the instructions).
void PrepareKernels(RowBlend& blend, bool coverage);

// Blends `n` source pixels onto `dst`. `coverage` (optional, one byte per
// pixel) scales each pixel's opacity further. Written pixels get alpha 255.
void BlendRow(uint32_t* dst, const uint32_t* src, int n, const RowBlend& blend, const uint8_t* coverage);

// BlendRow over `rows` rows, each the given stride (in pixels) below the
// last: one call for a whole tile or sprite cell, so that the kernels' set-up
// is paid once per draw rather than once per row.
void BlendRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
               const RowBlend& blend);

// The reference arithmetic, pixel by pixel.
void BlendRowScalar(uint32_t* dst, const uint32_t* src, int n, const RowBlend& blend, const uint8_t* coverage);

// The vector kernels over a rectangle (coverage only with rows == 1); handle
// all n pixels of every row and return n (0 when the processor lacks the
// instructions).
int BlendRectVector(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                    const RowBlend& blend, const uint8_t* coverage);

// Gathers n pixels along a fixed-point line for rotated drawing:
// out[k] = base[(v_k >> frac) · stride + (u_k >> frac)] with u_k = u + k·du,
// v_k = v + k·dv, all positions inside the image. Handles the first
// n - n % 4 pixels and returns that count (0 without the instructions).
int GatherRowVector(uint32_t* out, const uint32_t* base, size_t stride, int64_t u, int64_t v, int64_t du, int64_t dv,
                    int n, int frac);

}  // namespace lantern::render_detail
