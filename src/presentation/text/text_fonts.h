// The fonts and colours of game text: the game's four font names with the
// font handles made for them, and the text colour table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lantern {

class FontSystem;
class Reporter;
struct Database;
struct GameInfo;

/// Pixel sizes a font table has slots for; larger sizes use the last slot.
inline constexpr int kFontSlots = 250;
/// Font numbers the game names (Game.dat strings 3–6).
inline constexpr int kGameFonts = 4;

/// The game's fonts: one per process, initialised at every game cycle.
/// Handles belong to the runtime's FontSystem.
struct FontManager {
  std::array<std::string, kGameFonts> names;  ///< Shift-JIS; empty names read "ＭＳ ゴシック"
  bool smoothing = true;                      ///< Game.dat setting 14 is 0
  /// Per (font number, edged): handle by pixel size; −1 not made yet, −2
  /// could not be made.
  std::array<std::vector<int>, kGameFonts * 2> tables;
};

/// Takes the names and the smoothing setting from the game information and
/// drops every font made so far.
void InitialiseFontManager(FontManager& fm, FontSystem& fonts, const GameInfo& info);
/// Deletes every font handle (applied when a saved state is put in place);
/// each font is made again on its first use.
void ResetFontManager(FontManager& fm, FontSystem& fonts);
/// The handle of font `fontNumber` (outside 0–3: font 0) at `pixelSize`,
/// made on first use; −1 when no font can be made at all. A name no
/// installed or registered font answers to is reported once with the error
/// notice and replaced by "ＭＳ ゴシック" until the next initialisation.
int GetFont(FontManager& fm, FontSystem& fonts, Reporter* reporter, int fontNumber, int pixelSize, bool edged);

/// Text colours from system database type 12 (fields 0–2 red, green, blue),
/// built on first use.
struct ColourTable {
  bool built = false;
  std::vector<uint32_t> colours;  ///< 0xAARRGGBB, opaque
};

/// Colour n of the table (built from `system` when not yet built): below 0
/// colour 0, beyond the table the last colour; white when the table is empty.
uint32_t TextColour(ColourTable& table, const Database& system, int n);

/// Font size as the text block uses it: limited to 2–80 (16-pixel tiles) or
/// 7–129 (32-pixel tiles); on the old Windows family (osPlatform < 2) some
/// sizes move to a neighbour.
int NormaliseFontSize(int size, int tileSize, int osPlatform);

}  // namespace lantern
