// Window skins: loading an image cut into cells, and drawing a nine-part
// frame from 3×3 cells.
#pragma once

#include <string>
#include <vector>

namespace lantern {

struct Runtime;
class Renderer;

/// Reads image `name` (relative to the data folder) and, when across or down
/// is above 1, replaces `cells` by that many cells in row order. Returns the
/// whole image, or −1: an empty name silently, a missing file with the
/// loader's message box.
int LoadWindowGraphic(Runtime& rt, const std::string& name, int across, int down, std::vector<int>& cells);

/// Deletes the image and its cells and sets them to none.
void DropWindowGraphic(Renderer& r, int& graphic, std::vector<int>& cells);

/// Draws 3×3 `cells` (corner size a third of `whole`) into the rectangle
/// (left, top)–(right, bottom), right and bottom exclusive, in screen pixels
/// with corners `scale` times their size.
void DrawNinePart(Renderer& r, int whole, const std::vector<int>& cells, int left, int top, int right, int bottom,
                  int scale);

}  // namespace lantern
