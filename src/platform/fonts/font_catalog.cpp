/*
 * Answers font lookups from fontconfig. The constructor loads the system configuration once, and
 * each query builds a pattern, runs fontconfig's substitution and matching against that
 * configuration, and turns the match into a FontLocation of file, face index and family. FindExact
 * keeps a match only when one of its family names folds to the same text as the request, because
 * fontconfig answers even unknown names. Fallback tries the preferred families through FindExact,
 * then any font covering Japanese, then any font at all. AddFile and ClearFiles change the
 * application fonts of that same configuration, so later lookups see them.
 */
#include "platform/fonts/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace lantern::font_detail {
namespace {

// Copies the name into `keep` so the returned pointer is NUL-terminated, which a string_view need
// not be; the pointer is valid only while `keep` lives unchanged.
const FcChar8* U8(std::string_view s, std::string& keep) {
  keep.assign(s);
  return reinterpret_cast<const FcChar8*>(keep.c_str());
}

// A match without a file is unusable and gives nothing; a missing index leaves 0 and a missing
// family leaves it empty. The strings are copied out because they belong to the pattern the caller
// destroys next.
std::optional<FontLocation> LocationOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
  FontLocation loc;
  loc.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) loc.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    loc.family = reinterpret_cast<const char*>(family);
  return loc;
}

}  // namespace

// A null config_ (loading failed) makes every query below answer nothing, an empty list or false.
FontCatalog::FontCatalog() : config_(FcInitLoadConfigAndFonts()) {}

FontCatalog::~FontCatalog() {
  if (config_) FcConfigDestroy(config_);
}

std::optional<FontLocation> FontCatalog::FindExact(std::string_view familyUtf8) {
  if (!config_ || familyUtf8.empty()) return std::nullopt;
  std::string keep;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, U8(familyUtf8, keep));
  // Substitution must come before FcFontMatch so the pattern carries the configured and default
  // properties the match compares against.
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return std::nullopt;
  // fontconfig always answers with something; only a font that really is
  // of this family counts.
  std::string wanted = FoldFamilyName(familyUtf8);
  bool same = false;
  FcChar8* family = nullptr;
  // Every family name the font lists is checked, since one font may carry several; folding makes
  // "IPA Gothic" requested match "IPAGothic" listed, both being "ipagothic".
  for (int i = 0; !same && FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    same = family && FoldFamilyName(reinterpret_cast<const char*>(family)) == wanted;
  std::optional<FontLocation> loc;
  if (same) loc = LocationOf(font);
  FcPatternDestroy(font);
  return loc;
}

// Each preferred family is tried in order through FindExact, so a stricter family match wins
// before the generic queries below.
std::optional<FontLocation> FontCatalog::Fallback() {
  for (auto family : FallbackFamilies())
    if (auto loc = FindExact(family)) return loc;
  if (!config_) return std::nullopt;
  // Any font that covers Japanese, else any font at all.
  for (const char* query : {":lang=ja", ""}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) continue;
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) continue;
    std::optional<FontLocation> loc;
    FcLangSet* langs = nullptr;
    bool japanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    // For the Japanese query a match counts only if its language set really includes ja; the empty
    // query takes whatever fontconfig returns.
    if (japanese || query[0] == '\0') loc = LocationOf(font);
    FcPatternDestroy(font);
    if (loc) return loc;
  }
  return std::nullopt;
}

// Collects every family name of every font; a family appears once per style file, so the list is
// sorted and duplicates removed.
std::vector<std::string> FontCatalog::Families() {
  std::vector<std::string> names;
  if (!config_) return names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config_, pattern, objects);
  if (set) {
    for (int f = 0; f < set->nfont; ++f) {
      FcChar8* family = nullptr;
      for (int i = 0; FcPatternGetString(set->fonts[f], FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (family) names.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool FontCatalog::AddFile(const std::filesystem::path& path) {
  if (!config_) return false;
  // Adds the file to the application fonts of this configuration; false when there is no
  // configuration or fontconfig refuses it.
  return FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

void FontCatalog::ClearFiles() {
  // Removes every application font added through AddFile; the system fonts stay.
  if (config_) FcConfigAppFontClear(config_);
}

}  // namespace lantern::font_detail
