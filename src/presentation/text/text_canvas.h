// What a text block drew last: its glyph draws and the coverage rows they
// gave. A frame that draws the same glyphs again only blends the rows held;
// one that adds glyphs at the end (the text being revealed) renders just
// those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/text/coverage_batch.h"

namespace lantern {

/// One string drawn in one font and colour at a position and zoom.
struct GlyphDraw {
  double x = 0, y = 0;
  double zoomX = 1, zoomY = 1;
  int font = -1;
  uint32_t fill = 0, edge = 0;
  size_t charsAt = 0, charsLength = 0;  ///< the Shift-JIS characters, in the canvas's character store
};

/// Drawing scratch of one text block (a window's), kept from frame to frame.
struct TextCanvas {
  CoverageBatch rows;               ///< the rows of `drawn`
  std::vector<GlyphDraw> drawn;     ///< what the rows hold, in order
  std::string drawnChars;
  std::vector<GlyphDraw> drawing;   ///< the draws of the frame under way
  std::string drawingChars;
};

}  // namespace lantern
