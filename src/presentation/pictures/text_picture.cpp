/*
 * Lets a picture show engine text. Starting resets the block, stores the text and the typing
 * speed, then measures it. Drawing places the block at rounded screen coordinates and hands it to
 * the text engine with the zoom.
 */
#include "presentation/pictures/text_picture.h"

#include <cmath>

#include "presentation/text/text_block.h"
#include "runtime/runtime.h"

namespace lantern {

TextPictureSize StartPictureText(Runtime& rt, TextBlock& block, std::string_view text) {
  // Assigning a fresh block clears any layout and reveal state left from the previous text.
  block = TextBlock{};
  block.source = std::string(text);
  block.speed = rt.engine.typingSpeed;
  return MeasurePictureText(rt, block);
}

TextPictureSize MeasurePictureText(Runtime& rt, TextBlock& block) {
  // With no text, measuring returns a zero size and drawing does nothing.
  if (block.source.empty()) return {};
  MeasureText(block, MakeTextEnv(rt));
  const TextExtent extent = MeasuredExtent(block);
  return {extent.width, extent.height};
}

void DrawPictureText(Runtime& rt, TextBlock& block, double x, double y, double zoomX, double zoomY) {
  if (block.source.empty()) return;
  block.originX = static_cast<int>(std::lround(x));
  block.originY = static_cast<int>(std::lround(y));
  DrawText(block, MakeTextEnv(rt), zoomX, zoomY);
}

std::string PictureTextPlain(std::string_view text) { return VisibleText(text); }

}  // namespace lantern
