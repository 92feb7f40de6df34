// A game with small maps run headless: write the maps, start a game cycle,
// enter map 1 and run frames the way the scene loop does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/game_info.h"
#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "runtime/runtime.h"
#include "shell/game_session.h"
#include "support/game_folder.h"
#include "support/recording_reporter.h"
#include "variables/variable_access.h"

namespace lantern::testing {

inline MapData Blank(int32_t w, int32_t h) {
  MapData m;
  m.width = w;
  m.height = h;
  m.layers[0].assign(static_cast<size_t>(w * h), 0);
  m.layers[1].assign(static_cast<size_t>(w * h), 100000);
  m.layers[2].assign(static_cast<size_t>(w * h), 100000);
  return m;
}

inline EventPage Page(std::string graphic = "a.png", uint8_t trigger = 0, CommandList commands = {}) {
  EventPage p;
  p.graphic = std::move(graphic);
  p.trigger = trigger;
  p.route.moveSpeed = 4;
  p.route.animationSpeed = 2;
  p.commands = std::move(commands);
  return p;
}

inline MapEvent Event(int32_t number, int32_t x, int32_t y, std::vector<EventPage> pages = {Page()}) {
  MapEvent e;
  e.number = number;
  e.x = x;
  e.y = y;
  e.pages = std::move(pages);
  return e;
}

// Plain, so that a test can build several worlds; `World` is the fixture.
struct MapWorld {
  // Writes a game whose map 1 is `map`, starts a game cycle and enters the
  // map with the player on tile (px, py).
  void Enter(MapData map, int32_t px, int32_t py, std::map<int32_t, MapData> more = {}) {
    GameSpec spec;
    spec.start = {1, px, py};
    spec.fps = fps;
    spec.maps = {{1, std::move(map)}};
    spec.maps.insert(more.begin(), more.end());
    WriteGame(game, spec);
    rt.files = game.Files();
    rt.reporter = &reporter;
    rt.databases.errors.reporter = &reporter;
    ASSERT_FALSE(LoadGameInfo(rt.gameInfo, kGameInfoFile, rt.files, reporter).IsFatal());
    rt.frameDivider = rt.gameInfo.FrameDivider();
    ASSERT_FALSE(LoadGameData(rt));
    ASSERT_FALSE(BeginGameCycle(rt, true));
    for (auto [index, value] : settings) rt.gameInfo.settingBytes[static_cast<size_t>(index)] = value;
    ResetPlayerAndParty(rt);
    ChangeMap(rt);
  }
  // One frame of the scene loop's logic with a held direction and the
  // confirm button newly pressed or not.
  void Frame(int direction = 0, bool confirm = false) {
    rt.input = InputState{};
    rt.input.dir8 = direction;
    rt.input.dir4 = direction;
    rt.input.pressed[0] = confirm;
    if (rt.frame.pageRefreshRequested) {
      rt.map.refreshPages = true;
      rt.frame.pageRefreshRequested = false;
    }
    UpdateMap(rt);
    RunMainInterpreter(rt);
    UpdatePlayer(rt);
    if (rt.map.transfer.requested) ChangeMap(rt);
    UpdateMapCharactersAgain(rt);
  }
  void Frames(int n, int direction = 0) {
    for (int i = 0; i < n; ++i) Frame(direction);
  }
  Character& Ev(int32_t number) { return *FindEventCharacter(rt.map, number); }
  // Runs `commands` on the main interpreter as map event 1's page.
  void RunScript(CommandList commands) { Start(rt, rt.interpreter.main, Script(std::move(commands)), 1, -1); }
  int32_t Var(int32_t i) { return ReadInt(rt, 2000000 + i); }

  int fps = 60;
  std::vector<std::pair<int, int8_t>> settings;  // Game.dat setting bytes to change
  TempGame game;
  RecordingReporter reporter;
  Runtime rt;
};

struct World : ::testing::Test, MapWorld {};

}  // namespace lantern::testing
