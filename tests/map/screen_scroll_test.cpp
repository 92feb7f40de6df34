// The screen commands that move the camera: shake (280) and scroll (281).
#include <gtest/gtest.h>

#include "map/map_state.h"
#include "runtime/runtime.h"
#include "support/map_world.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using testing::Blank;
using testing::Cmd;
using testing::Let;
using testing::V;
using testing::MapWorld;

struct ScreenCommands : ::testing::Test, MapWorld {};

constexpr int32_t kWait = 0x100, kPixels = 0x200;
int32_t Speed(int32_t s) { return s << 4; }

TEST_F(ScreenCommands, ScrollByTilesOrPixelsHoldsScriptsWhileItRuns) {
  struct Case {
    int32_t flags, dx, dy;
    int32_t cameraX, cameraY;  // where the camera ends, fine units
  } cases[] = {
      {Speed(4), 5, 0, 64 + 5 * 128, 0},      // tiles: 4T fine units each
      {Speed(4) | kPixels, 40, 0, 64 + 160, 0},  // pixels: 4 fine units each
      {Speed(8), 1000, 0, 40 * 128, 0},        // stops at the map's right edge
      {Speed(4), -5, 0, 0, 0},                 // and at its left edge
      {Speed(4), 0, 0, 64, 0},                 // nothing to scroll
  };
  for (const Case& c : cases) {
    Enter(Blank(60, 15), 10, 7);
    ASSERT_EQ(rt.map.cameraX, 64);
    RunScript({Cmd(281, {c.flags | kWait, c.dx, c.dy}), Let(V(1), 1)});
    Frame();
    if (c.dx != 0 && c.cameraX != 0) {
      EXPECT_EQ(Var(1), 0) << c.dx;  // the wait holds
    }
    Frames(200);
    EXPECT_EQ(rt.map.cameraX, c.cameraX) << c.dx;
    EXPECT_EQ(rt.map.cameraY, c.cameraY) << c.dx;
    EXPECT_FALSE(IsScrolling(rt.map));
    EXPECT_EQ(Var(1), 1) << c.dx;
  }
}

TEST_F(ScreenCommands, CameraLockKeepsTheCameraAndScrollBackFindsThePlayer) {
  Enter(Blank(60, 15), 10, 7);
  RunScript({Cmd(281, {2})});
  Frame();
  EXPECT_TRUE(CameraLocked(rt));
  Frames(40, 6);  // the player walks right; the camera stays
  EXPECT_GT(rt.player.cellX, 2 * 12);
  EXPECT_EQ(rt.map.cameraX, 64);
  RunScript({Cmd(281, {3}), Cmd(281, {1 | Speed(5) | kWait}), Let(V(1), 1)});
  Frames(100);
  EXPECT_FALSE(CameraLocked(rt));
  EXPECT_EQ(rt.map.cameraX, 2 * 32 * rt.player.cellX - 38 * 32);
  EXPECT_EQ(Var(1), 1);
}

TEST_F(ScreenCommands, ShakeStartsOnItsAxisAndAxisTwoStopsIt) {
  Enter(Blank(20, 15), 10, 7);
  RunScript({Cmd(280, {3 | (2 << 4) | (0 << 8), 600})});
  Frames(3);
  EXPECT_NE(rt.map.shakeY.offset, 0);
  EXPECT_EQ(rt.map.shakeX.offset, 0);
  RunScript({Cmd(280, {2 << 8, 0})});
  Frames(300);
  EXPECT_EQ(rt.map.shakeY.remaining, 0);
  EXPECT_EQ(rt.map.shakeY.offset, 0);  // settles back to rest
}

}  // namespace
}  // namespace lantern
