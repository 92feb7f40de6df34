// A whole game folder made in code with our own writers: Game.dat, the three
// databases, common events, a tileset file and maps. Header-only, so only the
// test programs that use it need the libraries it calls.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/data_fixtures.h"
#include "data/game_info_io.h"
#include "interpreter/common_events.h"
#include "map/map_data.h"
#include "map/tileset.h"
#include "platform/text.h"

namespace lantern::testing {

struct GameSpec {
  std::string title = "Fixture";  // UTF-8
  int tileSize = 32;
  int fps = 60;
  std::array<int32_t, 3> start = {1, 5, 5};  // map, x, y
  std::map<int32_t, MapData> maps = {{1, MapData{}}};
  // Sound entries (file names below Data) of system database types 1 and 2,
  // and what every map plays (-1: nothing).
  std::vector<std::string> music, backgroundSounds;
  int32_t mapMusic = -1, mapBackgroundSound = -1;
  std::vector<CommonEvent> commonEvents;
  Database changeable = [] {
    Database db = EmptyDatabase();
    AddType(db, {{1000}}, {{5}});
    return db;
  }();
};

inline std::string MapFileName(int32_t number) { return "MapData\\Map" + std::to_string(number) + ".mps"; }

// Writes the game described by `spec` into `game`'s folder.
inline void WriteGame(const TempGame& game, const GameSpec& spec) {
  GameInfoFile info;
  info.settingBytes = {static_cast<int8_t>(spec.tileSize), 8, 8, 0, static_cast<int8_t>(spec.fps)};
  info.strings = {Utf8ToSjis(spec.title), "0000-0000", "", "", "", "", "", ""};
  game.Write("Game.dat", WriteGameInfoFile(info));

  Database system = EmptyDatabase();
  int32_t top = spec.maps.empty() ? 0 : spec.maps.rbegin()->first;
  std::vector<std::vector<Cell>> mapEntries;
  for (int32_t m = 0; m <= top; ++m)
    mapEntries.push_back({MapFileName(m), spec.mapMusic, spec.mapBackgroundSound, 0, -1});
  AddType(system, {{2000}, {1000}, {1001}, {1002}, {1003}}, mapEntries, "maps");
  for (const std::vector<std::string>* files : {&spec.music, &spec.backgroundSounds}) {
    std::vector<std::vector<Cell>> entries;
    for (const std::string& file : *files) entries.push_back({file});
    if (entries.empty()) entries.push_back({std::string()});
    AddType(system, {{2000}}, entries);
  }
  for (int t = 3; t < 7; ++t) AddType(system, {{2000}}, {{std::string()}});
  AddType(system, {{1000}}, {{spec.start[0]}, {spec.start[1]}, {spec.start[2]}}, "start");
  // Every game the editor makes has the later types too (shadows 9, panorama
  // and fog images 13), each with an empty entry 0.
  for (int t = 8; t < 14; ++t) AddType(system, {{2000}}, {{std::string()}});
  WriteDatabase(game, kSystemDatabaseStem, system);
  Database user = EmptyDatabase();
  AddType(user, {{1000}, {2000}}, {{1, std::string("a")}});
  WriteDatabase(game, kUserDatabaseStem, user);
  WriteDatabase(game, kChangeableDatabaseStem, spec.changeable);

  CommonEventList list;
  list.events = spec.commonEvents;
  for (size_t i = 0; i < list.events.size(); ++i) list.events[i].number = static_cast<int32_t>(i);
  game.Write("Data\\BasicData\\CommonEvent.dat", WriteCommonEvents(list));

  TilesetFile tilesets;
  tilesets.tilesets.resize(1);
  tilesets.tilesets[0].tags.assign(16, 0);
  tilesets.tilesets[0].attributes.assign(16, 0);
  game.Write("Data\\" + std::string(kTilesetFile), WriteTilesets(tilesets));
  for (const auto& [number, map] : spec.maps) game.Write("Data\\" + MapFileName(number), WriteMapFile(map));
}

}  // namespace lantern::testing
