// The game the save-load fuzz target loads its saves into, and whose play
// makes that target's seed saves: map events that walk a route, at random
// and towards the player, one that shows a tile, a character sheet and a
// picture image, and an auto-start common event that loads save 1 once.
// Header-only like game_folder.h.
#pragma once

#include <string>
#include <vector>

#include "map/move_route.h"
#include "platform/render/png_writer.h"
#include "support/game_folder.h"
#include "support/script_fixture.h"

namespace lantern::testing {

inline constexpr const char* kSaveLoadSheet = "CharaChip\\walker.png";  // 3 × 4 cells of 32 × 32
inline constexpr const char* kSaveLoadPicture = "Picture\\card.png";    // 4 × 2 cells of 8 × 8

inline MapEvent SaveLoadEvent(int32_t number, int32_t x, int32_t y, int16_t moveType, std::vector<MoveStep> steps = {}) {
  EventPage page;
  page.graphic = kSaveLoadSheet;
  page.route.moveType = static_cast<uint8_t>(moveType);
  page.route.moveSpeed = 4;
  page.route.animationSpeed = 2;
  page.route.routeFlags = kRouteRepeat;
  page.route.steps = std::move(steps);
  MapEvent e;
  e.number = number;
  e.x = x;
  e.y = y;
  e.pages = {page};
  return e;
}

inline GameSpec SaveLoadGameSpec() {
  MapData map;
  map.width = 20;
  map.height = 15;
  const size_t cells = static_cast<size_t>(map.width * map.height);
  map.layers[0].assign(cells, 0);
  map.layers[1].assign(cells, 100000);
  map.layers[2].assign(cells, 100000);
  // Steps: down, right, a jump, a wait, half opacity, faster, up, left, turn.
  const std::vector<MoveStep> route = {{0, {}, {}},     {2, {}, {}},   {21, {1, 1}, {}}, {47, {3}, {}},
                                       {45, {128}, {}}, {29, {5}, {}}, {3, {}, {}},      {1, {}, {}},
                                       {22, {}, {}}};
  MapEvent tile = SaveLoadEvent(3, 9, 4, kMoveNone);
  tile.pages[0].tile = 3;
  tile.pages[0].graphic.clear();
  map.events = {SaveLoadEvent(1, 3, 3, kMoveRoute, route), SaveLoadEvent(2, 12, 8, kMoveRandom), tile,
                SaveLoadEvent(4, 16, 12, kMoveApproach)};
  GameSpec spec;
  spec.start = {1, 6, 6};
  spec.maps = {{1, map}};
  CommonEvent load;
  load.trigger = Trigger(1, 2);  // auto-start while V0 == 0
  load.conditionVariable = V(0);
  load.commands = Script(CommandList{Let(V(0), 1), Cmd(220, {1, 1}), EventCommand{}});
  spec.commonEvents = {load};
  return spec;
}

inline void WriteSaveLoadGame(const TempGame& game) {
  WriteGame(game, SaveLoadGameSpec());
  auto image = [&](std::string path, int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.At(x, y) = PackRgb(x * 255 / w, y * 255 / h, 128);
    game.Write("Data\\" + path, EncodePng(s, false));
  };
  image(kSaveLoadSheet, 96, 128);
  image(kSaveLoadPicture, 32, 16);
}

}  // namespace lantern::testing
