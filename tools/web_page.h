// The page `lantern-tool web` writes as index.html: a loading bar while the
// runtime and the game arrive, the canvas scaled by whole pixels, saves kept
// in the browser's IndexedDB.
#pragma once

#include <string>

namespace lantern::tool {

// The page for a game of this title (UTF-8; escaped here).
std::string WebPage(const std::string& titleUtf8);

}  // namespace lantern::tool
