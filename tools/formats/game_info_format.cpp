// Game.dat ⇄ Game.dat.json.
#include "data/game_info_io.h"
#include "formats/format_registry.h"
#include "platform/text.h"

namespace lantern::tool {

namespace {

using json = Json;

// Compares the whole path, so only a Game.dat at the game root matches, in any ASCII case.
bool Matches(std::string_view path) { return EqualsIgnoringAsciiCase(path, "Game.dat"); }

// A missing key leaves out empty and succeeds, and an exactSize of 0 allows any length. Every
// element must be an integer from min to max.
bool ReadByteArray(const json& source, const char* key, size_t exactSize, int64_t min, int64_t max,
                   std::vector<int64_t>& out, std::string& error) {
  out.clear();
  auto it = source.find(key);
  if (it == source.end()) return true;
  if (!it->is_array() || (exactSize && it->size() != exactSize)) {
    error = std::string(key) + ": expected an array" + (exactSize ? " of " + std::to_string(exactSize) + " numbers" : "");
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const json& v = (*it)[i];
    if (!v.is_number_integer() || v.get<int64_t>() < min || v.get<int64_t>() > max) {
      error = std::string(key) + "[" + std::to_string(i) + "]: expected a whole number from " + std::to_string(min) +
              " to " + std::to_string(max);
      return false;
    }
    out.push_back(v.get<int64_t>());
  }
  return true;
}

bool Build(const json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  GameInfoFile file;
  std::vector<int64_t> values;
  // The header needs exactly 10 values when present; when it is absent, the file keeps its default
  // header.
  if (!ReadByteArray(source, "header", 10, 0, 255, values, error)) return false;
  for (size_t i = 0; i < values.size(); ++i) file.header[i] = static_cast<uint8_t>(values[i]);
  // These ranges let both signed and unsigned readings through before the cast wraps them: a
  // setting of 200 is stored as int8_t -56, and a number of 65535 as int16_t -1.
  if (!ReadByteArray(source, "settings", 0, -128, 255, values, error)) return false;
  for (int64_t v : values) file.settingBytes.push_back(static_cast<int8_t>(v));
  if (!ReadByteArray(source, "numbers", 0, -32768, 65535, values, error)) return false;
  for (int64_t v : values) file.numbers.push_back(static_cast<int16_t>(v));
  if (auto it = source.find("strings"); it != source.end()) {
    if (!it->is_array()) {
      error = "strings: expected an array of texts";
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      std::string text;
      if (!TextFromJson((*it)[i], "strings[" + std::to_string(i) + "]", text, error)) return false;
      file.strings.push_back(std::move(text));
    }
  }
  if (auto it = source.find("archiveKey"); it != source.end()) {
    if (!TextFromJson(*it, "archiveKey", file.archiveKey, error)) return false;
  }
  int64_t marker = 0;
  // An absent marker takes kGameInfoMarker.
  if (!IntFromJson(source, "marker", 0, 255, kGameInfoMarker, "marker", marker, error)) return false;
  file.marker = static_cast<uint8_t>(marker);
  std::vector<uint8_t> bytes = WriteGameInfoFile(file, &error);
  // An empty result means the writer failed and has already put its reason in error.
  if (bytes.empty()) return false;
  out[std::string(mainPath)] = std::move(bytes);
  return true;
}

bool Dump(const FileBytes& files, std::string_view mainPath, json& out, std::string& error) {
  // at throws when mainPath is not a key of files, so the caller must supply the main file's
  // bytes.
  std::vector<uint8_t> bytes = files.at(std::string(mainPath));
  GameInfoFile file;
  if (!ReadGameInfoFile(bytes, file)) {
    error = "the file is damaged (a count, length or offset lies outside it)";
    return false;
  }
  // Writes the same member names that Build reads, so the result can be built again.
  out = json::object();
  out["format"] = "game-info";
  out["header"] = file.header;
  out["settings"] = file.settingBytes;
  json strings = json::array();
  for (const auto& s : file.strings) strings.push_back(TextToJson(s));
  out["strings"] = std::move(strings);
  out["numbers"] = file.numbers;
  out["archiveKey"] = TextToJson(file.archiveKey);
  out["marker"] = file.marker;
  return true;
}

}  // namespace

const FileFormat& GameInfoFormat() {
  static const FileFormat kFormat{"game-info", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
