// The text of a text picture: measuring and drawing a text in internal form.
// This is the one place the pictures reach the text layer through, so that
// a fuller text engine can take it over without touching the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct Runtime;

struct TextPictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

/// Widest line and total height of the text in unscaled pixels.
TextPictureSize MeasurePictureText(Runtime& rt, std::string_view text);
/// Draws the text with its top-left at (x, y) (screen pixels, draw scale
/// applied), zoomed, with the renderer's current blend mode and brightness.
void DrawPictureText(Runtime& rt, std::string_view text, double x, double y, double zoomX, double zoomY);
/// The text without markers, for the state dump (Shift-JIS).
std::string PictureTextPlain(std::string_view text);

}  // namespace lantern
