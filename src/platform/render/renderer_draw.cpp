// The drawing operations. Each one clips to the target, then hands whole rows
// of source pixels (read directly, or gathered for stretched and rotated
// drawing) to the row blender.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/renderer.h"
#include "platform/render/renderer_state.h"

namespace lantern {

namespace {

using render_detail::BlendRow;
using render_detail::RowBlend;

// The pixels of a graphic as rows. When the graphic shares the target's
// pixels it reads a private copy, so a draw never reads what it has written.
struct Source {
  const uint32_t* base = nullptr;
  size_t stride = 0;
  int w = 0, h = 0;
  RenderImage* image = nullptr;
  std::vector<uint32_t> copy;
  const uint32_t* Row(int y) const { return base + static_cast<size_t>(y) * stride; }
};

bool MakeSource(const RenderGraphic* g, const RenderImage& target, Source& out) {
  if (!g) return false;
  out.image = g->image.get();
  out.w = g->w;
  out.h = g->h;
  const Surface& s = g->image->surface;
  if (g->image.get() == &target) {
    out.copy.resize(static_cast<size_t>(g->w) * g->h);
    for (int y = 0; y < g->h; ++y)
      std::copy_n(s.Row(g->y + y) + g->x, g->w, out.copy.data() + static_cast<size_t>(y) * g->w);
    out.base = out.copy.data();
    out.stride = static_cast<size_t>(g->w);
  } else {
    out.base = s.Row(g->y) + g->x;
    out.stride = static_cast<size_t>(s.width);
  }
  return true;
}

// A draw that can change nothing: a blend with opacity 0.
bool Invisible(const RowBlend& b) { return b.mode != BlendMode::None && b.param == 0; }

// Straight copies: an opaque source with no blending, brightness or coverage.
bool PlainCopy(const RowBlend& b) { return b.mode == BlendMode::None && !b.useBright && !b.perPixelAlpha; }

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }  // b > 0
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The steps k in [0, count) with 0 <= s + k·d < limit, as [lo, hi).
void StepRange(int64_t s, int64_t d, int64_t limit, int64_t count, int64_t& lo, int64_t& hi) {
  int64_t a, b;
  if (d == 0) {
    a = 0;
    b = (s >= 0 && s < limit) ? count : 0;
  } else if (d > 0) {
    a = CeilDiv(-s, d);
    b = CeilDiv(limit - s, d);
  } else {
    a = FloorDiv(s - limit, -d) + 1;
    b = FloorDiv(s, -d) + 1;
  }
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

// Nearest source index for destination index i of n spread over size m (the
// source pixel under the destination pixel's centre, ⌊(2i + 1)·m / 2n⌋), for
// i = i0, i0 + 1, … without a division per step.
class Sampler {
 public:
  Sampler(int64_t i0, int64_t n, int m) : step_(2 * int64_t{m}), den_(2 * n) {
    const int64_t num = (2 * i0 + 1) * m;
    index_ = num / den_;
    rest_ = num % den_;
  }
  int Index() const { return static_cast<int>(index_); }
  void Next() {
    rest_ += step_;
    while (rest_ >= den_) {  // at most ⌈m / n⌉ times
      rest_ -= den_;
      ++index_;
    }
  }

 private:
  int64_t step_, den_, index_, rest_;
};

// One row of a stretched draw: out[k] = row[cols[k]]; at exactly double
// width each source pixel fills two in turn, which needs no table.
void GatherColumns(uint32_t* out, const uint32_t* row, const int* cols, int n, bool doubled) {
  if (!doubled) {
    for (int k = 0; k < n; ++k) out[k] = row[cols[k]];
    return;
  }
  int k = 0;
  const uint32_t* s = row + cols[0];
  if (n > 0 && cols[0] == (n > 1 ? cols[1] - 1 : -1)) out[k++] = *s++;  // starts on a pixel's second half
  for (; k + 1 < n; k += 2, ++s) out[k] = out[k + 1] = *s;
  if (k < n) out[k] = *s;
}

constexpr int kFrac = 16;  // fixed-point fraction bits of rotated sampling

int64_t ToFixed(double v) {
  const double f = std::ldexp(v, kFrac);
  return static_cast<int64_t>(std::llround(std::clamp(f, -4.0e18, 4.0e18)));
}

}  // namespace

bool Renderer::Draw(int x, int y, int handle, bool transparent) {
  const RenderGraphic* g = state_->Find(handle);
  if (!g) return false;
  return DrawRect(x, y, 0, 0, g->w, g->h, handle, transparent);
}

bool Renderer::DrawRect(int x, int y, int srcX, int srcY, int w, int h, int handle, bool transparent) {
  State& st = *state_;
  RenderImage& target = st.TargetImage();
  Source src;
  if (!MakeSource(st.Find(handle), target, src)) return false;
  if (st.Discarding()) return true;
  // Clip the rectangle to the graphic, then to the target, in 64 bits.
  int64_t dx = x, dy = y, sx = srcX, sy = srcY, cw = w, ch = h;
  if (sx < 0) { dx -= sx; cw += sx; sx = 0; }
  if (sy < 0) { dy -= sy; ch += sy; sy = 0; }
  cw = std::min<int64_t>(cw, src.w - sx);
  ch = std::min<int64_t>(ch, src.h - sy);
  Surface& t = target.surface;
  if (dx < 0) { sx -= dx; cw += dx; dx = 0; }
  if (dy < 0) { sy -= dy; ch += dy; dy = 0; }
  cw = std::min<int64_t>(cw, t.width - dx);
  ch = std::min<int64_t>(ch, t.height - dy);
  const RowBlend b = st.MakeBlend(transparent, *src.image);
  if (cw <= 0 || ch <= 0 || Invisible(b)) return true;
  uint32_t* drow = t.Row(static_cast<int>(dy)) + dx;
  const uint32_t* srow = src.Row(static_cast<int>(sy)) + sx;
  if (PlainCopy(b) && IsOpaque(*src.image)) {
    if (cw == t.width && static_cast<size_t>(cw) == src.stride) {
      // Whole rows on both sides (a full-screen picture): one block.
      std::memcpy(drow, srow, static_cast<size_t>(cw * ch) * 4);
    } else {
      for (int64_t r = 0; r < ch; ++r, drow += t.width, srow += src.stride)
        std::memcpy(drow, srow, static_cast<size_t>(cw) * 4);
    }
  } else {
    render_detail::BlendRect(drow, t.width, srow, static_cast<ptrdiff_t>(src.stride), static_cast<int>(cw),
                             static_cast<int>(ch), b);
  }
  target.opaque = -1;
  return true;
}

bool Renderer::DrawStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  State& st = *state_;
  RenderImage& target = st.TargetImage();
  Source src;
  if (!MakeSource(st.Find(handle), target, src)) return false;
  if (st.Discarding()) return true;
  const bool mirrorX = x2 < x1, mirrorY = y2 < y1;
  const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
  const int64_t width = std::abs(int64_t{x2} - x1), height = std::abs(int64_t{y2} - y1);
  Surface& t = target.surface;
  const int64_t i0 = std::max<int64_t>(0, -left), i1 = std::min<int64_t>(width, t.width - left);
  const int64_t j0 = std::max<int64_t>(0, -top), j1 = std::min<int64_t>(height, t.height - top);
  const RowBlend b = st.MakeBlend(transparent, *src.image);
  if (i1 <= i0 || j1 <= j0 || Invisible(b)) return true;
  const int n = static_cast<int>(i1 - i0);
  std::vector<int>& cols = st.columns;
  cols.resize(n);
  Sampler across(i0, width, src.w);
  for (int k = 0; k < n; ++k, across.Next()) cols[k] = mirrorX ? src.w - 1 - across.Index() : across.Index();
  const bool doubled = !mirrorX && width == 2 * int64_t{src.w};
  const bool direct = PlainCopy(b) && IsOpaque(*src.image);
  st.row.resize(n);
  Sampler down(j0, height, src.h);
  for (int64_t j = j0; j < j1;) {
    // Rows that show the same source row are gathered once.
    const int v = down.Index();
    int64_t end = j + 1;
    for (down.Next(); end < j1 && down.Index() == v; down.Next()) ++end;
    const uint32_t* srow = src.Row(mirrorY ? src.h - 1 - v : v);
    uint32_t* drow = t.Row(static_cast<int>(top + j)) + (left + i0);
    const int rows = static_cast<int>(end - j);
    if (direct) {
      GatherColumns(drow, srow, cols.data(), n, doubled);
      for (int r = 1; r < rows; ++r) std::memcpy(drow + r * t.width, drow, static_cast<size_t>(n) * 4);
    } else {
      GatherColumns(st.row.data(), srow, cols.data(), n, doubled);
      render_detail::BlendRect(drow, t.width, st.row.data(), 0, n, rows, b);
    }
    j = end;
  }
  target.opaque = -1;
  return true;
}

bool Renderer::DrawRotated(double cx, double cy, double scale, double angle, int handle, bool transparent) {
  State& st = *state_;
  RenderImage& target = st.TargetImage();
  Source src;
  if (!MakeSource(st.Find(handle), target, src)) return false;
  if (st.Discarding()) return true;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(scale) || !std::isfinite(angle)) return true;
  // Smaller than half a pixel, or centred absurdly far away: nothing to see.
  if (scale * std::max(src.w, src.h) < 0.5 || std::abs(cx) > 1e7 || std::abs(cy) > 1e7) return true;
  const RowBlend b = st.MakeBlend(transparent, *src.image);
  if (Invisible(b)) return true;
  const double c = std::cos(angle), s = std::sin(angle);
  Surface& t = target.surface;
  // Bounding box of the turned rectangle, one pixel wider, clipped.
  const double hw = src.w * 0.5 * scale, hh = src.h * 0.5 * scale;
  const double ex = std::abs(hw * c) + std::abs(hh * s), ey = std::abs(hw * s) + std::abs(hh * c);
  auto pixel = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e9, 1e9)); };
  const int64_t x0 = std::max<int64_t>(0, pixel(std::floor(cx - ex)) - 1);
  const int64_t x1 = std::min<int64_t>(t.width, pixel(std::ceil(cx + ex)) + 1);
  const int64_t y0 = std::max<int64_t>(0, pixel(std::floor(cy - ey)) - 1);
  const int64_t y1 = std::min<int64_t>(t.height, pixel(std::ceil(cy + ey)) + 1);
  if (x1 <= x0 || y1 <= y0) return true;
  // Source position of a destination pixel centre (X + ½, Y + ½), inverse of
  // the clockwise turn: u = (dx·cos + dy·sin) / scale + w/2,
  // v = (−dx·sin + dy·cos) / scale + h/2; stepped in fixed point.
  const int64_t dux = ToFixed(c / scale), duy = ToFixed(s / scale);
  const int64_t dvx = ToFixed(-s / scale), dvy = ToFixed(c / scale);
  const double ox = x0 + 0.5 - cx, oy = y0 + 0.5 - cy;
  const int64_t u00 = ToFixed((ox * c + oy * s) / scale + src.w * 0.5);
  const int64_t v00 = ToFixed((-ox * s + oy * c) / scale + src.h * 0.5);
  const int64_t uLimit = int64_t{src.w} << kFrac, vLimit = int64_t{src.h} << kFrac;
  const bool opaque = IsOpaque(*src.image);
  const bool direct = PlainCopy(b) && opaque;
  st.row.resize(static_cast<size_t>(x1 - x0));
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t us = u00 + (y - y0) * duy, vs = v00 + (y - y0) * dvy;
    int64_t lo = 0, hi = x1 - x0;
    StepRange(us, dux, uLimit, hi, lo, hi);
    StepRange(vs, dvx, vLimit, hi, lo, hi);
    if (hi <= lo) continue;
    const int n = static_cast<int>(hi - lo);
    uint32_t* drow = t.Row(static_cast<int>(y)) + (x0 + lo);
    uint32_t* out = direct ? drow : st.row.data();
    const int64_t u0 = us + lo * dux, v0 = vs + lo * dvx;
    const int done = render_detail::GatherRowVector(out, src.base, src.stride, u0, v0, dux, dvx, n, kFrac);
    int64_t u = u0 + done * dux, v = v0 + done * dvx;
    for (int k = done; k < n; ++k, u += dux, v += dvx)
      out[k] = src.Row(static_cast<int>(v >> kFrac))[u >> kFrac];
    if (!direct) BlendRow(drow, out, n, b, nullptr);
  }
  target.opaque = -1;
  return true;
}

void Renderer::DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool filled) {
  State& st = *state_;
  if (st.Discarding()) return;
  RenderImage& target = st.TargetImage();
  Surface& t = target.surface;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  RenderImage solid;  // the colour as an opaque one-pixel source
  solid.opaque = 1;
  const RowBlend b = st.MakeBlend(false, solid);
  if (x2 == x1 || y2 == y1 || Invisible(b)) return;
  const uint32_t pixel = colour | 0xFF000000u;
  auto span = [&](int64_t y, int64_t a, int64_t e) {  // row y, columns [a, e)
    if (y < 0 || y >= t.height) return;
    a = std::max<int64_t>(a, 0);
    e = std::min<int64_t>(e, t.width);
    if (e <= a) return;
    uint32_t* d = t.Row(static_cast<int>(y)) + a;
    const int n = static_cast<int>(e - a);
    if (PlainCopy(b)) {
      std::fill_n(d, n, pixel);
      return;
    }
    st.row.assign(n, pixel);
    BlendRow(d, st.row.data(), n, b, nullptr);
  };
  if (filled) {
    for (int64_t y = std::max(y1, 0); y < std::min(y2, t.height); ++y) span(y, x1, x2);
  } else {
    // Each outline pixel once, so a translucent outline has even corners.
    span(y1, x1, x2);
    if (y2 - 1 > y1) span(y2 - 1, x1, x2);
    for (int64_t y = std::max<int64_t>(int64_t{y1} + 1, 0); y < std::min<int64_t>(int64_t{y2} - 1, t.height); ++y) {
      span(y, x1, int64_t{x1} + 1);
      if (x2 - 1 > x1) span(y, int64_t{x2} - 1, x2);
    }
  }
  target.opaque = -1;
}

void Renderer::DrawCoverage(int x, int y, const uint8_t* coverage, int count, uint32_t colour) {
  State& st = *state_;
  if (st.Discarding()) return;
  RenderImage& target = st.TargetImage();
  Surface& t = target.surface;
  if (!coverage || y < 0 || y >= t.height) return;
  const int64_t i0 = std::max<int64_t>(0, -int64_t{x}), i1 = std::min<int64_t>(count, int64_t{t.width} - x);
  RenderImage solid;
  solid.opaque = 1;
  const RowBlend b = st.MakeBlend(false, solid);
  if (i1 <= i0 || Invisible(b)) return;
  const int n = static_cast<int>(i1 - i0);
  const uint32_t alpha = colour >> 24;
  const uint8_t* cov = coverage + i0;
  if (alpha != 255) {  // Div255(c · 255) = c: opaque colours use the coverage as it is
    st.coverage.resize(n);
    for (int k = 0; k < n; ++k) st.coverage[k] = static_cast<uint8_t>(render_detail::Div255(cov[k] * alpha));
    cov = st.coverage.data();
  }
  const uint32_t pixel = colour | 0xFF000000u;
  if (st.solidColour != pixel || st.solid.size() < static_cast<size_t>(n)) {
    st.solid.assign(std::max(st.solid.size(), static_cast<size_t>(n)), pixel);
    st.solidColour = pixel;
  }
  BlendRow(t.Row(y) + (x + i0), st.solid.data(), n, b, cov);
  target.opaque = -1;
}

bool Renderer::DrawThroughRule(int x, int y, int handle, bool transparent, int ruleHandle, int border, int range) {
  State& st = *state_;
  RenderImage& target = st.TargetImage();
  Source src, rule;
  if (!MakeSource(st.Find(handle), target, src) || !MakeSource(st.Find(ruleHandle), target, rule)) return false;
  if (st.Discarding()) return true;
  border = std::clamp(border, 0, 255);
  range = std::clamp(range, 1, 255);
  // Opacity by rule brightness v: the soft edge of `range` steps sweeps from
  // below 0 (border 0: all shown) to above 255 (border 255: all gone).
  uint8_t opacity[256];
  const int edge = border * (256 + range) / 255;
  for (int v = 0; v < 256; ++v) opacity[v] = static_cast<uint8_t>(std::clamp((v + range - edge) * 255 / range, 0, 255));

  Surface& t = target.surface;
  const int64_t i0 = std::max<int64_t>(0, -int64_t{x}), i1 = std::min<int64_t>(src.w, int64_t{t.width} - x);
  const int64_t j0 = std::max<int64_t>(0, -int64_t{y}), j1 = std::min<int64_t>(src.h, int64_t{t.height} - y);
  RowBlend b = st.MakeBlend(transparent, *src.image);
  if (i1 <= i0 || j1 <= j0 || Invisible(b)) return true;
  render_detail::PrepareKernels(b, true);
  const int n = static_cast<int>(i1 - i0);
  std::vector<int>& cols = st.columns;
  cols.resize(n);
  Sampler across(i0, src.w, rule.w);
  for (int k = 0; k < n; ++k, across.Next()) cols[k] = across.Index();
  st.coverage.resize(n);
  Sampler down(j0, src.h, rule.h);
  for (int64_t j = j0; j < j1; ++j, down.Next()) {
    const uint32_t* rrow = rule.Row(down.Index());
    for (int k = 0; k < n; ++k) {
      const uint32_t p = rrow[cols[k]];
      const uint32_t luma = (((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29 + 128) >> 8;
      st.coverage[k] = opacity[luma];
    }
    BlendRow(t.Row(static_cast<int>(y + j)) + (x + i0), src.Row(static_cast<int>(j)) + i0, n, b, st.coverage.data());
  }
  target.opaque = -1;
  return true;
}

}  // namespace lantern
