#include "map/map_state.h"

#include <algorithm>
#include <cstdio>

#include "data/database.h"
#include "interpreter/interpreter.h"
#include "platform/text.h"
#include "presentation/sound/sound.h"
#include "runtime/runtime.h"

namespace lantern {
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

}  // namespace

void LoadMap(Runtime& rt, int32_t m) {
  MapState& map = rt.map;
  map.mapNumber = m;
  DbErrors& errors = rt.databases.errors;
  std::string file = GetText(rt.databases.system, 0, m, 0, errors);
  bool fatal = false;
  LoadMapFile(rt, map.data, file, fatal);
  TilesetFile tilesets;
  LoadTilesets(rt, tilesets, fatal);
  if (fatal) {
    rt.frame.runState = -1;
    rt.fatalExitStatus = 1;
    return;
  }
  const int32_t ts = map.data.tileset;
  // A tileset number past the list leaves the map without a tileset (every
  // tile then blocks), never with the previous map's.
  if (ts >= 0 && static_cast<size_t>(ts) < tilesets.tilesets.size()) {
    map.tileset = std::move(tilesets.tilesets[static_cast<size_t>(ts)]);
  } else {
    map.tileset = Tileset{};
  }
  map.attributes = map.tileset.attributes;
  map.frameCounter = 0;
  map.refreshPages = false;
  int32_t loop = GetNumber(rt.databases.system, 0, m, 3, errors);
  map.loopX = loop == 1 || loop == 3;
  map.loopY = loop == 2 || loop == 3;
  SetUpParallelCommonEvents(rt);
}

void PlaceCharacter(Runtime& rt, Character& c, int32_t x, int32_t y) {
  const int32_t w = std::max(rt.map.data.width, 1), h = std::max(rt.map.data.height, 1);
  if (x >= w || y >= h) {
    rt.reporter->ErrorNotice(
        Format("エラー：キャラクターをマップ外[X%d Y%d](Map%d)に場所移動させようとしました", {x, y, rt.map.mapNumber}),
        Format("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です", {w - 1, h - 1}));
    x = std::min(x, w - 1);
    y = std::min(y, h - 1);
  }
  auto mod = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
  c.cellX = 2 * mod(x, w);
  c.cellY = 2 * mod(y, h);
  c.fineX = 2 * rt.tileSize * c.cellX;
  c.fineY = 2 * rt.tileSize * c.cellY;
  c.animationPhase = 0;
}

void CenterCamera(Runtime& rt, int32_t x, int32_t y) {
  MapState& map = rt.map;
  const int32_t t = rt.tileSize;
  map.cameraX = 4 * t * x - 38 * t;
  map.cameraY = 4 * t * y - 28 * t;
  if (!map.loopX) map.cameraX = std::max(0, std::min(map.cameraX, 4 * t * (map.data.width - 20)));
  if (!map.loopY) map.cameraY = std::max(0, std::min(map.cameraY, 4 * t * (map.data.height - 15)));
}

void ChangeMap(Runtime& rt) {
  MapState& map = rt.map;
  if (map.mapNumber == -1 && !map.transfer.requested) {
    map.transfer = {true, rt.startPosition[0], rt.startPosition[1], rt.startPosition[2]};
  }
  if (!map.transfer.requested) return;
  TransferRequest to = map.transfer;
  map.transfer.requested = false;
  if (to.map != map.mapNumber) {
    LoadMap(rt, to.map);
    if (rt.frame.runState != 1) return;
    OnMapChange(rt, to.map);
  }
  PlaceCharacter(rt, rt.player, to.x, to.y);
  CenterCamera(rt, to.x, to.y);
  map.refreshPages = true;
  UpdateMap(rt);
}

void UpdateMap(Runtime& rt) {
  MapState& map = rt.map;
  if (map.refreshPages) {
    RefreshParallelCommonEvents(rt);
    map.refreshPages = false;
  }
  RunParallelCommonEvents(rt);
  map.frameCounter = (map.frameCounter + 1) % 240;
}

}  // namespace lantern
