// Golden frames made in code: small generated images whose cells are
// patterns a test can paint again, and an independent painter that puts
// what the map drawer should show into an expected frame. Frames are then
// compared pixel by pixel; a mismatch writes both frames as PNG files into
// the build folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/render/png_writer.h"
#include "platform/surface.h"

namespace lantern::testing {

// A pattern: the colour of pixel (x, y) of a cell, alpha included (alpha 0:
// clear).
using Pattern = std::function<uint32_t(int x, int y)>;

inline int Div255(int x) { return ((x + 128) * 257) >> 16; }

// Blends one opaque-destination pixel the way the renderer documents it.
enum class Mix { Alpha, Add, Subtract, Multiply };
inline uint32_t MixPixel(uint32_t d, uint32_t s, int sourceAlpha, Mix mode, int param) {
  int a = Div255(sourceAlpha * param);
  auto ch = [&](int shift) {
    const int dc = (d >> shift) & 255, sc = (s >> shift) & 255;
    switch (mode) {
      case Mix::Alpha: return Div255(sc * a + dc * (255 - a));
      case Mix::Add: return std::min(255, dc + Div255(sc * a));
      case Mix::Subtract: return std::max(0, dc - Div255(sc * a));
      case Mix::Multiply: return Div255(Div255(dc * sc) * a + dc * (255 - a));
    }
    return dc;
  };
  return PackRgb(ch(16), ch(8), ch(0));
}

// An image of `across` × `down` cells of w × h pixels, cell k (1-based,
// row-major) painted with `cell(k)`.
inline Surface CellImage(int across, int down, int w, int h, const std::function<Pattern(int)>& cell) {
  Surface s(across * w, down * h, 0);
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c) {
      Pattern p = cell(r * across + c + 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.At(c * w + x, r * h + y) = p(x, y);
    }
  return s;
}

// The expected frame. Positions are in unscaled pixels; `scale` doubles
// them (and every pixel) for 16-pixel tiles.
class Painter {
 public:
  explicit Painter(int scale, uint32_t background = PackRgb(0, 0, 0)) : scale_(scale), frame_(640, 480, background) {}

  // Paints a w × h pattern with its top-left at (x, y); clear pixels are
  // skipped, others blended by `mode` with `param` (Alpha 255 = opaque).
  void Paint(const Pattern& p, int w, int h, int x, int y, Mix mode = Mix::Alpha, int param = 255) {
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const uint32_t c = p(px, py);
        const int alpha = static_cast<int>(c >> 24);
        if (alpha == 0) continue;
        for (int sy = 0; sy < scale_; ++sy)
          for (int sx = 0; sx < scale_; ++sx) {
            const int X = (x + px) * scale_ + sx, Y = (y + py) * scale_ + sy;
            if (X < 0 || Y < 0 || X >= 640 || Y >= 480) continue;
            frame_.At(X, Y) = MixPixel(frame_.At(X, Y), c, alpha, mode, param) | 0xFF000000u;
          }
      }
  }
  Surface& Frame() { return frame_; }

 private:
  int scale_;
  Surface frame_;
};

// Compares two frames; on a difference writes both to <build>/golden/.
inline ::testing::AssertionResult SameFrame(const Surface& actual, const Surface& expected, const std::string& name) {
  int diffs = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if ((actual.At(x, y) | 0xFF000000u) != (expected.At(x, y) | 0xFF000000u) && diffs++ == 0) firstX = x, firstY = y;
  if (diffs == 0) return ::testing::AssertionSuccess();
  std::filesystem::path dir = std::filesystem::path(LANTERN_BINARY_DIR) / "golden";
  std::filesystem::create_directories(dir);
  WritePngFile(actual, dir / (name + "-actual.png"));
  WritePngFile(expected, dir / (name + "-expected.png"));
  char where[160];
  std::snprintf(where, sizeof where, "%d pixels differ, first at (%d, %d): %08X, expected %08X", diffs, firstX,
                firstY, actual.At(firstX, firstY), expected.At(firstX, firstY));
  return ::testing::AssertionFailure() << name << ": " << where << " (frames in " << dir.string() << ")";
}

// Writes a frame for looking at (<build>/golden/NAME.png) even when it matches.
inline void KeepFrame(const Surface& frame, const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(LANTERN_BINARY_DIR) / "golden";
  std::filesystem::create_directories(dir);
  WritePngFile(frame, dir / (name + ".png"));
}

}  // namespace lantern::testing
