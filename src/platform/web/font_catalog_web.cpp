// The browser build's font catalog: no fontconfig there, so the catalog is
// the font files in the page's font folder (packed with the game by
// `lantern-tool web`) and those a game registers, each face named by
// FreeType. Under node the system's font folders stand in for the page's.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/fonts/font_catalog.h"

namespace lantern::font_detail {
namespace {

// Where the page keeps its fonts, then where node runs find the system's.
constexpr const char* kFontFolders[] = {"/fonts", "/usr/share/fonts/opentype", "/usr/share/fonts/truetype"};

bool IsFontFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// Every face of the file with its family name; nothing when FreeType reads
// no font in it.
std::vector<FontLocation> Faces(const std::filesystem::path& path) {
  std::vector<FontLocation> faces;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return faces;
  for (FT_Long index = 0, count = 1; index < count; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0) break;
    count = face->num_faces;
    if (face->family_name) faces.push_back({path.string(), static_cast<int>(index), face->family_name});
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return faces;
}

void AddFolderFonts(FontCatalog& catalog) {
  for (const char* folder : kFontFolders) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsFontFile(it->path())) catalog.AddFile(it->path());
  }
}

}  // namespace

FontCatalog::FontCatalog() { AddFolderFonts(*this); }

FontCatalog::~FontCatalog() = default;

std::optional<FontLocation> FontCatalog::FindExact(std::string_view familyUtf8) {
  if (familyUtf8.empty()) return std::nullopt;
  const std::string wanted = FoldFamilyName(familyUtf8);
  for (const FontLocation& f : files_)
    if (FoldFamilyName(f.family) == wanted) return f;
  return std::nullopt;
}

std::optional<FontLocation> FontCatalog::Fallback() {
  for (auto family : FallbackFamilies())
    if (auto loc = FindExact(family)) return loc;
  if (!files_.empty()) return files_.front();
  return std::nullopt;
}

std::vector<std::string> FontCatalog::Families() {
  std::vector<std::string> names;
  for (const FontLocation& f : files_) names.push_back(f.family);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool FontCatalog::AddFile(const std::filesystem::path& path) {
  std::vector<FontLocation> faces = Faces(path);
  files_.insert(files_.end(), faces.begin(), faces.end());
  return !faces.empty();
}

// Registered files go; the folders' fonts stay, as fontconfig's system fonts do.
void FontCatalog::ClearFiles() {
  files_.clear();
  AddFolderFonts(*this);
}

}  // namespace lantern::font_detail
