#include "platform/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace lantern {
namespace {

// A whole scale factor is used when it covers at least this share of the
// largest aspect-kept size; below, the frame is stretched to fit instead of
// leaving a wide border.
constexpr double kWholeFactorShare = 0.8;

int FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

}  // namespace

ScreenRect FitScreen(int outW, int outH, int frameW, int frameH) {
  if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return {};
  double fit = std::min(static_cast<double>(outW) / frameW, static_cast<double>(outH) / frameH);
  int whole = static_cast<int>(std::floor(fit));
  ScreenRect r;
  if (whole >= 1 && whole >= fit * kWholeFactorShare) {
    r.w = frameW * whole;
    r.h = frameH * whole;
  } else {
    r.w = std::clamp(static_cast<int>(std::lround(frameW * fit)), 1, outW);
    r.h = std::clamp(static_cast<int>(std::lround(frameH * fit)), 1, outH);
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

void OutputToFrame(const ScreenRect& fit, int frameW, int frameH, int ox, int oy, int& fx, int& fy) {
  if (fit.w <= 0 || fit.h <= 0) {
    fx = fy = 0;
    return;
  }
  fx = FloorDiv(static_cast<long long>(ox - fit.x) * frameW, fit.w);
  fy = FloorDiv(static_cast<long long>(oy - fit.y) * frameH, fit.h);
}

void FrameToOutput(const ScreenRect& fit, int frameW, int frameH, int fx, int fy, int& ox, int& oy) {
  if (frameW <= 0 || frameH <= 0) {
    ox = oy = 0;
    return;
  }
  ox = fit.x + static_cast<int>((static_cast<long long>(fx) * 2 + 1) * fit.w / (2LL * frameW));
  oy = fit.y + static_cast<int>((static_cast<long long>(fy) * 2 + 1) * fit.h / (2LL * frameH));
}

}  // namespace lantern
