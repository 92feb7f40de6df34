// The font files a game ships: every .ttf and .ttc in the game folder and in
// its Data folder is registered for the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lantern {

class FontSystem;

struct GameFontFile {
  std::string listedName;       // as the game lists it: "name.ttf" or "Data\name.ttf" (UTF-8)
  std::filesystem::path path;   // on disk
  bool registered = false;      // false when the file could not be read as a font
};

// Registers the game's font files in order: the game folder's *.ttf, then
// its *.ttc, then the same in Data (file names matched without regard to
// case, each group sorted by name). Files that are not fonts are listed but
// not registered. Symbolic links and anything but regular files are passed
// over. `FontSystem::UnregisterAll` removes them all at exit.
std::vector<GameFontFile> RegisterGameFonts(FontSystem& fonts, const std::filesystem::path& gameFolder);

}  // namespace lantern
