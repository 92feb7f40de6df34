// Map files (*.mps under Data) ⇄ <name>.mps.json: the header, the three
// layers as arrays of rows (layers[l][y][x]) and the events with their pages.
#include <algorithm>

#include "formats/command_json.h"
#include "formats/format_registry.h"
#include "map/map_data.h"
#include "platform/text.h"

namespace lantern::tool {
namespace {

// Needs the .mps ending and a leading "Data/", both in any ASCII case: "data/Map01.mps" matches
// and "Map01.mps" does not.
bool Matches(std::string_view path) {
  return EndsWithIgnoringCase(path, ".mps") && path.size() > 5 && EqualsIgnoringAsciiCase(path.substr(0, 5), "Data/");
}

// ---- dump -------------------------------------------------------------------

Json PageToJson(const EventPage& p) {
  Json j = Json::object();
  j["tile"] = p.tile;
  j["graphic"] = TextToJson(p.graphic);
  j["direction"] = p.direction;
  j["pattern"] = p.pattern;
  j["opacity"] = p.opacity;
  j["blend"] = p.blend;
  j["trigger"] = p.trigger;
  Json conditions = Json::array();
  // Each condition becomes an [op, left, right] triple, the shape that PageFromJson checks.
  for (const PageCondition& c : p.conditions) conditions.push_back({c.op, c.left, c.right});
  j["conditions"] = std::move(conditions);
  j["route"] = RouteToJson(p.route);
  j["commands"] = CommandListToJson(p.commands);
  j["trailer"] = p.trailer;
  return j;
}

Json EventToJson(const MapEvent& e) {
  Json j = Json::object();
  j["number"] = e.number;
  j["name"] = TextToJson(e.name);
  j["x"] = e.x;
  j["y"] = e.y;
  // reserved and extra are written only when non-zero or non-empty. EventFromJson reads a missing
  // reserved as 0 and leaves a missing extra as in a fresh MapEvent.
  if (e.reserved) j["reserved"] = e.reserved;
  if (!e.extra.empty()) j["extra"] = e.extra;
  Json pages = Json::array();
  for (const EventPage& p : e.pages) pages.push_back(PageToJson(p));
  j["pages"] = std::move(pages);
  return j;
}

bool Dump(const FileBytes& files, std::string_view mainPath, Json& out, std::string& error) {
  std::vector<uint8_t> bytes = files.at(std::string(mainPath));
  MapData m;
  // Any result other than Ok ends the dump with the message for that case.
  switch (ParseMapFile(bytes, mainPath, m, nullptr)) {
    case MapParse::Ok: break;
    case MapParse::BadMark: error = "the format mark is not 0x65"; return false;
    case MapParse::Damaged: error = "the file is damaged (it ends early or a count does not fit)"; return false;
    case MapParse::Tampered: error = "the checksum does not match the content"; return false;
  }
  out = Json::object();
  out["format"] = "map";
  out["head"] = m.head;
  if (m.reserved) out["reserved"] = m.reserved;
  out["header"] = TextToJson(m.header);
  out["tileset"] = m.tileset;
  out["width"] = m.width;
  out["height"] = m.height;
  Json layers = Json::array();
  for (const auto& layer : m.layers) {
    Json rows = Json::array();
    // Layers are stored column by column, with cell (x, y) at x * height + y, and this loop turns
    // them into rows for the JSON. With height 2, cell x = 2, y = 1 is index 5.
    for (int32_t y = 0; y < m.height; ++y) {
      std::vector<int32_t> row(static_cast<size_t>(m.width));
      for (int32_t x = 0; x < m.width; ++x) row[static_cast<size_t>(x)] = layer[static_cast<size_t>(x) * m.height + y];
      rows.push_back(std::move(row));
    }
    layers.push_back(std::move(rows));
  }
  out["layers"] = std::move(layers);
  Json events = Json::array();
  // In file order, so that building gives the same bytes; reading sorts by number.
  std::vector<const MapEvent*> order;
  for (const MapEvent& e : m.events) order.push_back(&e);
  // Sorts only the pointers and leaves m.events in the order the parser gave it.
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->fileIndex < b->fileIndex; });
  for (const MapEvent* e : order) events.push_back(EventToJson(*e));
  out["events"] = std::move(events);
  return true;
}

// ---- build ------------------------------------------------------------------

bool PageFromJson(const Json& j, const std::string& where, EventPage& p, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  // A missing tile reads as -1. The five byte fields below instead default to the value already in
  // p, so an absent key keeps the page's default.
  if (!IntMember(j, "tile", kI32Min, kI32Max, -1, where, v, error)) return false;
  p.tile = static_cast<int32_t>(v);
  if (auto g = j.find("graphic"); g != j.end() && !TextFromJson(*g, where + ".graphic", p.graphic, error)) return false;
  // The limit applies to the Shift-JIS bytes after conversion, not to the UTF-8 length in the
  // JSON.
  if (p.graphic.size() > kMaxMapString - 1) return Fail(error, where + ".graphic", "at most 511 bytes");
  struct Byte {
    const char* key;
    uint8_t* target;
  } bytes[] = {{"direction", &p.direction}, {"pattern", &p.pattern}, {"opacity", &p.opacity},
               {"blend", &p.blend},         {"trigger", &p.trigger}};
  for (auto& b : bytes) {
    if (!IntMember(j, b.key, 0, 255, *b.target, where, v, error)) return false;
    *b.target = static_cast<uint8_t>(v);
  }
  // When present, exactly four conditions are required, each three integers whose first fits in a
  // byte. When absent, p.conditions keep their defaults.
  if (auto c = j.find("conditions"); c != j.end()) {
    if (!c->is_array() || c->size() != 4) return Fail(error, where + ".conditions", "expected 4 [op, left, right]");
    for (size_t i = 0; i < 4; ++i) {
      std::vector<int64_t> triple;
      const std::string at = where + ".conditions[" + std::to_string(i) + "]";
      if (!IntArray((*c)[i], kI32Min, kI32Max, at, triple, error)) return false;
      if (triple.size() != 3 || triple[0] < 0 || triple[0] > 255) return Fail(error, at, "expected [op 0-255, left, right]");
      p.conditions[i] = {static_cast<uint8_t>(triple[0]), static_cast<int32_t>(triple[1]), static_cast<int32_t>(triple[2])};
    }
  }
  if (auto r = j.find("route"); r != j.end() && !RouteFromJson(*r, where + ".route", p.route, error)) return false;
  if (auto c = j.find("commands"); c != j.end() && !CommandListFromJson(*c, where + ".commands", p.commands, error))
    return false;
  if (auto t = j.find("trailer"); t != j.end() && !IntArray(*t, 0, 255, where + ".trailer", p.trailer, error))
    return false;
  return true;
}

bool EventFromJson(const Json& j, const std::string& where, MapEvent& e, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  struct Int {
    const char* key;
    int32_t* target;
  } ints[] = {{"number", &e.number}, {"x", &e.x}, {"y", &e.y}, {"reserved", &e.reserved}};
  // All four integers default to 0 when absent.
  for (auto& i : ints) {
    if (!IntMember(j, i.key, kI32Min, kI32Max, 0, where, v, error)) return false;
    *i.target = static_cast<int32_t>(v);
  }
  if (auto n = j.find("name"); n != j.end() && !TextFromJson(*n, where + ".name", e.name, error)) return false;
  if (e.name.size() > kMaxMapString - 1) return Fail(error, where + ".name", "at most 511 bytes");
  if (auto x = j.find("extra"); x != j.end() && !IntArray(*x, 0, 255, where + ".extra", e.extra, error)) return false;
  auto pages = j.find("pages");
  // Unlike the other members, pages is required and may not be empty.
  if (pages == j.end() || !pages->is_array() || pages->empty())
    return Fail(error, where + ".pages", "expected an array of at least one page");
  e.pages.assign(pages->size(), EventPage{});
  for (size_t i = 0; i < pages->size(); ++i)
    if (!PageFromJson((*pages)[i], where + ".pages[" + std::to_string(i) + "]", e.pages[i], error)) return false;
  return true;
}

bool Build(const Json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  MapData m;
  int64_t v = 0;
  // head is optional; when given, it must match the size of m.head exactly.
  if (auto h = source.find("head"); h != source.end()) {
    std::vector<uint8_t> head;
    if (!IntArray(*h, 0, 255, "head", head, error)) return false;
    if (head.size() != m.head.size()) return Fail(error, "head", "expected 20 numbers");
    std::copy(head.begin(), head.end(), m.head.begin());
  }
  if (!IntFromJson(source, "reserved", kI32Min, kI32Max, 0, "reserved", v, error)) return false;
  m.reserved = static_cast<int32_t>(v);
  m.header.clear();
  if (auto h = source.find("header"); h != source.end() && !TextFromJson(*h, "header", m.header, error)) return false;
  if (!IntFromJson(source, "tileset", kI32Min, kI32Max, 0, "tileset", v, error)) return false;
  m.tileset = static_cast<int32_t>(v);
  // Absent sizes default to 20 by 15. Either may be 0, which gives no cells.
  if (!IntFromJson(source, "width", 0, kMaxMapSide, 20, "width", v, error)) return false;
  m.width = static_cast<int32_t>(v);
  if (!IntFromJson(source, "height", 0, kMaxMapSide, 15, "height", v, error)) return false;
  m.height = static_cast<int32_t>(v);
  const size_t cells = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
  auto layers = source.find("layers");
  // When present, layers must hold exactly three layers; when absent, every cell of all three
  // layers is filled with 100000.
  if (layers != source.end() && (!layers->is_array() || layers->size() != 3))
    return Fail(error, "layers", "expected 3 layers of rows");
  for (size_t l = 0; l < 3; ++l) {
    m.layers[l].assign(cells, 100000);
    if (layers == source.end()) continue;
    const Json& rows = (*layers)[l];
    const std::string at = "layers[" + std::to_string(l) + "]";
    // Each layer needs exactly height rows of width numbers, so changing width or height requires
    // reshaping every layer.
    if (!rows.is_array() || rows.size() != static_cast<size_t>(m.height))
      return Fail(error, at, "expected " + std::to_string(m.height) + " rows");
    for (int32_t y = 0; y < m.height; ++y) {
      std::vector<int32_t> row;
      const std::string rowAt = at + "[" + std::to_string(y) + "]";
      if (!IntArray(rows[static_cast<size_t>(y)], kI32Min, kI32Max, rowAt, row, error)) return false;
      if (row.size() != static_cast<size_t>(m.width))
        return Fail(error, rowAt, "expected " + std::to_string(m.width) + " tile numbers");
      // Writes back into the column-by-column order that Dump read from, undoing its transpose.
      for (int32_t x = 0; x < m.width; ++x)
        m.layers[l][static_cast<size_t>(x) * m.height + y] = row[static_cast<size_t>(x)];
    }
  }
  if (auto evs = source.find("events"); evs != source.end()) {
    if (!evs->is_array()) return Fail(error, "events", "expected an array of events");
    // Events keep their JSON array order, which Dump wrote in file order, so an unchanged dump
    // builds the same event sequence.
    m.events.assign(evs->size(), MapEvent{});
    for (size_t i = 0; i < evs->size(); ++i)
      if (!EventFromJson((*evs)[i], "events[" + std::to_string(i) + "]", m.events[i], error)) return false;
  }
  // Replaces any earlier entry for this path in out.
  out[std::string(mainPath)] = WriteMapFile(m);
  return true;
}

}  // namespace

const FileFormat& MapFormat() {
  static const FileFormat kFormat{"map", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
