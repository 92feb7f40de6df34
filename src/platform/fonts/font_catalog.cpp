#include "platform/fonts/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace lantern::font_detail {
namespace {

// Stand-ins for the Windows fonts games name most, tried when the named
// font itself is not installed. Keys are folded names.
struct Alias {
  std::string_view folded;
  std::string_view family;
};
constexpr Alias kAliases[] = {
    {"msゴシック", "IPAGothic"},    {"msgothic", "IPAGothic"},
    {"mspゴシック", "IPAPGothic"},  {"mspgothic", "IPAPGothic"},
    {"msuigothic", "IPAPGothic"},   {"メイリオ", "IPAPGothic"},
    {"meiryo", "IPAPGothic"},       {"ms明朝", "IPAMincho"},
    {"msmincho", "IPAMincho"},      {"msp明朝", "IPAPMincho"},
    {"mspmincho", "IPAPMincho"},
};

// The fallback, in order of preference: monospaced gothic fonts first, as
// the usual game font is.
constexpr std::string_view kFallbackFamilies[] = {
    "IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic",
};

const FcChar8* U8(std::string_view s, std::string& keep) {
  keep.assign(s);
  return reinterpret_cast<const FcChar8*>(keep.c_str());
}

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

// Appends the UTF-8 bytes of code point `cp`.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string FoldFamilyName(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) {
      cp = c & 0x07, n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F, n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F, n = 2;
    }
    if (i + n > utf8.size()) break;  // a cut-off sequence ends the name
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;  // full-width ASCII
    if (cp == ' ' || cp == 0x3000) continue;
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    AppendUtf8(out, cp);
  }
  return out;
}

FontCatalog::FontCatalog() : config_(FcInitLoadConfigAndFonts()) {}

FontCatalog::~FontCatalog() {
  if (config_) FcConfigDestroy(config_);
}

std::optional<FontLocation> FontCatalog::FindExact(std::string_view familyUtf8) {
  if (!config_ || familyUtf8.empty()) return std::nullopt;
  std::string keep;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, U8(familyUtf8, keep));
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
  for (int i = 0; !same && FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    same = family && FoldFamilyName(reinterpret_cast<const char*>(family)) == wanted;
  std::optional<FontLocation> loc;
  if (same) loc = LocationOf(font);
  FcPatternDestroy(font);
  return loc;
}

std::optional<FontLocation> FontCatalog::Find(std::string_view familyUtf8) {
  if (auto loc = FindExact(familyUtf8)) return loc;
  std::string folded = FoldFamilyName(familyUtf8);
  for (const auto& a : kAliases)
    if (a.folded == folded) return FindExact(a.family);
  return std::nullopt;
}

std::optional<FontLocation> FontCatalog::Fallback() {
  for (auto family : kFallbackFamilies)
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
    if (japanese || query[0] == '\0') loc = LocationOf(font);
    FcPatternDestroy(font);
    if (loc) return loc;
  }
  return std::nullopt;
}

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
  return FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

void FontCatalog::ClearFiles() {
  if (config_) FcConfigAppFontClear(config_);
}

}  // namespace lantern::font_detail
