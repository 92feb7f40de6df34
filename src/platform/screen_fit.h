// Where the 640×480 game screen goes in a window of any size, for each of
// the player's scaling modes, and the mapping of points (the mouse) between
// the window and the frame.
#pragma once

#include <cstdint>

namespace lantern {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// How the frame fills the window:
//   Integer        the largest whole factor that fits, centred; pixels stay
//                  even (a window smaller than the frame scales it down as
//                  Aspect does)
//   Aspect         as large as fits with the aspect kept, centred, nearest
//                  pixel
//   Stretch        the whole window, aspect not kept, nearest pixel
//   SharpBilinear  as Aspect, but blown up by a whole factor first (nearest)
//                  and then scaled smoothly, so pixels look even and sharp
enum class ScreenScale : uint8_t { Integer, Aspect, Stretch, SharpBilinear };

// The rectangle of an `outW` × `outH` output that shows a `frameW` × `frameH`
// frame. Empty for empty sizes.
ScreenRect FitScreen(int outW, int outH, int frameW, int frameH, ScreenScale scale);

// The whole factor by which SharpBilinear blows a frame up before the smooth
// scale to `fit`: the smallest that covers `fit` in both directions, at most
// 8; 1 when no smooth scale is needed (`fit` is a whole multiple of the
// frame, or not larger than it).
int SharpPrescale(const ScreenRect& fit, int frameW, int frameH);

// A point of the output (e.g. the mouse) in frame pixels through `fit`
// (floor division; may lie outside the frame).
void OutputToFrame(const ScreenRect& fit, int frameW, int frameH, int ox, int oy, int& fx, int& fy);
// The output point at the centre of frame pixel (fx, fy).
void FrameToOutput(const ScreenRect& fit, int frameW, int frameH, int fx, int fy, int& ox, int& oy);

}  // namespace lantern
