/*
 * Loads window skins through the graphic cache's splitting loader, frees them, and draws
 * stretchable nine-part frames. The whole image handle is kept apart from its cells because
 * DrawNinePart sizes the corners from the whole image and draws only the cells.
 */
#include "presentation/windows/window_graphics.h"

#include <algorithm>

#include "presentation/graphics/graphic_cache.h"
#include "runtime/runtime.h"

namespace lantern {

int LoadWindowGraphic(Runtime& rt, const std::string& name, int across, int down, std::vector<int>& cells) {
  const int whole = LoadGraphicSP(rt, name, across, down, &cells);
  // The windows keep the whole image apart from its cells.
  if (whole >= 0 && !cells.empty() && cells.front() == whole) cells.erase(cells.begin());
  return whole;
}

void DropWindowGraphic(Renderer& r, int& graphic, std::vector<int>& cells) {
  for (int cell : cells)
    if (cell >= 0) r.DeleteGraphic(cell);
  cells.clear();
  if (graphic >= 0) r.DeleteGraphic(graphic);
  graphic = -1;
}

void DrawNinePart(Renderer& r, int whole, const std::vector<int>& cells, int left, int top, int right, int bottom,
                  int scale) {
  if (cells.size() < 9) return;
  const GraphicSize size = r.SizeOf(whole);
  // Corners are a third of the image times the scale: a 48×48 skin at scale 2 gives 32-pixel
  // corners.
  const int c = size.width / 3 * scale, d = size.height / 3 * scale;
  // Corners keep their size, and the middle column and row stretch between them.
  const int xs[4] = {left, left + c, right - c, right};
  const int ys[4] = {top, top + d, bottom - d, bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // A frame smaller than its corners leaves out the edges rather than mirror them.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      // Cells are in row order, so cell row·3 + col.
      r.DrawStretched(xs[col], ys[row], xs[col + 1], ys[row + 1], cells[static_cast<size_t>(row * 3 + col)], true);
    }
}

}  // namespace lantern
