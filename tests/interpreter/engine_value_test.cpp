// Code 124 on a small map run headless: every source group with its items,
// the position flag, the operators, the narrow clamp and the indirect target.
#include <gtest/gtest.h>

#include <limits>

#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "runtime/runtime.h"
#include "support/map_world.h"
#include "support/script_fixture.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

using testing::Blank;
using testing::Cmd;
using testing::Event;
using testing::Page;
using testing::V;
using testing::World;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

int32_t Flags(int group, int op = 0, int query = 0, int32_t extra = 0) {
  return (group << 12) | (op << 8) | (query << 16) | extra;
}

struct EngineValues : World {
  // Map 1: 30×20 with a tag and a layered tile; event 4 at tile (3, 2),
  // event 2 at (6, 2) (tall), the player at (10, 8).
  void SetUp() override {
    MapData m = Blank(30, 20);
    m.layers[0][static_cast<size_t>(7 * 20 + 5)] = 3;       // tile (7, 5) on layer 0: index 11
    m.layers[1][static_cast<size_t>(7 * 20 + 5)] = 200000;  // layer 1: index 1
    m.layers[0][static_cast<size_t>(8 * 20 + 5)] = 1;       // tile (8, 5): index 9, all sides closed
    EventPage tall = Page("b.png");
    tall.route.optionBits = 0x20;
    m.events = {Event(4, 3, 2), Event(2, 6, 2, {tall})};
    Enter(m, 10, 8);
    rt.map.tileset.tags.resize(16);
    rt.map.tileset.tags[11] = 0x34;
    rt.map.attributes.resize(16);
    rt.map.attributes[9] = 0x0F;
  }
  // Runs one 124 on the main interpreter of map event 4 and returns the target.
  int32_t Get(int32_t flags, int32_t a, int32_t b, int32_t before = 0, int32_t target = V(1)) {
    WriteInt(rt, V(1), before);
    Start(rt, rt.interpreter.main, Script(CommandList{Cmd(124, {target, flags, a, b})}), 4, -1);
    Step(rt, rt.interpreter.main);
    return ReadInt(rt, V(1));
  }
};

TEST_F(EngineValues, CharacterItems) {
  Character& e = Ev(4);
  e.cellX = 5, e.fineX = 5 * 64;
  e.heightOffset = 7;
  e.direction = 4;
  e.shadow = 200;
  rt.map.cameraX = 64, rt.map.cameraY = 4;
  struct Case {
    int32_t who, item, expected;
  } cases[] = {
      {4, 0, 2}, {4, 1, 2}, {4, 2, 5}, {4, 3, 4}, {4, 4, 7}, {4, 5, 4},
      {4, 6, (5 * 64 - 64) / 4 + 16}, {4, 7, (4 * 64 - 4) / 4 + 32}, {4, 8, 200}, {4, 11, 0},
      {-1, 2, 5},             // the running event
      {-2, 2, 20}, {-2, 3, 16},  // the player
      {-3, 2, 20},            // the first party member stands on the player
      {-9, 2, 0}, {77, 2, 0},  // nobody: 0
  };
  for (const Case& c : cases) EXPECT_EQ(Get(Flags(1), c.who, c.item, 99), c.expected) << c.who << " " << c.item;
  e.cellX = -1, e.fineX = -64;
  EXPECT_EQ(Get(Flags(1), 4, 0), 0);  // map X rounds toward zero
}

TEST_F(EngineValues, MapPositionQueries) {
  struct Case {
    int query;
    bool precise;
    int32_t x, y, expected;
  } cases[] = {
      {0, false, 7, 5, 0x34}, {0, true, 14, 10, 0x34}, {0, false, 37, 25, 0x34},  // wraps
      {1, false, 3, 2, 4}, {1, true, 6, 4, 4}, {1, true, 7, 4, -1}, {1, false, 6, 2, 2}, {1, false, 0, 0, -1},
      {2, false, 8, 5, 1}, {2, false, 1, 1, 0}, {2, false, 40, 1, 1}, {2, false, V(7), 1, 1},
      {3, false, 3, 2, 1}, {3, false, 1, 1, 0}, {3, false, -1, 1, 1}, {3, true, kMin, 0, 1},
      {4, false, 7, 5, 1}, {4, false, 8, 5, 9}, {4, false, 0, 0, 8}, {4, false, V(7), V(7), 8},
      {5, false, 0, 0, 0},
  };
  WriteInt(rt, V(7), 1500000007);  // doubled it passes 32 bits; wrapped in 64 bits it is tile (7, 7)
  for (const Case& c : cases) {
    EXPECT_EQ(Get(Flags(2, 0, c.query, c.precise ? 0x20 : 0), c.x, c.y, 99), c.expected)
        << c.query << " " << c.x << "," << c.y;
  }
  // The player's passability ignores everything while the left button is held.
  rt.input.mouseHeld[0] = true;
  EXPECT_EQ(Get(Flags(2, 0, 3), 3, 2), 0);
  EXPECT_EQ(Get(Flags(2, 0, 3), 30, 2), 1);
}

TEST_F(EngineValues, EngineAndInputItems) {
  rt.input.mousePressed[0] = true, rt.input.mouseHeld[0] = true;
  rt.input.mouseHeld[1] = true;
  rt.input.wheel = -3, rt.input.mouseDx = 5, rt.input.mouseDy = -6;
  struct Case {
    int32_t item, expected;
  } cases[] = {{0, 1}, {1, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {7, 2}, {8, 1}, {9, 0},
               {10, -3}, {11, 5}, {12, -6}, {14, 4}, {15, 0}};
  for (const Case& c : cases) EXPECT_EQ(Get(Flags(3), c.item, 0, 99), c.expected) << c.item;
  rt.map.transfer.requested = true;
  rt.map.transfer.map = 7;
  EXPECT_EQ(Get(Flags(3), 0, 0), 7);
}

TEST_F(EngineValues, EventUnderTheMouse) {
  // Event 4 stands on tile (3, 2): pixels 96…127 across, 64…95 down; its
  // lower half is 80…95. Event 2 (tall) covers all of tile (6, 2).
  struct Case {
    int mx, my, expected;
  } cases[] = {{100, 85, 4}, {100, 70, -1}, {96, 85, -1}, {128, 85, -1}, {127, 95, 4},
               {200, 66, 2}, {0, 0, -1}};
  rt.map.cameraX = rt.map.cameraY = 0;
  for (const Case& c : cases) {
    rt.input.mouseX = c.mx, rt.input.mouseY = c.my;
    EXPECT_EQ(Get(Flags(3), 13, 0, 99), c.expected) << c.mx << "," << c.my;
  }
  // Both under the cursor: the smaller number.
  Ev(2).cellX = Ev(4).cellX, Ev(2).fineX = Ev(4).fineX;
  rt.input.mouseX = 100, rt.input.mouseY = 85;
  EXPECT_EQ(Get(Flags(3), 13, 0), 2);
}

TEST_F(EngineValues, PicturesAndOtherGroups) {
  EXPECT_EQ(Get(Flags(4), 5, 0, 99), -1);  // no picture 5
  EXPECT_EQ(Get(Flags(0), 0, 0, 99), 0);
  EXPECT_EQ(Get(Flags(0, 4), 0, 0, 99), 99);  // divides by 1
  EXPECT_EQ(Get(Flags(7), 0, 0, 99), 0);
}

TEST_F(EngineValues, OperatorsClampAndIndirectTarget) {
  struct Case {
    int op;
    int32_t before, expected;
  } cases[] = {  // V = -1 (no event on tile (0, 0))
      {0, 5, -1}, {1, 5, 4}, {2, 5, 6}, {3, 5, -5}, {4, kMin, 2000000000}, {5, kMin, 0},
      {6, 5, 5}, {7, 5, -1}, {8, 5, 1}, {9, 5, 5}, {15, 5, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(Flags(2, c.op, 1), 0, 0, c.before), c.expected) << c.op;
  rt.player.cellX = 4000000;
  EXPECT_EQ(Get(Flags(1, 0, 0, 0x1), -2, 2), 999999);
  // Indirect: V1 holds 5, so normal variable 5 is written.
  WriteInt(rt, V(5), 10);
  EXPECT_EQ(Get(Flags(2, 1, 1, 0x10), 0, 0, 5), 5);
  EXPECT_EQ(ReadInt(rt, V(5)), 9);
}

}  // namespace
}  // namespace lantern
