// Drawing of pictures: geometry from anchor, zoom and the change under way,
// stretched, rotated, nine-part and text drawing, opacity, blend and tint.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/renderer.h"
#include "presentation/pictures/pictures.h"
#include "presentation/pictures/text_picture.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Positions handed to the renderer stay far inside int range; anything
// beyond this is off the screen anyway.
constexpr double kFar = 1 << 24;
// Largest zoom drawn, as a factor (10000 %).
constexpr double kMaxScale = 100.0;

// The clamp to ±2^24 comes before the int cast, so a far position such as 1e12 becomes 16777216
// instead of overflowing the conversion.
int Pixel(double v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); }

struct Box {
  double w = 0, h = 0;
};

// Top-left corner of a box drawn at (x, y) with this anchor and zoom.
void Corner(double x, double y, int anchor, Box box, double zx, double zy, double& cx, double& cy) {
  // Zoom is in percent. Anchor 1 centres the box, 2 puts (x, y) at the bottom-left, 3 at the
  // top-right and 4 at the bottom-right; 0 and any other value keep it as the top-left. Example: a
  // 64 × 32 box at 200 % with anchor 1 at (100, 100) gives w = 128, h = 64 and a corner of (36,
  // 68).
  const double w = box.w * zx / 100.0, h = box.h * zy / 100.0;
  cx = x, cy = y;
  switch (anchor) {
    case 1: cx -= w / 2, cy -= h / 2; break;
    case 2: cy -= h; break;
    case 3: cx -= w; break;
    case 4: cx -= w, cy -= h; break;
    default: break;
  }
}

BlendMode ModeOf(int32_t blend) {
  switch (blend) {
    case 1: return BlendMode::Add;
    case 2: return BlendMode::Subtract;
    case 3: return BlendMode::Multiply;
    default: return BlendMode::Alpha;
  }
}

struct Placement {
  double x = 0, y = 0;           // top-left corner, screen pixels
  double w = 0, h = 0;           // drawn size, screen pixels
  double zoomX = 1, zoomY = 1;   // factors
  double angle = 0;              // tenths of a degree
  bool rotated = false;
};

Placement Place(const Picture& p, const PictureNow& now, int scale) {
  // For a window the split values hold the frame size in pixels, not a cell size, so they give the
  // box.
  Box target{static_cast<double>(p.isWindow ? p.splitAcross : p.cellWidth),
             static_cast<double>(p.isWindow ? p.splitDown : p.cellHeight)};
  // Window and text pictures use the same size at both ends. An image picture starts from its
  // previous cell size, so after a change of image the corner moves from where the old image's
  // corner was.
  Box start = p.isWindow || p.isText ? target
                                     : Box{static_cast<double>(p.previousCellWidth),
                                           static_cast<double>(p.previousCellHeight)};
  const bool changing = !p.erasing && p.remaining > 0 && p.duration > 0;
  Placement out;
  double tx, ty;
  Corner(p.x.target, p.y.target, p.anchor, target, p.zoomX.target, p.zoomY.target, tx, ty);
  if (changing) {
    double sx, sy;
    Corner(p.x.start, p.y.start, p.previousAnchor, start, p.zoomX.start, p.zoomY.start, sx, sy);
    // f is remaining ÷ duration, capped at 1, so it falls from 1 to 0 as the change runs. Example:
    // target corner 0, start corner 100, 30 of 60 frames left gives f = 0.5 and x = 50.
    const long double f = static_cast<long double>(std::min(p.remaining, p.duration)) / p.duration;
    out.x = std::trunc(static_cast<double>(tx + (sx - tx) * f));
    out.y = std::trunc(static_cast<double>(ty + (sy - ty) * f));
  } else {
    out.x = std::trunc(tx), out.y = std::trunc(ty);
  }
  // During a change the zoom and angle come from the interpolated values; otherwise they are the
  // targets.
  const double zx = changing ? now.zoomX : p.zoomX.target, zy = changing ? now.zoomY : p.zoomY.target;
  out.zoomX = std::clamp(zx / 100.0, -kMaxScale, kMaxScale);
  out.zoomY = std::clamp(zy / 100.0, -kMaxScale, kMaxScale);
  out.w = target.w * out.zoomX * scale, out.h = target.h * out.zoomY * scale;
  // The draw scale is applied after truncation, so positions move in whole steps of the scale.
  out.x *= scale, out.y *= scale;
  out.angle = changing ? now.angle : p.angle.target;
  // Rotated drawing is skipped only when start and target angles are equal and a whole number of
  // turns. A picture turning from 0 to 3600 therefore keeps using the rotated path until a later
  // change makes its start equal its target.
  out.rotated = !(p.angle.target == p.angle.start && p.angle.target % 3600 == 0);
  return out;
}

void DrawImage(Renderer& r, const Picture& p, const Placement& at, int scale) {
  // Patterns are 1-based. Pattern 0, or one beyond the cells the picture was cut into, draws
  // nothing.
  const int64_t cell = int64_t{p.pattern.target} - 1;
  if (cell < 0 || cell >= static_cast<int64_t>(p.cells.size())) return;
  const int handle = p.cells[static_cast<size_t>(cell)];
  if (!at.rotated) {
    r.DrawStretched(Pixel(at.x), Pixel(at.y), Pixel(at.x + at.w), Pixel(at.y + at.h), handle, true);
    return;
  }
  // One zoom for the turned picture: zoom x, or zoom y when x is at 100 %.
  const double z = at.zoomX == 1.0 ? at.zoomY : at.zoomX;
  const double cx = at.x + p.cellWidth * z * scale / 2, cy = at.y + p.cellHeight * z * scale / 2;
  // Angles are in tenths of a degree, so 900 becomes π/2 radians.
  r.DrawRotated(std::clamp(cx, -kFar, kFar), std::clamp(cy, -kFar, kFar), z * scale,
                at.angle * std::numbers::pi / 1800.0, handle, true);
}

// Nine parts: corners at the size of one cell of the 3 × 3 cut, the edges
// stretched between them, the middle over the inside.
void DrawWindow(Renderer& r, const Picture& p, const Placement& at, int scale) {
  // A window needs all nine cells of the 3 × 3 cut; with fewer cells nothing is drawn.
  if (p.cells.size() < 9) return;
  const double cw = p.cellWidth * scale, ch = p.cellHeight * scale;
  // These are the column edges. Example: at.x = 0, at.w = 100 and cw = 16 give 0, 16, 84 and 100,
  // so the middle column stretches over 68 pixels.
  const double xs[4] = {at.x, at.x + cw, at.x + at.w - cw, at.x + at.w};
  const double ys[4] = {at.y, at.y + ch, at.y + at.h - ch, at.y + at.h};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      r.DrawStretched(Pixel(xs[col]), Pixel(ys[row]), Pixel(xs[col + 1]), Pixel(ys[row + 1]),
                      p.cells[static_cast<size_t>(row * 3 + col)], true);
    }
  }
}

void DrawShape(Runtime& rt, Picture& p, const Placement& at) {
  if (p.isText) {
    DrawPictureText(rt, p.textBlock, at.x, at.y, at.zoomX, at.zoomY);
  } else if (p.isWindow) {
    DrawWindow(rt.renderer, p, at, rt.drawScale);
  } else {
    DrawImage(rt.renderer, p, at, rt.drawScale);
  }
}

void DrawOne(Runtime& rt, Picture& p) {
  if (p.hidden) return;
  Renderer& r = rt.renderer;
  const PictureNow now = CurrentPictureValues(p);
  const bool finished = !p.erasing && (p.remaining <= 0 || p.duration <= 0);
  const int32_t opacity = std::clamp(now.opacity, 0, 255);
  const int32_t blend = std::clamp(p.blend.target, 0, 3);
  // The draw is skipped only once the change is over; a picture fading in from 0 opacity still
  // reaches the renderer.
  if (finished && opacity == 0) return;
  const Placement at = Place(p, now, rt.drawScale);

  // An opaque, finished picture with normal blending is drawn with blending turned off.
  if (finished && opacity == 255 && blend == 0) {
    r.SetBlendMode(BlendMode::None);
  } else {
    r.SetBlendMode(ModeOf(blend), opacity);
  }
  // A negative tint part darkens the first pass: tint −100 gives brightness 155. Positive parts
  // stay at 255, because the first pass cannot brighten.
  auto bright = [](int32_t t) { return std::min(255, 255 + t); };
  r.SetDrawBright(bright(now.tint[0]), bright(now.tint[1]), bright(now.tint[2]));
  DrawShape(rt, p, at);

  bool lighter = false;
  for (int c = 0; c < 3; ++c) {
    // A second, additive pass is needed when any tint part is positive. During a change either end
    // counts, so the pass keeps running while the tint moves to or from a lighter value.
    lighter |= finished ? p.tint[c].target > 0 : (p.tint[c].start > 0 || p.tint[c].target > 0);
  }
  if (lighter) {
    r.SetBlendMode(BlendMode::Add, opacity);
    auto add = [](int32_t t) { return std::max(0, t); };
    r.SetDrawBright(add(now.tint[0]), add(now.tint[1]), add(now.tint[2]));
    DrawShape(rt, p, at);
  }
  // The renderer state is reset so that later drawing is not blended or tinted.
  r.SetBlendMode(BlendMode::None);
  r.SetDrawBright(255, 255, 255);
}

}  // namespace

void DrawPictures(Runtime& rt, bool upperLayer) {
  for (Picture& p : rt.pictures.list) {
    // The layer is chosen by number alone: numbers at or above the upper-layer threshold draw only
    // in the upper pass.
    if ((p.number >= kUpperPictureLayer) == upperLayer) DrawOne(rt, p);
  }
}

}  // namespace lantern
