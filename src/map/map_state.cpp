#include "map/map_state.h"

#include <algorithm>

#include "data/database.h"
#include "map/characters.h"
#include "map/map_hooks.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "input/input_state.h"

namespace lantern {

void UpdateMapEffects(Runtime& rt);  // camera.cpp

namespace {

std::string Format(const char* utf8Template, std::initializer_list<int32_t> values) {
  std::string out = SystemText(utf8Template);
  for (int32_t v : values) {
    size_t at = out.find("%d");
    if (at == std::string::npos) break;
    out.replace(at, 2, std::to_string(v));
  }
  return out;
}

int32_t MapSetting(Runtime& rt, int32_t map, int32_t field) {
  return GetNumber(rt.databases.system, 0, map, field, rt.databases.errors);
}

}  // namespace

void BuildMapCharacters(Runtime& rt) {
  MapState& map = rt.map;
  map.characters.clear();
  map.characters.reserve(map.data.events.size());
  map.pageScripts.clear();
  for (const MapEvent& e : map.data.events) {
    auto& scripts = map.pageScripts.emplace_back();
    for (const EventPage& page : e.pages) scripts.emplace_back(page.commands);
  }
  for (size_t i = 0; i < map.data.events.size(); ++i) {
    map.characters.push_back(CreateEventCharacter(rt, map.data.events[i], static_cast<int32_t>(i)));
  }
  RebuildOccupancy(map.occupancy, map.characters, 2 * std::max(map.data.width, 1), 2 * std::max(map.data.height, 1));
}

void LoadMap(Runtime& rt, int32_t m) {
  MapState& map = rt.map;
  map.mapNumber = m;
  std::string file = GetText(rt.databases.system, 0, m, 0, rt.databases.errors);
  bool fatal = false;
  LoadMapFile(rt.files, *rt.reporter, map.data, file, fatal);
  // A map without a side has no cells: treated as a map that failed to load.
  if (map.data.width < 1 || map.data.height < 1) map.data = MapData{};
  TilesetFile tilesets;
  LoadTilesets(rt.files, *rt.reporter, tilesets, fatal);
  if (fatal) {
    rt.frame.runState = -1;
    rt.fatalExitStatus = 1;
    return;
  }
  const int32_t ts = map.data.tileset;
  // A tileset number past the list leaves the map with an empty tileset
  // (every index reads attribute 0), never with the previous map's.
  if (ts >= 0 && static_cast<size_t>(ts) < tilesets.tilesets.size()) {
    map.tileset = std::move(tilesets.tilesets[static_cast<size_t>(ts)]);
  } else {
    map.tileset = Tileset{};
  }
  map.attributes = map.tileset.attributes;
  map.baseImage = map.tileset.baseImage;
  map.autotileImages = map.tileset.autotiles;
  map.scroll = MapScroll{};
  map.shakeX = ShakeAxis{};
  map.shakeY = ShakeAxis{};
  map.frameCounter = 0;
  map.refreshPages = false;
  map.loopX = map.loopY = false;  // the characters are placed on the map as it stands unlooped
  BuildMapCharacters(rt);
  rt.mapHooks->SetUpParallelCommonEvents(rt);
  if (FieldCount(rt.databases.system, 0) > 4) {
    const int32_t panorama = MapSetting(rt, m, 4);
    if (panorama >= -1) rt.engine.panoramaImage = panorama;
  }
  const int32_t loop = MapSetting(rt, m, 3);
  map.loopX = loop == 1 || loop == 3;
  map.loopY = loop == 2 || loop == 3;
}

void PlaceCharacter(Runtime& rt, Character& c, int32_t x, int32_t y) {
  const int32_t w = std::max(rt.map.data.width, 1), h = std::max(rt.map.data.height, 1);
  if (x >= w || y >= h || x < 0 || y < 0) {
    rt.reporter->ErrorNotice(
        Format("エラー：キャラクターをマップ外[X%d Y%d](Map%d)に場所移動させようとしました", {x, y, rt.map.mapNumber}),
        Format("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です", {w - 1, h - 1}));
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
  }
  SetCharacterCell(rt, c, 2 * x, 2 * y);
  c.animationPhase = 0;
}

void ChangeMap(Runtime& rt) {
  MapState& map = rt.map;
  if (map.mapNumber == -1 && !map.transfer.requested) {
    // A start map below 0 would stay "no map" and transfer again every frame.
    map.transfer = {true, std::max(rt.startPosition[0], 0), rt.startPosition[1], rt.startPosition[2]};
  }
  if (!map.transfer.requested) return;
  const TransferRequest to = map.transfer;
  map.transfer.requested = false;
  const bool changed = to.map != map.mapNumber;
  if (changed) {
    LoadMap(rt, to.map);
    if (rt.frame.runState != 1) return;
    rt.mapHooks->EnteringMap(rt, to.map);
  }
  PlaceCharacter(rt, rt.player, to.x, to.y);
  // Centred where the player stands: the requested tile may lie outside the map.
  CenterCamera(rt, rt.player.cellX / 2, rt.player.cellY / 2);
  map.refreshPages = true;
  UpdateMap(rt);
  if (changed) rt.mapHooks->MapChanged(rt);
  GatherParty(rt);
  ResetInput(rt.input);
}

void RefreshPages(Runtime& rt) {
  MapState& map = rt.map;
  for (size_t i = 0; i < map.characters.size(); ++i) SelectPage(rt, map.characters[i]);
  rt.mapHooks->RefreshParallelCommonEvents(rt);
}

void UpdateMap(Runtime& rt) {
  MapState& map = rt.map;
  if (map.refreshPages) {
    RefreshPages(rt);
    map.refreshPages = false;
  }
  UpdateMapEffects(rt);
  // By index: a load inside a turn replaces the list (and aborts the frame).
  for (size_t i = 0; i < map.characters.size(); ++i) {
    UpdateEventCharacter(rt, static_cast<int>(i));
    if (rt.frame.frameAbort) return;
  }
  rt.mapHooks->RunParallelCommonEvents(rt);
  map.frameCounter = (map.frameCounter + 1) % 240;
}

Character* FindEventCharacter(MapState& map, int32_t eventNumber) {
  const int place = FindEventPlace(map, eventNumber);
  return place < 0 ? nullptr : &map.characters[static_cast<size_t>(place)];
}

int FindEventPlace(const MapState& map, int32_t eventNumber) {
  // Characters follow the event list, which is sorted by number.
  const auto& cs = map.characters;
  auto it = std::lower_bound(cs.begin(), cs.end(), eventNumber,
                             [](const Character& c, int32_t n) { return c.eventNumber < n; });
  return it != cs.end() && it->eventNumber == eventNumber ? static_cast<int>(it - cs.begin()) : -1;
}

}  // namespace lantern
