/*
 * Keeps the game's font names and a cache of font handles per size, making each font the first
 * time it is asked for. It also builds the text colour table on first use and adjusts font sizes.
 * Initialise and reset both drop every handle through DropHandles, so later GetFont calls make
 * fonts again from the current names. Cache entries hold −1 for not made and −2 for a failed
 * creation, so a failure is not retried until the tables are dropped.
 */
#include "presentation/text/text_fonts.h"

#include <algorithm>
#include <span>
#include <utility>

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/reporter.h"
#include "platform/surface.h"
#include "platform/text.h"

namespace lantern {
namespace {

constexpr int kThickness = 5;

const std::string& DefaultFontName() { return LANTERN_SJIS("ＭＳ ゴシック"); }

// Only non-negative handles are deleted, since −2 has nothing behind it. Each table is refilled
// with kFontSlots entries of −1, which also gives a still-empty table its size.
void DropHandles(FontManager& fm, FontSystem& fonts) {
  for (auto& table : fm.tables) {
    for (int handle : table)
      if (handle >= 0) fonts.DeleteFont(handle);
    table.assign(kFontSlots, -1);
  }
}

}  // namespace

void InitialiseFontManager(FontManager& fm, FontSystem& fonts, const GameInfo& info) {
  DropHandles(fm, fonts);
  for (int i = 0; i < kGameFonts; ++i) {
    const size_t s = static_cast<size_t>(kStringFont1 + i);
    // A string list too short to reach an entry, or an empty entry, falls back to the default
    // name.
    fm.names[i] = s < info.strings.size() ? info.strings[s] : std::string();
    if (fm.names[i].empty()) fm.names[i] = DefaultFontName();
  }
  fm.smoothing = info.Setting(kSettingUnsmoothedFonts) == 0;
}

void ResetFontManager(FontManager& fm, FontSystem& fonts) { DropHandles(fm, fonts); }

int GetFont(FontManager& fm, FontSystem& fonts, Reporter* reporter, int fontNumber, int pixelSize, bool edged) {
  if (fontNumber < 0 || fontNumber >= kGameFonts) fontNumber = 0;
  if (fm.names[fontNumber].empty()) fm.names[fontNumber] = DefaultFontName();
  // Sizes above kFontSlots − 1 share the last slot, and sizes below 1 share slot 1; slot 0 is
  // never used.
  const int slot = std::clamp(pixelSize, 1, kFontSlots - 1);
  // Tables are indexed by font number × 2 + edged: font 2 edged uses table 5.
  std::vector<int>& table = fm.tables[static_cast<size_t>(fontNumber * 2 + (edged ? 1 : 0))];
  if (table.size() != static_cast<size_t>(kFontSlots)) table.assign(kFontSlots, -1);
  int& handle = table[static_cast<size_t>(slot)];
  // A cached −2 gives −1 straight away, without trying to create the font again.
  if (handle != -1) return handle >= 0 ? handle : -1;

  std::string& name = fm.names[fontNumber];
  // The default name is never checked against the installed families.
  if (name != DefaultFontName() && !fonts.HasFontFamily(name)) {
    if (reporter) reporter->ErrorNotice(name, LANTERN_SJIS("のフォントがありせんでした"));
    // Every font number with this name gives up on it, so the notice shows once.
    const std::string missing = name;
    for (std::string& n : fm.names)
      if (n == missing) n = DefaultFontName();
  }
  const int made = fonts.CreateFont(name, FontStyle{slot, kThickness, fm.smoothing, edged});
  handle = made >= 0 ? made : -2;
  return made;
}

uint32_t TextColour(ColourTable& table, const Database& system, int n) {
  if (!table.built) {
    table.built = true;
    table.colours.clear();
    DbErrors quiet;
    // A negative entry count builds an empty table, which makes every lookup white.
    const int32_t count = std::max(0, EntryCount(system, 12));
    for (int32_t e = 0; e < count; ++e) {
      auto c = [&](int f) { return std::clamp(GetNumber(system, 12, e, f, quiet), 0, 255); };
      table.colours.push_back(PackRgb(c(0), c(1), c(2)));
    }
  }
  if (table.colours.empty()) return PackRgb(255, 255, 255);
  const int last = static_cast<int>(table.colours.size()) - 1;
  // With 8 colours, n = −3 gives colour 0 and n = 100 gives colour 7.
  return table.colours[static_cast<size_t>(std::clamp(n, 0, last))];
}

int NormaliseFontSize(int size, int tileSize, int osPlatform) {
  const bool small = tileSize == 16;
  size = small ? std::clamp(size, 2, 80) : std::clamp(size, 7, 129);
  // On osPlatform 2 and above the size is only clamped.
  if (osPlatform >= 2) return size;
  static constexpr std::pair<int, int> kSmall[] = {{4, 3}, {5, 6}, {9, 8}, {11, 10}, {13, 12}};
  static constexpr std::pair<int, int> kLarge[] = {{8, 7}, {10, 9}, {11, 9}, {13, 12}, {18, 17}, {22, 21}, {26, 25}};
  // With 32-pixel tiles and osPlatform 0, size 11 becomes 9. Size 4 is first clamped to 7, which
  // has no entry, so it stays 7. With 16-pixel tiles, size 4 becomes 3.
  for (auto [from, to] : small ? std::span<const std::pair<int, int>>(kSmall) : std::span<const std::pair<int, int>>(kLarge))
    if (size == from) return to;
  return size;
}

}  // namespace lantern
