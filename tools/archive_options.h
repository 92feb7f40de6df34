// Command-line handling shared by `lantern-tool pack` and `unpack`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/archive/archive_key.h"

namespace lantern::tool {

// The archive key named by `--key-from GAME.dat` or `--key STRING` (UTF-8 on
// the command line, Shift-JIS in the game). Nothing (with `error`) when the
// Game.dat cannot be read or the text has no Shift-JIS form.
std::optional<archive::Key> ArchiveKeyFromOption(const std::string& option, const std::string& value,
                                                 std::string* error);

// A command's own option: `argv[i]` is `arg`; it may consume values by
// advancing `i`. Returns 0 when handled, 2 for a bad value, -1 when unknown.
using ExtraOption = std::function<int(const std::string& arg, int& i)>;

// Parses `--help`, one of `--key`/`--key-from`, the command's own options
// and two positional arguments. Nothing to go on, or the exit status to end
// with (0 after --help).
std::optional<int> ParseArchiveArgs(const char* command, const char* usage, int argc, char** argv,
                                    std::optional<archive::Key>& key, std::vector<std::string>& positional,
                                    const ExtraOption& extra);

}  // namespace lantern::tool
