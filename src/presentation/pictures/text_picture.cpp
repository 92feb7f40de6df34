#include "presentation/pictures/text_picture.h"

#include <algorithm>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The lines of the text with every marker taken out (a backslash marker
// becomes its backslash). A marker or a double-byte character cut by the
// end of the text ends it.
std::vector<std::string> PlainLines(std::string_view text) {
  std::vector<std::string> lines(1);
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == static_cast<unsigned char>(kMarkerByte)) {
      if (i + 1 >= text.size()) break;
      const auto code = static_cast<uint8_t>(text[i + 1]);
      const size_t length = 2 + static_cast<size_t>(MarkerParameterBytes(code));
      if (i + length > text.size()) break;
      if (code == kMarkBackslash) lines.back() += '\\';
      i += length;
    } else if (c == '\n') {
      lines.emplace_back();
      ++i;
    } else if (IsSjisLeadByte(c)) {
      if (i + 1 >= text.size()) break;
      lines.back().append(text.substr(i, 2));
      i += 2;
    } else {
      if (c != '\r') lines.back() += static_cast<char>(c);
      ++i;
    }
  }
  return lines;
}

int FontSize(const Runtime& rt) {
  return rt.tileSize == 16 ? std::clamp(rt.engine.fontSize, 2, 80) : std::clamp(rt.engine.fontSize, 7, 129);
}

// The font for the current size, times the draw scale; kept between calls.
int PictureFont(Runtime& rt) {
  const int size = FontSize(rt) * rt.drawScale;
  if (rt.pictureFont >= 0 && rt.pictureFontSize == size && rt.fonts.IsFont(rt.pictureFont)) return rt.pictureFont;
  if (rt.pictureFont >= 0) rt.fonts.DeleteFont(rt.pictureFont);
  rt.pictureFont = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], size, 5, rt.gameInfo.Setting(9) == 0);
  rt.pictureFontSize = size;
  return rt.pictureFont;
}

}  // namespace

TextPictureSize MeasurePictureText(Runtime& rt, std::string_view text) {
  if (text.empty()) return {};
  const int font = PictureFont(rt);
  const std::vector<std::string> lines = PlainLines(text);
  TextPictureSize size;
  for (const std::string& line : lines) {
    const int w = font >= 0 ? rt.fonts.MeasureString(line, font) : 0;
    size.width = std::max(size.width, std::max(w, 0) / rt.drawScale);
  }
  size.height = FontSize(rt) * static_cast<int32_t>(lines.size());
  return size;
}

void DrawPictureText(Runtime& rt, std::string_view text, double x, double y, double zoomX, double zoomY) {
  const int font = PictureFont(rt);
  if (font < 0 || text.empty()) return;
  Renderer& r = rt.renderer;
  const CoverageSink sink = [&r](int px, int py, const uint8_t* coverage, int count, bool) {
    r.DrawCoverage(px, py, coverage, count, PackRgb(255, 255, 255));
  };
  const double lineHeight = FontSize(rt) * rt.drawScale * zoomY;
  double lineY = y;
  for (const std::string& line : PlainLines(text)) {
    if (lineY > Renderer::kScreenHeight) break;
    if (!line.empty() && lineY + lineHeight >= 0) rt.fonts.RenderString(x, lineY, zoomX, zoomY, line, font, sink);
    lineY += lineHeight;
  }
}

std::string PictureTextPlain(std::string_view text) {
  std::string out;
  for (const std::string& line : PlainLines(text)) out += line + '\n';
  out.pop_back();
  return out;
}

}  // namespace lantern
