/*
 * Finds the *.ttf and *.ttc files in the game folder and its Data subfolder, and registers each
 * with the font system. It returns their names so the caller can keep the list.
 */
#include "shell/game_fonts.h"

#include <algorithm>
#include <system_error>

#include "platform/fonts/font_system.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {

// Uses the error_code overloads, so a missing or unreadable folder gives a shorter or empty list
// instead of throwing. The results are sorted by path, so the order does not depend on the
// directory.
std::vector<fs::path> FilesWithExtension(const fs::path& dir, std::string_view ext) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string e = it->path().extension().string();
    // Lowercased so that "FONT.TTF" matches ".ttf".
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    if (e == ext && it->is_regular_file(ec)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::string> RegisterGameFonts(FontSystem& fonts, const fs::path& gameFolder) {
  std::vector<std::string> added;
  struct Place {
    fs::path dir;
    std::string prefix;
  } places[] = {{gameFolder, ""}, {gameFolder / "Data", "Data\\"}};
  for (const Place& place : places) {
    for (std::string_view ext : {".ttf", ".ttc"}) {
      for (const fs::path& file : FilesWithExtension(place.dir, ext)) {
        // A file that cannot be registered is still listed, as it is removed at exit.
        fonts.RegisterFontFile(file);
        added.push_back(place.prefix + file.filename().string());
      }
    }
  }
  return added;
}

}  // namespace lantern
