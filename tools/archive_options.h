// Key options shared by `lantern-tool pack` and `unpack`.
#pragma once

#include <optional>
#include <string>

#include "data/archive/archive_key.h"

namespace lantern::tool {

// The archive key named by `--key-from GAME.dat` or `--key STRING` (UTF-8 on
// the command line, Shift-JIS in the game). Nothing (with `error`) when the
// Game.dat cannot be read or the text has no Shift-JIS form.
std::optional<archive::Key> ArchiveKeyFromOption(const std::string& option, const std::string& value,
                                                 std::string* error);

}  // namespace lantern::tool
