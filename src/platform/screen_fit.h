// Where the 640×480 game screen goes in a window of any size: scaled with
// its aspect kept and centred (letterbox), by a whole factor when that
// fills most of the window so pixels stay even.
#pragma once

namespace lantern {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle of an `outW` × `outH` output that shows a `frameW` × `frameH`
// frame. Empty for empty sizes.
ScreenRect FitScreen(int outW, int outH, int frameW, int frameH);

// A point of the output (e.g. the mouse) in frame pixels through `fit`
// (floor division; may lie outside the frame).
void OutputToFrame(const ScreenRect& fit, int frameW, int frameH, int ox, int oy, int& fx, int& fy);
// The output point at the centre of frame pixel (fx, fy).
void FrameToOutput(const ScreenRect& fit, int frameW, int frameH, int fx, int fy, int& ox, int& oy);

}  // namespace lantern
