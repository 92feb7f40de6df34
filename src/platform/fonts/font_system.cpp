/*
 * Turns a game's font request into FreeType faces and draws strings with them. CreateFont matches
 * the Shift-JIS name through the catalog (cached by folded name), falls back to the catalog's
 * Japanese fallback, opens the face (shared per file and index), sizes it to the requested cell
 * and, when the fallback is another face, attaches it for characters the primary lacks; the font
 * is kept under an integer handle. MeasureString and RenderString decode the text one Shift-JIS
 * character at a time and take glyphs from a per-font cache. RenderString hands coverage rows to a
 * sink, scaled nearest-neighbour when zoomed, and DrawString blends those rows onto a Surface.
 * FreeType and the catalog are created only on first use.
 */
#include "platform/fonts/font_system.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/fonts/font_catalog.h"
#include "platform/fonts/sjis_decode.h"
#include "platform/text.h"

namespace lantern {
namespace {

using font_detail::FontCatalog;
using font_detail::FontLocation;

// CreateFont refuses sizes outside 1..1024 pixels with -1.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 1024;
// Characters beyond ASCII kept per font before the cache starts over.
constexpr size_t kMaxCachedGlyphs = 4096;
// Zoomed glyphs larger than this are not drawn (a runaway zoom factor).
constexpr double kMaxZoomedExtent = 16384.0;

// round(x / 255) for 0 <= x <= 65025.
constexpr uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

// Shared between the face cache and every Font sized on it, so the FT_Face is released only when
// the last holder lets go.
struct FaceHandle {
  FT_Face face = nullptr;
  ~FaceHandle() {
    if (face) FT_Done_Face(face);
  }
};

// One face at one cell size.
struct SizedFace {
  std::shared_ptr<FaceHandle> face;
  // A size object of its own on the shared face, so fonts of different sizes on one face keep
  // separate scaling; it must be activated before each glyph load.
  FT_Size size = nullptr;
  int ascent = 0;  // pixels from the cell's top to the baseline
};

struct Glyph {
  // Pen advance in whole pixels, rounded from FreeType's 26.6 value.
  int advance = 0;
  int left = 0, top = 0;  // bitmap offset: right of the pen, above the baseline
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;      // width × height
  std::vector<uint8_t> edgeCoverage;  // (width + 2) × (height + 2), edged fonts only
};

struct Font {
  FontStyle style;
  std::filesystem::path file;
  SizedFace primary;
  std::optional<SizedFace> fallback;  // for characters the primary lacks
  // Glyphs below 128 are cached for the font's whole life; others go in a map that is emptied when
  // it reaches kMaxCachedGlyphs.
  std::array<std::optional<Glyph>, 128> ascii;
  std::unordered_map<char32_t, Glyph> others;

  Font() = default;
  Font(const Font&) = delete;
  ~Font() {
    // Sizes are freed here, before the members (and possibly the last reference to their face) are
    // destroyed, as an FT_Size must not outlive its face.
    if (primary.size) FT_Done_Size(primary.size);
    if (fallback && fallback->size) FT_Done_Size(fallback->size);
  }
};

// Sizes a face so that its cell (ascent + descent) is `cell` pixels high.
bool SizeFace(SizedFace& sf, int cell) {
  FT_Face face = sf.face->face;
  // On any later failure sf.size stays set; the Font destructor or the caller frees it.
  if (FT_New_Size(face, &sf.size) != 0) return false;
  FT_Activate_Size(sf.size);
  // The horizontal header's ascender and descender span exactly one em in
  // the usual Japanese fonts (MS Gothic and its stand-ins), so their
  // full-width characters are `cell` pixels wide.
  double ascender = face->ascender, descender = -face->descender;
  // Some fonts leave the horizontal header's ascender and descender at zero; the OS/2 table's
  // Windows metrics stand in for them.
  if (ascender + descender <= 0) {
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
  }
  double units = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
  double cellUnits = ascender + descender;
  // No usable metrics at all: the em is taken as the cell, with 88% of it above the baseline.
  if (cellUnits <= 0) {
    cellUnits = units;
    ascender = units * 0.88;
  }
  if (FT_IS_SCALABLE(face)) {
    // Scales the em so ascent plus descent fill the cell: cell 16, 1000 units, ascender 880 and
    // descender 220 give 16*1000/1100*64 ≈ 931 (about 14.5 px per em). At 72 dpi points equal
    // pixels, and 64 keeps at least one pixel.
    auto em = static_cast<FT_F26Dot6>(std::lround(cell * units / cellUnits * 64.0));
    if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(em, 64), 72, 72) != 0) return false;
  } else if (face->num_fixed_sizes > 0) {
    // A bitmap-only font: the strike closest to the cell.
    int best = 0;
    // A bitmap-only font takes the strike whose height is closest to the cell; on a tie the
    // earlier strike stays.
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (std::abs(face->available_sizes[i].height - cell) < std::abs(face->available_sizes[best].height - cell))
        best = i;
    if (FT_Select_Size(face, best) != 0) return false;
  } else {
    return false;
  }
  // Baseline position in the cell: cell 16 with ascender 880 of 1100 units gives 12.8, rounded to
  // 13.
  sf.ascent = static_cast<int>(std::lround(cell * ascender / cellUnits));
  return true;
}

// Copies the rendered bitmap of the slot as 0..255 coverage.
void TakeBitmap(FT_GlyphSlot slot, Glyph& g) {
  const FT_Bitmap& bm = slot->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* out = g.coverage.data() + static_cast<size_t>(y) * g.width;
    for (int x = 0; x < g.width; ++x) {
      // One bit per pixel, most significant bit first: x = 10 reads byte 1 under mask 0x20.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Gray levels are stretched to 0..255: with 4 levels the value 2 becomes 2*255/3 = 170.
        // Other pixel modes leave coverage 0.
        int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        out[x] = static_cast<uint8_t>(grays == 255 ? row[x] : std::min(255, row[x] * 255 / grays));
      }
    }
  }
}

// The one-pixel outline: each pixel takes the strongest coverage of its
// 3×3 neighbourhood.
void BuildEdge(Glyph& g) {
  // The edge bitmap is one pixel larger on each side, so glyph pixel (x, y) lands at (x+1, y+1)
  // and its 3×3 neighbourhood at offsets 0..2 from (x, y).
  int w = g.width + 2, h = g.height + 2;
  g.edgeCoverage.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      uint8_t c = g.coverage[static_cast<size_t>(y) * g.width + x];
      if (!c) continue;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          uint8_t& e = g.edgeCoverage[static_cast<size_t>(y + dy) * w + x + dx];
          e = std::max(e, c);
        }
    }
}

Glyph RenderGlyph(Font& font, char32_t cp) {
  Glyph g;
  // Control characters give an empty glyph with advance 0, so they take no space.
  if (cp < 0x20 || cp == 0x7F) return g;  // control characters draw nothing
  SizedFace* sf = &font.primary;
  FT_UInt index = FT_Get_Char_Index(sf->face->face, cp);
  // Index 0 means the primary face lacks the character; the fallback is used only if it has it,
  // otherwise the primary's index 0 glyph is drawn.
  if (index == 0 && font.fallback) {
    if (FT_UInt alt = FT_Get_Char_Index(font.fallback->face->face, cp); alt != 0) {
      sf = &*font.fallback;
      index = alt;
    }
  }
  FT_Face face = sf->face->face;
  // The face may be shared with fonts of other sizes, so this font's size must be made current
  // before loading.
  FT_Activate_Size(sf->size);
  const bool smooth = font.style.smoothing;
  // Smoothing renders anti-aliased outlines and ignores embedded bitmaps; without it, monochrome
  // hinting is used and embedded bitmaps may be taken.
  FT_Int32 flags = smooth ? (FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP) : FT_LOAD_TARGET_MONO;
  // A load that fails with the chosen flags is retried with default flags before giving an empty
  // glyph.
  if (FT_Load_Glyph(face, index, flags) != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  // Advance in 26.6 rounded to pixels: 1000 units become (1000 + 32) >> 6 = 16.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && font.style.thickness > 6) {
    // Thickness above 6 emboldens outlines: size 16 at thickness 9 gives 16*64*3/40 = 76 units, a
    // little over one pixel.
    FT_Pos strength = static_cast<FT_Pos>(font.style.size) * 64 * (font.style.thickness - 6) / 40;
    FT_Outline_Embolden(&slot->outline, strength);
  }
  // A slot already holding a bitmap needs no rendering.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return g;
  TakeBitmap(slot, g);
  // Glyphs from the fallback sit on the primary font's baseline.
  g.top += font.primary.ascent - sf->ascent;
  if (font.style.edge) BuildEdge(g);
  return g;
}

// The reference to a non-ASCII glyph holds until a later call empties the map, so callers use it
// before asking for the next glyph.
const Glyph& GlyphOf(Font& font, char32_t cp) {
  if (cp < 128) {
    auto& slot = font.ascii[cp];
    if (!slot) slot = RenderGlyph(font, cp);
    return *slot;
  }
  auto it = font.others.find(cp);
  if (it != font.others.end()) return it->second;
  // The whole map is dropped at once rather than evicting single entries.
  if (font.others.size() >= kMaxCachedGlyphs) font.others.clear();
  return font.others.emplace(cp, RenderGlyph(font, cp)).first->second;
}

// Puts one coverage row onto a surface: `colour` over the pixels, its alpha
// scaling the opacity.
void BlendRow(Surface& target, int x, int y, const uint8_t* coverage, int count, uint32_t colour) {
  if (y < 0 || y >= target.height) return;
  // A surface whose pixel buffer does not cover width × height is left untouched.
  if (target.pixels.size() < static_cast<size_t>(target.width) * target.height) return;
  // Clips the row to the surface: x = -3 with 10 pixels skips the first 3.
  int from = std::max(0, -x), to = std::min(count, target.width - x);
  uint32_t alpha = colour >> 24;
  uint32_t sr = (colour >> 16) & 255, sg = (colour >> 8) & 255, sb = colour & 255;
  uint32_t* row = target.Row(y);
  for (int i = from; i < to; ++i) {
    // Coverage and colour alpha combine: 128 coverage at alpha 255 gives 128.
    uint32_t a = Div255(coverage[i] * alpha);
    if (a == 0) continue;
    uint32_t& d = row[x + i];
    uint32_t da = d >> 24, dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
    // Over an opaque pixel, or with a fully opaque source, a plain mix suffices; the destination
    // alpha is kept, or becomes 255.
    if (da == 255 || a == 255) {
      uint32_t na = 255 - a;
      uint32_t outA = a == 255 ? 255 : da;
      d = (outA << 24) | (Div255(sr * a + dr * na) << 16) | (Div255(sg * a + dg * na) << 8) | Div255(sb * a + db * na);
    } else {
      // Over a translucent pixel (an off-screen surface with transparency).
      uint32_t keep = Div255(da * (255 - a));
      // Source-over onto a translucent pixel: a = 128 over da = 128 keeps 64 of the old alpha, so
      // outA = 192, and each channel is the weighted mean rounded.
      uint32_t outA = a + keep;
      auto mix = [&](uint32_t s, uint32_t dc) { return (s * a + dc * keep + outA / 2) / outA; };
      d = (outA << 24) | (mix(sr, dr) << 16) | (mix(sg, dg) << 8) | mix(sb, db);
    }
  }
}

}  // namespace

struct FontSystem::State {
  FT_Library library = nullptr;
  FontCatalog catalog;
  // Keyed "file#index", so every font on the same face of a collection shares one FT_Face.
  std::map<std::string, std::shared_ptr<FaceHandle>> faces;             // by file and index
  // Misses are cached as nullopt, so a name that is not installed is asked of the catalog once.
  std::map<std::string, std::optional<FontLocation>> matches;            // by folded game name
  // The outer optional says whether the lookup was made; the inner one is empty when no fallback
  // font exists.
  std::optional<std::optional<FontLocation>> fallback;                   // looked up once
  std::unordered_map<int, std::unique_ptr<Font>> fonts;
  int nextHandle = 0;

  // If initialisation fails the library stays null, and OpenFace and RegisterFontFile then fail.
  State() { FT_Init_FreeType(&library); }
  ~State() {
    // Fonts and faces must go before the library, whose release ends every FreeType object made
    // from it.
    fonts.clear();
    faces.clear();
    if (library) FT_Done_FreeType(library);
  }

  std::shared_ptr<FaceHandle> OpenFace(const FontLocation& loc) {
    std::string key = loc.file + "#" + std::to_string(loc.index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    auto handle = std::make_shared<FaceHandle>();
    // A failed open is not cached, so a later request tries the file again.
    if (!library || FT_New_Face(library, loc.file.c_str(), loc.index, &handle->face) != 0) {
      handle->face = nullptr;
      return nullptr;
    }
    // Selects the Unicode charmap so FT_Get_Char_Index takes code points.
    FT_Select_Charmap(handle->face, FT_ENCODING_UNICODE);
    faces.emplace(key, handle);
    return handle;
  }

  const std::optional<FontLocation>& FallbackLocation() {
    if (!fallback) fallback = catalog.Fallback();
    return *fallback;
  }

  const std::optional<FontLocation>& Match(const std::string& nameUtf8) {
    // Keyed by folded name, so "MS Gothic" and "ＭＳ Gothic" share one entry.
    std::string key = font_detail::FoldFamilyName(nameUtf8);
    auto it = matches.find(key);
    if (it == matches.end()) it = matches.emplace(key, catalog.Find(nameUtf8)).first;
    return it->second;
  }

  Font* Get(int handle) {
    auto it = fonts.find(handle);
    return it == fonts.end() ? nullptr : it->second.get();
  }
};

FontSystem::FontSystem() = default;
FontSystem::~FontSystem() = default;
FontSystem::FontSystem(FontSystem&&) noexcept = default;
FontSystem& FontSystem::operator=(FontSystem&&) noexcept = default;

// Only S creates the state; Existing does not, so queries on a system never used answer without
// loading fontconfig.
FontSystem::State& FontSystem::S() {
  // Loading fontconfig's configuration takes a while: only when fonts are used.
  if (!state_) state_ = std::make_unique<State>();
  return *state_;
}

FontSystem::State* FontSystem::Existing() const { return state_.get(); }

int FontSystem::CreateFont(std::string_view nameSjis, const FontStyle& styleIn) {
  if (styleIn.size < kMinSize || styleIn.size > kMaxSize) return -1;
  FontStyle style = styleIn;
  // Thickness is clamped to 0..9; only values above 6 change rendering.
  style.thickness = std::clamp(style.thickness, 0, 9);
  State& s = S();
  // Copied rather than referenced, because it may be replaced by the fallback below.
  std::optional<FontLocation> where = s.Match(SjisToUtf8(nameSjis));
  const std::optional<FontLocation>& fallback = s.FallbackLocation();
  if (!where) where = fallback;
  if (!where) return -1;

  auto font = std::make_unique<Font>();
  font->style = style;
  font->file = where->file;
  font->primary.face = s.OpenFace(*where);
  // When the matched file will not open, the fallback becomes the primary, provided it is a
  // different file.
  if (!font->primary.face && fallback && where->file != fallback->file) {
    where = fallback;  // the matched file will not open: use the fallback alone
    font->file = where->file;
    font->primary.face = s.OpenFace(*where);
  }
  // On failure the unique_ptr drops the Font, whose destructor frees any size already created.
  if (!font->primary.face || !SizeFace(font->primary, style.size)) return -1;
  // The fallback face is attached only when it is not the same face as the primary; failing to
  // attach it still leaves a usable font.
  if (fallback && (fallback->file != where->file || fallback->index != where->index)) {
    SizedFace alt;
    alt.face = s.OpenFace(*fallback);
    if (alt.face && SizeFace(alt, style.size)) {
      font->fallback = std::move(alt);
    } else if (alt.size) {
      FT_Done_Size(alt.size);
    }
  }
  // Handles count up from 0 and are not reused after deletion.
  int handle = s.nextHandle++;
  s.fonts.emplace(handle, std::move(font));
  return handle;
}

bool FontSystem::HasFontFamily(std::string_view nameSjis) { return S().Match(SjisToUtf8(nameSjis)).has_value(); }

bool FontSystem::DeleteFont(int handle) { return Existing() && state_->fonts.erase(handle) > 0; }

void FontSystem::DeleteAllFonts() {
  if (Existing()) state_->fonts.clear();
}

bool FontSystem::IsFont(int handle) const { return Existing() && state_->Get(handle) != nullptr; }

std::filesystem::path FontSystem::FontFile(int handle) const {
  Font* f = Existing() ? state_->Get(handle) : nullptr;
  return f ? f->file : std::filesystem::path();
}

int FontSystem::FontSize(int handle) const {
  Font* f = Existing() ? state_->Get(handle) : nullptr;
  return f ? f->style.size : 0;
}

int FontSystem::MeasureString(std::string_view textSjis, int handle) {
  Font* font = Existing() ? state_->Get(handle) : nullptr;
  if (!font) return -1;
  int width = 0;
  // pos is advanced only by DecodeSjisChar. Measuring renders and caches the glyphs, so a later
  // draw of the same text finds them ready.
  for (size_t pos = 0; pos < textSjis.size();) width += GlyphOf(*font, DecodeSjisChar(textSjis, pos)).advance;
  return width;
}

int FontSystem::RenderString(double x, double y, double zoomX, double zoomY, std::string_view textSjis,
                             int handle, const CoverageSink& sink) {
  Font* font = Existing() ? state_->Get(handle) : nullptr;
  if (!font) return -1;
  // A zero, negative or NaN zoom, or a non-finite position, draws nothing and returns 0.
  if (!(zoomX > 0.0) || !(zoomY > 0.0) || !std::isfinite(x) || !std::isfinite(y)) return 0;
  const bool unzoomed = zoomX == 1.0 && zoomY == 1.0;
  const int ascent = font->primary.ascent;
  std::vector<uint8_t> row;

  // One glyph bitmap (w × h, placed at bitmap offset left/top) drawn with
  // its pen at penX.
  auto emit = [&](double penX, const uint8_t* cov, int w, int h, int left, int top, bool edge) {
    if (w <= 0 || h <= 0) return;
    if (unzoomed) {
      // Unzoomed rows go out as they are: the glyph's top row sits ascent - top pixels below y.
      int gx = static_cast<int>(std::lround(penX)) + left;
      int gy = static_cast<int>(std::lround(y)) + ascent - top;
      for (int r = 0; r < h; ++r) sink(gx, gy + r, cov + static_cast<size_t>(r) * w, w, edge);
      return;
    }
    // Zoomed glyphs are scaled nearest-neighbour: zoom 2, width 10 and x0 = 5.3 cover pixels
    // 5..24, and pixel 5 samples source column (5.5 - 5.3)/2, i.e. 0.
    double dw = w * zoomX, dh = h * zoomY;
    // Drawing is skipped when the scaled size passes kMaxZoomedExtent.
    if (dw > kMaxZoomedExtent || dh > kMaxZoomedExtent) return;
    double x0 = penX + left * zoomX, y0 = y + (ascent - top) * zoomY;
    int ix0 = static_cast<int>(std::floor(x0 + 0.5)), iy0 = static_cast<int>(std::floor(y0 + 0.5));
    int ix1 = static_cast<int>(std::floor(x0 + dw + 0.5)), iy1 = static_cast<int>(std::floor(y0 + dh + 0.5));
    if (ix1 <= ix0 || iy1 <= iy0) return;
    row.resize(static_cast<size_t>(ix1 - ix0));
    for (int dy = iy0; dy < iy1; ++dy) {
      // Clamped because rounding at the far edge can point one past the last source row or column.
      int sy = std::clamp(static_cast<int>((dy + 0.5 - y0) / zoomY), 0, h - 1);
      for (int dx = ix0; dx < ix1; ++dx) {
        int sx = std::clamp(static_cast<int>((dx + 0.5 - x0) / zoomX), 0, w - 1);
        row[dx - ix0] = cov[static_cast<size_t>(sy) * w + sx];
      }
      sink(ix0, dy, row.data(), ix1 - ix0, edge);
    }
  };

  // The outline of the whole string goes first, so no glyph is covered by
  // its neighbour's outline.
  for (int pass = font->style.edge ? 0 : 1; pass < 2; ++pass) {
    double pen = x;
    for (size_t pos = 0; pos < textSjis.size();) {
      const Glyph& g = GlyphOf(*font, DecodeSjisChar(textSjis, pos));
      // The edge bitmap starts one pixel left of and one pixel above the glyph bitmap, hence left
      // - 1 and top + 1.
      if (pass == 0 && !g.edgeCoverage.empty())
        emit(pen, g.edgeCoverage.data(), g.width + 2, g.height + 2, g.left - 1, g.top + 1, true);
      else if (pass == 1)
        emit(pen, g.coverage.data(), g.width, g.height, g.left, g.top, false);
      pen += g.advance * zoomX;
    }
    // Returns the string's width on the target: advances 16 and 16 at zoomX 2 give 64.
    if (pass == 1) return static_cast<int>(std::lround(pen - x));
  }
  return 0;
}

int FontSystem::DrawString(Surface& target, int x, int y, std::string_view textSjis, uint32_t colour, int handle,
                           uint32_t edgeColour) {
  return DrawStringZoomed(target, x, y, 1.0, 1.0, textSjis, colour, handle, edgeColour);
}

int FontSystem::DrawStringZoomed(Surface& target, double x, double y, double zoomX, double zoomY,
                                 std::string_view textSjis, uint32_t colour, int handle, uint32_t edgeColour) {
  // Edge rows take the edge colour, glyph rows the text colour.
  return RenderString(x, y, zoomX, zoomY, textSjis, handle,
                      [&](int rx, int ry, const uint8_t* coverage, int count, bool edge) {
                        BlendRow(target, rx, ry, coverage, count, edge ? edgeColour : colour);
                      });
}

std::vector<std::string> FontSystem::ListInstalledFonts() {
  std::vector<std::string> names;
  for (const auto& family : S().catalog.Families())
    if (auto sjis = Utf8ToSjisStrict(family)) names.push_back(std::move(*sjis));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool FontSystem::RegisterFontFile(const std::filesystem::path& path) {
  State& s = S();
  // fontconfig accepts files it finds no font in; FreeType tells.
  FT_Face probe = nullptr;
  // Opening face 0 proves FreeType can read the file before the catalog accepts it.
  if (!s.library || FT_New_Face(s.library, path.c_str(), 0, &probe) != 0) return false;
  FT_Done_Face(probe);
  if (!s.catalog.AddFile(path)) return false;
  // Cached matches, misses included, and the fallback choice are forgotten so the new file is
  // taken into account; fonts already created keep their faces.
  s.matches.clear();
  s.fallback.reset();
  return true;
}

void FontSystem::UnregisterAll() {
  if (!Existing()) return;
  // Existing fonts and the face cache are left as they are, so fonts made from removed files keep
  // drawing.
  state_->catalog.ClearFiles();
  state_->matches.clear();
  state_->fallback.reset();
}

}  // namespace lantern
