// Data/BasicData/TileSetData.dat ⇄ TileSetData.dat.json: every tileset with
// its image names, tags and attribute words.
#include <algorithm>

#include "formats/command_json.h"
#include "formats/format_registry.h"
#include "map/tileset.h"
#include "platform/text.h"

namespace lantern::tool {
namespace {

// Only this exact path inside the game tree is matched, with ASCII letters compared in any case.
bool Matches(std::string_view path) { return EqualsIgnoringAsciiCase(path, "Data/BasicData/TileSetData.dat"); }

constexpr size_t kMaxName = 1023;  // bytes of text before the zero

bool Dump(const FileBytes& files, std::string_view mainPath, Json& out, std::string& error) {
  std::vector<uint8_t> bytes = files.at(std::string(mainPath));
  TilesetFile f;
  int badSeparators = 0;
  switch (ParseTilesets(bytes, f, badSeparators, nullptr)) {
    case TilesetParse::Ok: break;
    case TilesetParse::BadVersion: error = "the version marker is neither 0xCF nor 0xD0"; return false;
    case TilesetParse::BadEnd: error = "the end marker is not 0xCF"; return false;
    case TilesetParse::Damaged: error = "the file is damaged (it ends early or a count does not fit)"; return false;
    case TilesetParse::Tampered: error = "the checksum does not match the content"; return false;
  }
  out = Json::object();
  out["format"] = "tileset";
  out["head"] = f.head;
  // The attribute width follows the version marker, since a parse that succeeded leaves only 0xCF
  // (one byte per attribute) or 0xD0 (four). Build maps the width back to the marker.
  out["attributeBytes"] = f.version == 0xCF ? 1 : 4;
  Json list = Json::array();
  for (const Tileset& t : f.tilesets) {
    Json j = Json::object();
    j["name"] = TextToJson(t.name);
    j["baseImage"] = TextToJson(t.baseImage);
    Json autotiles = Json::array();
    for (const auto& a : t.autotiles) autotiles.push_back(TextToJson(a));
    j["autotiles"] = std::move(autotiles);
    // The value 0xFF is left out. Build uses 0xFF when the key is absent, so leaving it out
    // round-trips.
    if (t.separator != 0xFF) j["separator"] = t.separator;
    if (t.secondSeparator != 0xFF) j["secondSeparator"] = t.secondSeparator;
    j["tags"] = t.tags;
    j["attributes"] = t.attributes;
    list.push_back(std::move(j));
  }
  out["tilesets"] = std::move(list);
  return true;
}

// An absent key keeps the tileset's default name. A present one must convert and fit kMaxName
// bytes.
bool Name(const Json& j, const char* key, const std::string& where, std::string& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!TextFromJson(*it, where + "." + key, out, error)) return false;
  if (out.size() > kMaxName) return Fail(error, where + "." + key, "at most 1023 bytes");
  return true;
}

bool TilesetFromJson(const Json& j, const std::string& where, bool narrow, Tileset& t, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  if (!Name(j, "name", where, t.name, error) || !Name(j, "baseImage", where, t.baseImage, error)) return false;
  if (auto a = j.find("autotiles"); a != j.end()) {
    // The JSON must list exactly as many names as the tileset has autotile slots. An absent key
    // keeps the defaults.
    if (!a->is_array() || a->size() != t.autotiles.size()) return Fail(error, where + ".autotiles", "expected 7 names");
    for (size_t i = 0; i < t.autotiles.size(); ++i) {
      const std::string at = where + ".autotiles[" + std::to_string(i) + "]";
      if (!TextFromJson((*a)[i], at, t.autotiles[i], error)) return false;
      if (t.autotiles[i].size() > kMaxName) return Fail(error, at, "at most 1023 bytes");
    }
  }
  int64_t v = 0;
  if (!IntMember(j, "separator", 0, 255, 0xFF, where, v, error)) return false;
  t.separator = static_cast<uint8_t>(v);
  if (!IntMember(j, "secondSeparator", 0, 255, 0xFF, where, v, error)) return false;
  t.secondSeparator = static_cast<uint8_t>(v);
  if (auto tags = j.find("tags"); tags != j.end() && !IntArray(*tags, 0, 255, where + ".tags", t.tags, error))
    return false;
  if (auto a = j.find("attributes"); a != j.end() &&
                                     !IntArray(*a, 0, narrow ? 255 : int64_t{UINT32_MAX}, where + ".attributes",
                                               t.attributes, error))
    return false;
  return true;
}

bool Build(const Json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  TilesetFile f;
  if (auto h = source.find("head"); h != source.end()) {
    std::vector<uint8_t> head;
    if (!IntArray(*h, 0, 255, "head", head, error)) return false;
    // The head must list exactly as many numbers as the file's head holds, each in 0..255.
    if (head.size() != f.head.size()) return Fail(error, "head", "expected 10 numbers");
    std::copy(head.begin(), head.end(), f.head.begin());
  }
  int64_t width = 4;
  // The range 1..4 admits 2 and 3, so they are turned away separately. An absent key means 4,
  // which gives version 0xD0.
  if (!IntFromJson(source, "attributeBytes", 1, 4, 4, "attributeBytes", width, error)) return false;
  if (width != 1 && width != 4) return Fail(error, "attributeBytes", "expected 1 or 4");
  f.version = width == 1 ? 0xCF : 0xD0;
  if (auto list = source.find("tilesets"); list != source.end()) {
    if (!list->is_array()) return Fail(error, "tilesets", "expected an array of tilesets");
    // Each tileset starts from defaults, so members missing from its JSON object keep those
    // defaults. The first bad entry stops the build with a path like `tilesets[3].autotiles[2]`.
    f.tilesets.assign(list->size(), Tileset{});
    for (size_t i = 0; i < list->size(); ++i)
      if (!TilesetFromJson((*list)[i], "tilesets[" + std::to_string(i) + "]", width == 1, f.tilesets[i], error))
        return false;
  }
  out[std::string(mainPath)] = WriteTilesets(f);
  return true;
}

}  // namespace

const FileFormat& TilesetFormat() {
  static const FileFormat kFormat{"tileset", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
