// The map state: the transfer to the start position, placing a character
// outside the map, the camera's limits and the tile queries.
#include <gtest/gtest.h>

#include "map/map_state.h"
#include "map/tile_queries.h"
#include "shell/game_session.h"
#include "runtime/runtime.h"
#include "support/game_folder.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

MapData Blank(int32_t w, int32_t h, int32_t fill = 0) {
  MapData m;
  m.width = w;
  m.height = h;
  m.layers[0].assign(static_cast<size_t>(w * h), fill);
  m.layers[1].assign(static_cast<size_t>(w * h), 100000);
  m.layers[2].assign(static_cast<size_t>(w * h), 100000);
  return m;
}

struct GameFixture : ::testing::Test {
  void Start(const testing::GameSpec& spec) {
    WriteGame(game, spec);
    rt.files = game.Files();
    rt.reporter = &reporter;
    rt.databases.errors.reporter = &reporter;
    ASSERT_FALSE(LoadGameData(rt));
    ASSERT_FALSE(BeginGameCycle(rt, true));
  }
  testing::TempGame game;
  testing::RecordingReporter reporter;
  Runtime rt;
};

TEST_F(GameFixture, FirstChangeMapTransfersToTheStartPosition) {
  testing::GameSpec spec;
  spec.start = {2, 5, 10};
  spec.maps = {{1, Blank(20, 15)}, {2, Blank(30, 20, 7)}};
  Start(spec);
  ChangeMap(rt);
  EXPECT_TRUE(reporter.boxes.empty() && reporter.notices.empty());
  EXPECT_EQ(rt.map.mapNumber, 2);
  EXPECT_EQ(rt.map.data.width, 30);
  EXPECT_EQ(rt.map.data.Tile(0, 3, 3), 7);
  EXPECT_EQ(rt.map.tileset.tags.size(), 16u);  // tileset 0 copied in
  EXPECT_EQ(rt.player.cellX, 10);
  EXPECT_EQ(rt.player.cellY, 20);
  EXPECT_EQ(rt.player.fineX, 2 * 32 * 10);
  EXPECT_EQ(rt.map.cameraX, 0);                 // 4T·5 − 38T is below 0
  EXPECT_EQ(rt.map.cameraY, 4 * 32 * 10 - 28 * 32);
  EXPECT_FALSE(rt.map.transfer.requested);
}

TEST_F(GameFixture, PlacingOutsideTheMapIsReportedAndClamped) {
  testing::GameSpec spec;
  spec.start = {1, 40, 3};
  spec.maps = {{1, Blank(30, 20)}};
  Start(spec);
  ChangeMap(rt);
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, "エラー：キャラクターをマップ外[X40 Y3](Map1)に場所移動させようとしました");
  EXPECT_EQ(reporter.notices[0].second, "強制的にマップ内におさめます、このマップ最大位置は[29,19]です");
  EXPECT_EQ(rt.player.cellX, 58);
  EXPECT_EQ(rt.player.cellY, 6);
}

TEST_F(GameFixture, MissingMapFileLeavesAnEmptyMap) {
  testing::GameSpec spec;
  spec.start = {1, 0, 0};
  Start(spec);
  game.Remove("Data\\" + testing::MapFileName(1));
  ChangeMap(rt);
  EXPECT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(rt.map.mapNumber, 1);
  EXPECT_FALSE(IsInsideMap(rt.map, 0, 0));
  EXPECT_FALSE(IsPassable(rt.map, 0, 0, 2, false));
  EXPECT_EQ(TileTagAt(rt.map, 0, 0), 0);
}

TEST(MapCamera, CenterCameraClampsToTheMap) {
  struct Case {
    int32_t w, h;
    bool loopX, loopY;
    int32_t x, y;
    int32_t camX, camY;  // in units of T (fine units)
  } cases[] = {
      {20, 15, false, false, 10, 7, 0, 0},       // screen-sized: never moves
      {10, 8, false, false, 9, 7, 0, 0},         // narrower than the screen: stays at 0
      {50, 40, false, false, 25, 20, 62, 52},    // free in the middle
      {50, 40, false, false, 49, 39, 120, 100},  // right and bottom limits
      {50, 40, true, true, 0, 0, -38, -28},      // looping: no limits
      {50, 40, true, false, 0, 0, -38, 0},
  };
  for (auto& c : cases) {
    Runtime rt;
    rt.tileSize = 16;
    rt.map.data = Blank(c.w, c.h);
    rt.map.loopX = c.loopX;
    rt.map.loopY = c.loopY;
    CenterCamera(rt, c.x, c.y);
    EXPECT_EQ(rt.map.cameraX, c.camX * 16) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_EQ(rt.map.cameraY, c.camY * 16) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

// A 4 × 4 map; layer 0 holds base tile n (index n + 8), attributes per index.
struct QueryFixture : ::testing::Test {
  QueryFixture() {
    map.mapNumber = 1;
    map.data = Blank(4, 4);
    map.attributes.assign(16, 0);
    map.tileset.tags.assign(16, 0);
  }
  // Tile (x, y) of `layer` shows tile index `index`, which has `attr` and `tag`.
  void Put(int layer, int x, int y, int32_t index, uint32_t attr, uint8_t tag = 0) {
    map.data.layers[layer][static_cast<size_t>(x * 4 + y)] = index >= 8 ? index - 8 : (index + 1) * 100000;
    map.attributes[static_cast<size_t>(index)] = attr;
    map.tileset.tags[static_cast<size_t>(index)] = tag;
  }
  MapState map;
};

TEST_F(QueryFixture, InsideMapAndLooping) {
  EXPECT_TRUE(IsInsideMap(map, 0, 0));
  EXPECT_TRUE(IsInsideMap(map, 6, 7));
  EXPECT_FALSE(IsInsideMap(map, 7, 0));  // the last column cannot hold a character's left cell
  EXPECT_FALSE(IsInsideMap(map, 0, 8));
  EXPECT_FALSE(IsInsideMap(map, -1, 0));
  map.loopX = true;
  EXPECT_TRUE(IsInsideMap(map, -1, 0));
  EXPECT_FALSE(IsInsideMap(map, 0, -1));
  // Far-out cells (a neighbour would overflow) are on no map, even looping.
  EXPECT_FALSE(IsPassable(map, INT32_MAX, 0, 6, false));
  EXPECT_FALSE(IsCounterAt(map, INT32_MIN, 0));
  EXPECT_EQ(TileTagAt(map, 0, INT32_MAX), 0);
  // Cell −1 wraps to cell 2W − 1: the tag of tile 3 shows at the left edge.
  Put(0, 3, 0, 9, 0, 5);
  EXPECT_EQ(TileTagAt(map, -1, 0), 5);
}

TEST_F(QueryFixture, PassabilityByAttributes) {
  Put(0, 1, 1, 9, kAttrAllClosed);    // a wall at tile (1, 1)
  Put(0, 2, 1, 10, kAttrBottomClosed);
  struct Case {
    const char* what;
    int32_t cx, cy, dir;
    bool full, expected;
  } cases[] = {
      {"open ground", 0, 5, 2, false, true},
      {"onto the wall's cells", 2, 1, 2, false, false},
      {"next to the wall", 0, 1, 6, false, true},
      {"half over the wall", 1, 1, 6, false, false},
      {"bottom edge, half steps, upper half", 4, 1, 2, false, true},
      {"bottom edge, half steps, lower half", 4, 2, 2, false, false},
      {"bottom edge, full steps", 4, 1, 2, true, false},
      {"bottom edge does not close the sides", 4, 2, 6, true, true},
      {"below the map", 0, 7, 2, false, false},
      {"no side: open ground", 0, 0, 0, false, true},
      {"no side: onto the wall", 2, 1, 0, false, false},
      {"no side: bottom edge does not count", 4, 1, 5, false, true},
  };
  for (auto& c : cases) EXPECT_EQ(IsPassable(map, c.cx, c.cy, c.dir, c.full), c.expected) << c.what;
}

TEST_F(QueryFixture, UpperTilesDeferAndQuarterTilesAlwaysCount) {
  Put(0, 0, 0, 9, kAttrAllClosed);
  Put(1, 0, 0, 2, kAttrUpper);             // a bridge-like upper tile does not decide
  EXPECT_FALSE(IsPassable(map, 0, 0, 2, false));
  Put(1, 0, 0, 2, 0);                      // an open tile on layer 1 decides: passable
  EXPECT_TRUE(IsPassable(map, 0, 0, 2, false));
  Put(0, 0, 0, 9, kAttrQuarters | 0x02);   // lower-left quarter blocked, on any layer
  EXPECT_FALSE(IsPassable(map, 0, 0, 2, false));
  EXPECT_TRUE(IsPassable(map, 1, 0, 2, false));  // the lower-right quarter is open
  map.attributes.resize(5);                // a tile index the tileset has no word for
  Put(1, 3, 3, 1, 0);
  map.data.layers[0][15] = 40;
  EXPECT_FALSE(IsPassable(map, 6, 5, 2, false));
}

TEST_F(QueryFixture, TagCounterAndHalfHiding) {
  Put(0, 1, 1, 9, 0, 3);
  Put(1, 1, 1, 3, 0, 0);  // a tag of 0 above does not hide the tag below
  EXPECT_EQ(TileTagAt(map, 2, 2), 3);
  Put(2, 1, 1, 4, 0, 6);
  EXPECT_EQ(TileTagAt(map, 2, 2), 6);
  EXPECT_EQ(TileTagAt(map, 0, 0), 0);

  Put(0, 2, 0, 11, kAttrCounter);
  EXPECT_TRUE(IsCounterAt(map, 4, 0));
  EXPECT_TRUE(IsCounterAt(map, 3, 0));   // the cell to its right is a counter
  EXPECT_FALSE(IsCounterAt(map, 2, 0));
  EXPECT_FALSE(IsCounterAt(map, 0, 0));  // the cell to the left lies outside

  Put(0, 3, 3, 12, kAttrHalfHide);
  EXPECT_TRUE(IsHalfHiddenAt(map, 6, 6));
  EXPECT_FALSE(IsHalfHiddenAt(map, 5, 6));  // two of the four cells are on another tile
}

}  // namespace
}  // namespace lantern
