// Private to the font layer: the installed fonts as fontconfig sees them,
// and how a game's font name is matched to one of them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct _FcConfig;

namespace lantern::font_detail {

struct FontLocation {
  std::string file;   // path of the font file
  int index = 0;      // face within a collection (.ttc)
  std::string family; // the family found (UTF-8)
};

class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // The installed (or registered) font of this family, or of the stand-in
  // for a well-known Windows family; nothing when neither is there.
  std::optional<FontLocation> Find(std::string_view familyUtf8);
  // The Japanese gothic font used for unknown names and missing characters.
  std::optional<FontLocation> Fallback();
  std::vector<std::string> Families();
  bool AddFile(const std::filesystem::path& path);
  void ClearFiles();

 private:
  std::optional<FontLocation> FindExact(std::string_view familyUtf8);

  [[maybe_unused]] _FcConfig* config_ = nullptr;  // native builds
  std::vector<FontLocation> files_;  // the browser build's fonts (no fontconfig there)
};

// Stand-ins for the Windows fonts games name most, tried when the named font
// itself is not there; keys are folded names (font_names.cpp).
struct FontAlias {
  std::string_view folded;
  std::string_view family;
};
std::span<const FontAlias> FontAliases();
// The fallback families, in order of preference.
std::span<const std::string_view> FallbackFamilies();

// Folds a family name for comparison: full-width ASCII to ASCII, ASCII
// letters to lower case, spaces (also ideographic ones) removed.
std::string FoldFamilyName(std::string_view utf8);

}  // namespace lantern::font_detail
