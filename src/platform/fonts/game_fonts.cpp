/*
 * Registers the font files a game ships with a FontSystem. RegisterGameFonts scans the game
 * folder, then its Data folder (found without regard to case), taking .ttf files and then .ttc
 * files in each. Every file found is recorded with the name the game would list and whether
 * FontSystem accepted it. FilesWith keeps only regular files that are not links, stops at
 * kMaxFontsPerFolder, and sorts what it kept so the order does not depend on directory iteration.
 */
#include "platform/fonts/game_fonts.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/fonts/font_system.h"

namespace lantern {
namespace {

// A game ships a handful of fonts; a folder with more is not a font folder.
constexpr size_t kMaxFontsPerFolder = 64;

// Only the file's extension is lowered, so `ext` must be given in lower case: "FONT.TTF" matches
// ".ttf", but ".TTF" as `ext` would match nothing.
bool HasExtension(const std::filesystem::path& p, std::string_view ext) {
  std::string e = p.extension().string();
  if (e.size() != ext.size()) return false;
  for (size_t i = 0; i < e.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return false;
  return true;
}

// Regular files (not links) directly in `folder` with the extension.
std::vector<std::filesystem::path> FilesWith(const std::filesystem::path& folder, std::string_view ext) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // The error_code form never throws: an unreadable folder gives an empty list, and a failed
  // increment ends the loop.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // is_symlink is tested first because is_regular_file follows links; a failed status check
    // skips only that entry.
    if (it->is_symlink(ec2) || !it->is_regular_file(ec2)) continue;
    if (HasExtension(it->path(), ext)) found.push_back(it->path());
    // The cap is checked before sorting, so in a folder with more than 64 matches the files kept
    // are the first met in directory order.
    if (found.size() >= kMaxFontsPerFolder) break;
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The Data folder, matched without regard to case.
std::filesystem::path DataFolder(const std::filesystem::path& gameFolder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(gameFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::error_code ec2;
    // The first matching entry wins; on a case-sensitive file system with both "Data" and "data",
    // that is whichever the iterator reaches first.
    if (name == "data" && !it->is_symlink(ec2) && it->is_directory(ec2)) return it->path();
  }
  // An empty path tells `add` in RegisterGameFonts that there is no Data folder.
  return {};
}

}  // namespace

std::vector<GameFontFile> RegisterGameFonts(FontSystem& fonts, const std::filesystem::path& gameFolder) {
  std::vector<GameFontFile> out;
  auto add = [&](const std::filesystem::path& folder, const std::string& prefix) {
    if (folder.empty()) return;
    for (std::string_view ext : {".ttf", ".ttc"})
      for (const auto& file : FilesWith(folder, ext)) {
        GameFontFile f;
        // The backslash prefix gives the Windows-style listed name, e.g. "Data\font.ttf".
        f.listedName = prefix + file.filename().string();
        f.path = file;
        // A file that fails to register is still listed, with registered false.
        f.registered = fonts.RegisterFontFile(file);
        out.push_back(std::move(f));
      }
  };
  add(gameFolder, "");
  add(DataFolder(gameFolder), "Data\\");
  return out;
}

}  // namespace lantern
