// The text of a text picture: a text block of the text engine, laid out,
// revealed at the typing speed and drawn with the picture's zoom.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct Runtime;
struct TextBlock;

struct TextPictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

/// Gives `block` the text from the start of its reveal, at the typing speed
/// (system variable 11), and measures it.
TextPictureSize StartPictureText(Runtime& rt, TextBlock& block, std::string_view text);
/// Widest line and total height of the block's text in unscaled pixels.
TextPictureSize MeasurePictureText(Runtime& rt, TextBlock& block);
/// Draws what is revealed with its top-left at (x, y) (screen pixels, draw
/// scale applied), zoomed, with the renderer's current blend mode and
/// brightness.
void DrawPictureText(Runtime& rt, TextBlock& block, double x, double y, double zoomX, double zoomY);
/// The text without markers, for the state dump (Shift-JIS).
std::string PictureTextPlain(std::string_view text);

}  // namespace lantern
