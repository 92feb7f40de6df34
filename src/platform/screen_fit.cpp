/*
 * Works out where a frame sits inside an output of any size for each scaling mode, and maps points
 * both ways through that rectangle. FitScreen picks the size and centres it: whole multiples, an
 * aspect fit through AspectFit, or the whole output. SharpPrescale derives the nearest-pixel
 * blow-up factor from that same rectangle. OutputToFrame and FrameToOutput convert between output
 * and frame pixels through it. All four agree only when they are given the same fit and frame
 * size.
 */
#include "platform/screen_fit.h"

#include <algorithm>

namespace lantern {
namespace {

constexpr int kMaxPrescale = 8;

// Rounds toward negative infinity, whereas C++ division truncates toward zero: for a = -1 and b =
// 2, q is 0, the remainder is nonzero and the signs differ, so the result is -1. Points left of or
// above the fit therefore map to negative frame pixels instead of pixel 0.
int FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

// The largest size with the frame's aspect that fits the output.
ScreenRect AspectFit(int outW, int outH, int frameW, int frameH) {
  ScreenRect r;
  // Whichever side binds gives the exact size; the other is rounded.
  if (static_cast<long long>(outW) * frameH <= static_cast<long long>(outH) * frameW) {
    r.w = outW;
    // Rounds to nearest by adding half the divisor. For an output of 1000×800 and a 640×480 frame,
    // 1000·480 ≤ 800·640, so w is 1000 and h is (960000 + 640) / 1280 = 750.
    r.h = static_cast<int>((static_cast<long long>(outW) * frameH * 2 + frameW) / (2LL * frameW));
  } else {
    r.h = outH;
    r.w = static_cast<int>((static_cast<long long>(outH) * frameW * 2 + frameH) / (2LL * frameH));
  }
  // The clamp keeps each side at least 1 pixel for extreme aspect ratios and never larger than the
  // output.
  r.w = std::clamp(r.w, 1, outW);
  r.h = std::clamp(r.h, 1, outH);
  return r;
}

}  // namespace

ScreenRect FitScreen(int outW, int outH, int frameW, int frameH, ScreenScale scale) {
  if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return {};
  ScreenRect r;
  switch (scale) {
    case ScreenScale::Stretch:
      return ScreenRect{0, 0, outW, outH};
    case ScreenScale::Integer: {
      // Example: a 1920×1080 output with a 640×480 frame gives min(3, 2) = 2, so the picture is
      // 1280×960, centred at (320, 60).
      const int whole = std::min(outW / frameW, outH / frameH);
      if (whole >= 1) {
        r.w = frameW * whole;
        r.h = frameH * whole;
      } else {
        r = AspectFit(outW, outH, frameW, frameH);
      }
      break;
    }
    case ScreenScale::Aspect:
    case ScreenScale::SharpBilinear:
      r = AspectFit(outW, outH, frameW, frameH);
      break;
  }
  // Integer division puts an odd leftover pixel on the right or bottom. Stretch returns before
  // this point with x and y at 0.
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

int SharpPrescale(const ScreenRect& fit, int frameW, int frameH) {
  if (frameW <= 0 || frameH <= 0 || fit.w <= frameW || fit.h <= frameH) return 1;
  if (fit.w % frameW == 0 && fit.h % frameH == 0) return 1;
  // Rounds up in each direction. For a 1000×750 fit of 640×480, max(ceil(1000/640), ceil(750/480))
  // = max(2, 2) = 2.
  const int factor = std::max((fit.w + frameW - 1) / frameW, (fit.h + frameH - 1) / frameH);
  return std::clamp(factor, 1, kMaxPrescale);
}

void OutputToFrame(const ScreenRect& fit, int frameW, int frameH, int ox, int oy, int& fx, int& fy) {
  if (fit.w <= 0 || fit.h <= 0) {
    fx = fy = 0;
    return;
  }
  // The product is taken in 64 bits before the floor division. With a fit of 1280 wide at x 320
  // and frameW 640, output x 341 gives 21·640 / 1280 = 10.
  fx = FloorDiv(static_cast<long long>(ox - fit.x) * frameW, fit.w);
  fy = FloorDiv(static_cast<long long>(oy - fit.y) * frameH, fit.h);
}

void FrameToOutput(const ScreenRect& fit, int frameW, int frameH, int fx, int fy, int& ox, int& oy) {
  if (frameW <= 0 || frameH <= 0) {
    ox = oy = 0;
    return;
  }
  // Taking (2·fx + 1) / 2 aims at the pixel's centre. With fit.w 1280 and frameW 640, fx 10 gives
  // 21·1280 / 1280 = 21 output pixels right of fit.x.
  ox = fit.x + static_cast<int>((static_cast<long long>(fx) * 2 + 1) * fit.w / (2LL * frameW));
  oy = fit.y + static_cast<int>((static_cast<long long>(fy) * 2 + 1) * fit.h / (2LL * frameH));
}

}  // namespace lantern
