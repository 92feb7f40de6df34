#include "platform/fonts/font_catalog.h"

namespace lantern::font_detail {
namespace {

// Stand-ins for the Windows fonts games name most, tried when the named
// font itself is not installed. Keys are folded names.
constexpr FontAlias kAliases[] = {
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

std::span<const FontAlias> FontAliases() { return kAliases; }

std::span<const std::string_view> FallbackFamilies() { return kFallbackFamilies; }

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

// Both catalogs (fontconfig's and the browser build's) look names up alike.
std::optional<FontLocation> FontCatalog::Find(std::string_view familyUtf8) {
  if (auto loc = FindExact(familyUtf8)) return loc;
  const std::string folded = FoldFamilyName(familyUtf8);
  for (const auto& a : FontAliases())
    if (a.folded == folded) return FindExact(a.family);
  return std::nullopt;
}

}  // namespace lantern::font_detail
