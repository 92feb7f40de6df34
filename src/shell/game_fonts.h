// The font files a game ships (*.ttf, *.ttc in its folder and in Data) are
// made available for the run and removed at exit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lantern {

class FontSystem;

// Registers the game's font files; returns their names as the game folder
// sees them (bare for the folder, "Data\" + name for Data), in the order
// found: *.ttf before *.ttc, the game folder before Data.
std::vector<std::string> RegisterGameFonts(FontSystem& fonts, const std::filesystem::path& gameFolder);

}  // namespace lantern
