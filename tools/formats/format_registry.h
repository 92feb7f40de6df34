// The file formats lantern-tool can build from JSON and dump back to JSON.
//
// A format owns one JSON source per game file: the source of game file
// `Data/BasicData/DataBase.dat` is `Data/BasicData/DataBase.dat.json`. Some
// formats span several game files (a database's `.dat` and `.project`): the
// first is the main file, the others its companions. To add a format, write
// one source file defining its FileFormat and add one line to the table in
// format_registry.cpp.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lantern::tool {

// JSON with members kept in the order they were written.
using Json = nlohmann::ordered_json;

// Game-relative path ('/' separators, as on disk) → file bytes.
using FileBytes = std::map<std::string, std::vector<uint8_t>>;

struct FileFormat {
  const char* name;  // also the "format" member of its JSON sources
  // True when `path` (game-relative, '/' separators) is a main file of this
  // format; compare names without regard to ASCII case.
  bool (*matches)(std::string_view path);
  // The companion files of a main file (none when null).
  std::vector<std::string> (*companions)(std::string_view mainPath);
  // JSON source → game files (main file and companions), into `out`.
  bool (*build)(const Json& source, std::string_view mainPath, FileBytes& out, std::string& error);
  // Game files → JSON source.
  bool (*dump)(const FileBytes& files, std::string_view mainPath, Json& out, std::string& error);
};

const FileFormat& GameInfoFormat();
const FileFormat& DatabaseFormat();
const FileFormat& CommonEventsFormat();
const FileFormat& MapFormat();
const FileFormat& TilesetFormat();
const FileFormat& SaveFormat();

std::span<const FileFormat* const> FileFormats();
// The format whose main file `path` is, or null.
const FileFormat* FormatForGameFile(std::string_view path);

// Builds one source: the format's files, or the verbatim copies kept in the
// source when the readable form could not reproduce the original.
bool BuildSource(const FileFormat& format, const Json& source, std::string_view mainPath, FileBytes& out,
                 std::string& error);
// Dumps one main file with its companions. When building the result again
// would not give the same bytes (a file in a layout our writers do not
// produce), the original bytes are kept in the JSON under "verbatim" and
// `note` says so.
bool DumpSource(const FileFormat& format, const FileBytes& files, std::string_view mainPath, Json& out,
                std::string& error, std::string& note);

// ---- helpers for format sources -------------------------------------------

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

// Game text (Shift-JIS) → JSON: a UTF-8 string when it converts both ways
// exactly, otherwise {"sjis": "<hex bytes>"}.
Json TextToJson(std::string_view sjis);
// JSON → game text. A UTF-8 string with a character that Shift-JIS cannot
// hold is an error naming `field`.
bool TextFromJson(const Json& value, std::string_view field, std::string& out, std::string& error);

std::string Base64Encode(std::span<const uint8_t> bytes);
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

// Reads an integer member (or `fallback` when absent) and checks its range;
// false with `error` naming `field` otherwise.
// JSON text for people: two-space indents, arrays of plain values on one line.
std::string PrettyJson(const Json& value);

bool IntFromJson(const Json& object, const char* key, int64_t min, int64_t max, int64_t fallback,
                 std::string_view field, int64_t& out, std::string& error);

}  // namespace lantern::tool
