#include "presentation/windows/window_graphics.h"

#include <algorithm>

#include "platform/reporter.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {

int LoadWindowGraphic(Runtime& rt, const std::string& name, int across, int down, std::vector<int>& cells) {
  if (name.empty()) return -1;
  std::optional<std::vector<uint8_t>> bytes = rt.files.Read("Data\\" + name);
  int whole = bytes ? rt.renderer.LoadGraphic(*bytes) : -1;
  if (whole < 0) {
    if (rt.reporter) {
      std::string path = Utf8ToSjis(rt.files.Root().string()) + "\\Data\\" + name;
      std::string text = LANTERN_SJIS("■LoadGraphicSP error:ファイル ") + path + LANTERN_SJIS(" (分割 ") +
                         std::to_string(across) + "," + std::to_string(down) + LANTERN_SJIS(")が見つかりません\n");
      rt.reporter->MessageBox(LANTERN_SJIS("ファイル読み込みエラー"), text);
    }
    return -1;
  }
  if (across > 1 || down > 1) {
    cells.clear();
    const GraphicSize size = rt.renderer.SizeOf(whole);
    const int w = size.width / std::max(1, across), h = size.height / std::max(1, down);
    for (int r = 0; r < down; ++r)
      for (int c = 0; c < across; ++c) cells.push_back(rt.renderer.DeriveGraphic(c * w, r * h, w, h, whole));
  }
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
  const int c = size.width / 3 * scale, d = size.height / 3 * scale;
  const int xs[4] = {left, left + c, right - c, right};
  const int ys[4] = {top, top + d, bottom - d, bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // A frame smaller than its corners leaves out the edges rather than mirror them.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      r.DrawStretched(xs[col], ys[row], xs[col + 1], ys[row + 1], cells[static_cast<size_t>(row * 3 + col)], true);
    }
}

}  // namespace lantern
