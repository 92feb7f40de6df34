// Fonts: created by the name a game gives (Shift-JIS, e.g. "ＭＳ ゴシック"),
// matched to an installed font through fontconfig, rasterised with FreeType
// and drawn onto a Surface. Output is deterministic: the same text gives the
// same pixels on every run.
//
// Font names nobody has installed fall back to a Japanese gothic font (see
// docs/fonts.md); characters the matched font lacks are taken from that
// fallback font too. Each FontSystem has its own fontconfig configuration, so
// font files registered for one game never leak into another; it is loaded
// on first use, so an unused FontSystem costs nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace lantern {

struct FontStyle {
  int size = 16;           // pixel size of the character cell (1..1024)
  int thickness = 5;       // 0..9; above 6 the glyphs are made bolder
  bool smoothing = true;   // anti-aliased; false gives sharp one-bit glyphs
  bool edge = false;       // a one-pixel outline drawn around every glyph
};

// Receives the rows of coverage (0..255) that make up drawn text; a
// renderer can blend them with any mode. `edge` rows come first (all of a
// string's outline before its glyphs). Rows are not clipped.
using CoverageSink = std::function<void(int x, int y, const uint8_t* coverage, int count, bool edge)>;

class FontSystem {
 public:
  FontSystem();
  ~FontSystem();
  FontSystem(FontSystem&&) noexcept;
  FontSystem& operator=(FontSystem&&) noexcept;

  // A handle (>= 0), or −1 when the size is out of range or no font at all
  // is installed.
  int CreateFont(std::string_view nameSjis, const FontStyle& style);
  int CreateFont(std::string_view nameSjis, int size, int thickness, bool smoothing, bool edge = false) {
    return CreateFont(nameSjis, FontStyle{size, thickness, smoothing, edge});
  }
  // True when the name is installed or registered (directly or through its
  // stand-in, see docs/fonts.md); CreateFont falls back for other names.
  bool HasFontFamily(std::string_view nameSjis);
  bool DeleteFont(int handle);
  void DeleteAllFonts();
  bool IsFont(int handle) const;
  // The file the font was found in (empty for an unknown handle).
  std::filesystem::path FontFile(int handle) const;
  // The size the font was created with; 0 for an unknown handle.
  int FontSize(int handle) const;

  // Draws text with its cell's top-left at (x, y) in `colour` (0xAARRGGBB;
  // the alpha scales the opacity), the outline of an edged font in
  // `edgeColour`. Written pixels keep the target's alpha when it is opaque.
  // Returns the advance in pixels, or −1 for an unknown handle.
  int DrawString(Surface& target, int x, int y, std::string_view textSjis, uint32_t colour, int handle,
                 uint32_t edgeColour = 0xFF000000u);
  // The same, each glyph scaled by zoomX and zoomY (nearest neighbour).
  int DrawStringZoomed(Surface& target, double x, double y, double zoomX, double zoomY,
                       std::string_view textSjis, uint32_t colour, int handle,
                       uint32_t edgeColour = 0xFF000000u);
  // Hands the coverage of the text to `sink` instead of drawing it.
  int RenderString(double x, double y, double zoomX, double zoomY, std::string_view textSjis, int handle,
                   const CoverageSink& sink);
  // Width in pixels of the text drawn unzoomed; −1 for an unknown handle.
  int MeasureString(std::string_view textSjis, int handle);

  // Family names of the installed fonts (and of registered font files), in
  // Shift-JIS, sorted, each once; names with no Shift-JIS form are left out.
  std::vector<std::string> ListInstalledFonts();
  // Makes a font file (.ttf, .ttc, .otf) available by its family name for
  // this run; false when fontconfig cannot read it.
  bool RegisterFontFile(const std::filesystem::path& path);
  // Forgets every registered font file (fonts already created stay usable).
  void UnregisterAll();

 private:
  struct State;
  State& S();
  State* Existing() const;
  std::unique_ptr<State> state_;  // made on first use
};

}  // namespace lantern
