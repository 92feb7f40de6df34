// Movement routes and movement types on small maps run headless: waits,
// repeats, blocked steps, forced routes, settings in one frame, the own
// self variable, approach, flight and facing, and the movement commands.
#include <gtest/gtest.h>

#include <limits>

#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/move_route.h"
#include "runtime/runtime.h"
#include "support/map_world.h"
#include "support/script_fixture.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

using testing::Blank;
using testing::Cmd;
using testing::Event;
using testing::MapWorld;
using testing::Page;
using testing::V;

MoveStep S(uint8_t code, std::vector<int32_t> args = {}) { return MoveStep{code, std::move(args), {}}; }

MoveRoute Route(std::vector<MoveStep> steps, uint8_t flags = 0) {
  MoveRoute r;
  r.moveType = kMoveRoute;
  r.moveSpeed = 4;
  r.animationSpeed = 2;
  r.routeFlags = flags;
  r.steps = std::move(steps);
  return r;
}

EventPage RoutePage(MoveRoute route, std::string graphic = "a.png") {
  EventPage p = Page(std::move(graphic));
  p.route = std::move(route);
  return p;
}

// Event 1 on tile (x, y) of a 20×15 map following `route`, with `extra`
// events beside it; the player in the far corner.
Character& Walker(MapWorld& w, MoveRoute route, int32_t x = 5, int32_t y = 5, std::vector<MapEvent> extra = {}) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, x, y, {RoutePage(std::move(route))})};
  m.events.insert(m.events.end(), extra.begin(), extra.end());
  w.Enter(m, 18, 13);
  return w.Ev(1);
}

// Entering a map runs one map update, so the first commands of a route have
// run before the first frame.
struct Routes : ::testing::Test, MapWorld {
  // The cells event 1 steps to in `frames` frames, in order.
  std::vector<std::pair<int32_t, int32_t>> Steps(int frames) {
    std::vector<std::pair<int32_t, int32_t>> cells = {{Ev(1).cellX, Ev(1).cellY}};
    for (int i = 0; i < frames; ++i) {
      Frame();
      if (cells.back() != std::pair{Ev(1).cellX, Ev(1).cellY}) cells.emplace_back(Ev(1).cellX, Ev(1).cellY);
    }
    return cells;
  }
};

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// ---- the route executor ----------------------------------------------------------

TEST_F(Routes, ARouteWithoutRepeatStopsAtItsEnd) {
  Character& c = Walker(*this, Route({S(2), S(2)}));
  Frames(30);
  EXPECT_EQ(c.cellX, 12);
  EXPECT_EQ(c.route.index, 2);
  EXPECT_TRUE(c.AtRest(rt.tileSize));
}

TEST_F(Routes, ARepeatingRouteStartsOverInTheNextFrame) {
  Character& c = Walker(*this, Route({S(2), S(1), S(10)}, kRouteRepeat));
  // A step takes 4 frames of motion and a frame at rest before the next
  // command; the turn and the start over take a frame each.
  std::vector<int32_t> seen;
  for (int i = 0; i < 13; ++i) {
    seen.push_back(c.cellX);
    Frame();
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{11, 11, 11, 11, 11, 10, 10, 10, 10, 10, 10, 10, 11}));
}

TEST_F(Routes, AWaitLastsOneSecondPerThirtyAtBothFrameRates) {
  for (int fps : {60, 30}) {
    MapWorld w;
    w.fps = fps;
    Character& c = Walker(w, Route({S(47, {30}), S(10)}));
    int frames = 0;
    while (c.direction != 6 && frames < 200) {
      w.Frame();
      ++frames;
    }
    EXPECT_EQ(frames, fps) << fps;  // the wait began when the map was entered
  }
}

TEST_F(Routes, SettingsRunOnInOneFrameAndATurnEndsIt) {
  Character& c = Walker(*this, Route({S(29, {6}), S(45, {100}), S(36), S(37), S(32), S(10), S(11)}));
  EXPECT_EQ(c.moveSpeed, 6);
  EXPECT_EQ(c.opacity, 100);
  EXPECT_FALSE(c.directionFix);
  EXPECT_TRUE(c.steppingAnimation);
  EXPECT_EQ(c.direction, 6);
  EXPECT_EQ(c.route.index, 6);
  Frame();
  EXPECT_EQ(c.direction, 8);
}

TEST_F(Routes, ABlockedStepIsRetriedWithoutTheSkipFlag) {
  Character& c = Walker(*this, Route({S(2), S(3)}), 5, 5, {Event(2, 6, 5)});
  Frames(30);
  EXPECT_EQ(c.cellX, 10);
  EXPECT_EQ(c.cellY, 10);
  EXPECT_EQ(c.route.index, 0);
  EXPECT_EQ(c.direction, 6);  // turned towards the step it keeps trying
  Ev(2).cellY = 0;             // the way clears
  UpdateOccupancy(rt.map.occupancy, rt.map.characters, 1);
  Frames(30);
  EXPECT_EQ(c.cellX, 11);
  EXPECT_EQ(c.cellY, 9);
}

TEST_F(Routes, ABlockedStepIsSkippedWithTheSkipFlag) {
  Character& c = Walker(*this, Route({S(2), S(3)}, kRouteSkipBlocked), 5, 5, {Event(2, 6, 5)});
  Frames(30);
  EXPECT_EQ(c.cellX, 10);
  EXPECT_EQ(c.cellY, 9);
}

TEST_F(Routes, UnknownCodesAndMissingArgumentsDoNoHarm) {
  // 99 and 200 are no route commands; 47 without its argument waits 0; 21
  // without arguments jumps on the spot.
  Character& c = Walker(*this, Route({S(99, {1, 2}), S(200), S(47), S(21)}));
  EXPECT_EQ(c.route.index, 4);
  EXPECT_GT(c.jumpRemaining, 0);
  EXPECT_EQ(c.cellX, 10);
}

TEST_F(Routes, ScriptValuesOutOfRangeAreBounded) {
  constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
  WriteInt(rt, V(1), kBig);
  Character& c = Walker(*this, Route({S(30, {40000}), S(29, {-5}), S(31, {70000})}));
  EXPECT_EQ(c.moveFrequency, 32767);
  EXPECT_EQ(c.moveSpeed, -5);
  EXPECT_EQ(c.animationSpeed, 32767);
  Frames(5);  // the frequency's threshold does not overflow
  WriteInt(rt, V(1), kBig);
  ForceRoute(rt, c, Route({S(47, {V(1)}), S(2)}));
  EXPECT_EQ(c.route.wait, kBig);  // value · 2 kept in 32 bits
  Frame();
  EXPECT_EQ(c.route.wait, kBig - 1);
  // A jump off every map does not happen; with the skip flag the route goes on.
  ForceRoute(rt, c, Route({S(21, {V(1), V(1)}), S(2)}, kRouteSkipBlocked));
  EXPECT_EQ(c.cellX, 10);
  EXPECT_EQ(c.route.index, 1);
}

// ---- forced routes ----------------------------------------------------------------

TEST_F(Routes, AForcedRouteEndsAndThePageRouteGoesOnWhereItWas) {
  Character& c = Walker(*this, Route({S(3), S(3), S(3), S(3)}));
  Frames(9);
  ASSERT_EQ(c.route.index, 2);
  ASSERT_EQ(c.cellY, 8);
  ASSERT_TRUE(c.AtRest(rt.tileSize));
  ForceRoute(rt, c, Route({S(2)}));
  EXPECT_TRUE(RouteRunning(c));
  EXPECT_EQ(c.cellX, 11);  // the first step starts at once
  Frames(30);
  EXPECT_FALSE(RouteRunning(c));
  EXPECT_EQ(c.route.current.steps.size(), 4u);
  EXPECT_EQ(c.cellX, 11);
  EXPECT_EQ(c.cellY, 6);  // two steps up, the forced step right, two more up
  EXPECT_TRUE(c.AtRest(rt.tileSize));
}

TEST_F(Routes, AnEmptyForcedRouteWithRepeatEndsAtOnce) {
  Enter(Blank(20, 15), 5, 5);
  ForceRoute(rt, rt.player, Route({}, kRouteRepeat));
  EXPECT_FALSE(RouteRunning(rt.player));
  Frame(6);
  EXPECT_EQ(rt.player.cellX, 11);  // the player walks again
}

TEST_F(Routes, MoveRouteCommandForcesTheRouteAndWaitForMovementHolds) {
  Character& c = Walker(*this, Route({}));
  EventCommand move = Cmd(201, {-1});  // the running event: event 1
  move.route = Route({S(2), S(2)});
  RunScript({move, Cmd(202), testing::Let(V(1), 1)});
  Frame();
  EXPECT_TRUE(RouteRunning(c));
  EXPECT_EQ(Var(1), 0);
  Frames(12);
  EXPECT_FALSE(RouteRunning(c));
  EXPECT_EQ(c.cellX, 12);
  Frame();
  EXPECT_EQ(Var(1), 1);
}

TEST_F(Routes, MoveRouteCommandWithoutRouteOrCharacterDoesNothing) {
  Walker(*this, Route({}));
  EventCommand noOne = Cmd(201, {77});
  noOne.route = Route({S(2)});
  RunScript({Cmd(201, {1}), noOne, testing::Let(V(1), 1)});
  Frame();
  EXPECT_EQ(Var(1), 1);
  EXPECT_FALSE(RouteRunning(Ev(1)));
}

// ---- variables ----------------------------------------------------------------------

TEST_F(Routes, OwnSelfVariablesOfEventsAndOfThePlayer) {
  MapData m = Blank(20, 15);
  m.events = {Event(12, 5, 5, {RoutePage(Route({S(28, {1100003, 7}), S(55, {1100003, 5}), S(55, {V(2), 1100003})}))})};
  Enter(m, 10, 10);
  EXPECT_EQ(ReadInt(rt, 1000000 + 120 + 3), 12);
  EXPECT_EQ(Var(2), 12);
  rt.map.refreshPages = false;
  ForceRoute(rt, Ev(12), Route({S(55, {1100003, 1})}));
  EXPECT_TRUE(rt.map.refreshPages);
  EXPECT_EQ(ReadInt(rt, 1000000 + 120 + 3), 13);
  // The player has no self variables: the writes do nothing, reads give 0.
  WriteInt(rt, V(3), 4);
  ForceRoute(rt, rt.player, Route({S(28, {1100001, 9}), S(28, {V(3), 1100001})}));
  EXPECT_TRUE(reporter.notices.empty());
  EXPECT_EQ(Var(3), 0);
}

TEST_F(Routes, AddingKeepsTheWideClamp) {
  Character& c = Walker(*this, Route({}));
  WriteInt(rt, V(2), 1999999999);
  ForceRoute(rt, c, Route({S(28, {V(1), V(2)}), S(55, {V(1), 10})}));
  EXPECT_EQ(Var(1), 2000000000);
}

// ---- approach, flight and facing -----------------------------------------------------

TEST_F(Routes, FacingThePlayerRule) {
  struct Case {
    int32_t px, py;  // the player's cell relative to the event's
    int expected;
  } cases[] = {
      {4, 0, 6}, {-4, 0, 4}, {0, 4, 2}, {0, -4, 8},
      {4, 4, 3}, {-4, 4, 1}, {4, -4, 9}, {-4, -4, 7},
      {6, 2, 3}, {8, 2, 6}, {2, -8, 8},  // three times the other at most: diagonal
  };
  Enter(Blank(20, 15), 0, 0);
  Character c = rt.player;
  c.isPlayer = false;
  c.eightDirectionGraphics = true;
  c.cellX = 20, c.cellY = 14;
  for (const Case& k : cases) {
    rt.player.cellX = 20 + k.px, rt.player.cellY = 14 + k.py;
    FacePlayer(rt, c);
    EXPECT_EQ(c.direction, k.expected) << k.px << "," << k.py;
    FacePlayer(rt, c, true);
    EXPECT_EQ(c.direction, 10 - k.expected) << k.px << "," << k.py;
  }
  rt.player.cellX = 20, rt.player.cellY = 14;
  FacePlayer(rt, c);
  EXPECT_EQ(c.direction, 10 - 8);  // on the same cell: unchanged
}

TEST_F(Routes, ApproachingWithFourAndEightDirections) {
  for (int8_t dirs : {int8_t{4}, int8_t{8}}) {
    MapWorld w;
    w.settings = {{kSettingMoveDirections, dirs}};
    Character& c = Walker(w, Route({S(17)}), 2, 2);  // cell (4, 4); the player at (36, 26)
    w.Frame();
    EXPECT_EQ(c.cellX, 5) << int{dirs};
    EXPECT_EQ(c.cellY, dirs == 8 ? 5 : 4) << int{dirs};  // four directions: the longer axis
  }
}

TEST_F(Routes, MovingAwayWithFourDirections) {
  settings = {{kSettingMoveDirections, 4}};
  // The player is right of and a little below the event: away is left,
  // along the longer axis.
  MapData m = Blank(20, 15);
  m.events = {Event(1, 10, 5, {RoutePage(Route({S(18), S(18), S(18)}))})};
  Enter(m, 16, 6);
  EXPECT_EQ(Steps(20), (Cells{{19, 10}, {18, 10}, {17, 10}}));
}

TEST_F(Routes, TowardsTilesAndEventsWithEightDirections) {
  // Tile (5, 9) is cell (10, 18): diagonal down-right, then straight down
  // once in line; event 2 on cell (18, 10); event 99 is missing and passed over.
  Walker(*this, Route({S(54, {6, 9}), S(54, {6, 9}), S(53, {2}), S(53, {99}), S(4)}), 5, 5,
         {Event(2, 9, 5, {Page("")})});
  EXPECT_EQ(Steps(40), (Cells{{11, 11}, {12, 12}, {13, 11}, {12, 12}}));
  EXPECT_EQ(Ev(1).route.index, 5);
}

TEST_F(Routes, TurningClockwiseAndBack) {
  for (int8_t eight : {int8_t{8}, int8_t{4}}) {
    MapWorld w;
    w.settings = {{kSettingEightDirGraphics, eight}};
    Character& c = Walker(w, Route({S(22), S(22), S(23)}));
    std::vector<int> seen = {c.direction};
    for (int i = 0; i < 2; ++i) {
      w.Frame();
      seen.push_back(c.direction);
    }
    EXPECT_EQ(seen, eight == 8 ? (std::vector<int>{1, 4, 1}) : (std::vector<int>{4, 8, 4}));
  }
}

// ---- movement types ---------------------------------------------------------------

TEST_F(Routes, AnApproachingEventFollowsThePlayer) {
  EventPage p = Page("a.png");
  p.route.moveType = kMoveApproach;
  p.route.moveSpeed = 5;
  MapData m = Blank(20, 15);
  m.events = {Event(1, 2, 4, {p})};
  Enter(m, 8, 4);
  Frames(120);
  EXPECT_EQ(Ev(1).cellY, 8);
  EXPECT_EQ(Ev(1).cellX, 14);  // beside the player, which stops it
}

TEST_F(Routes, AWanderingEventStaysNearAndPauses) {
  EventPage p = Page("a.png");
  p.route.moveType = kMoveRandom;
  MapData m = Blank(20, 15);
  m.events = {Event(1, 10, 7, {p})};
  Enter(m, 0, 0);
  int moved = 0;
  for (int i = 0; i < 200; ++i) {
    const int32_t x = Ev(1).cellX, y = Ev(1).cellY;
    Frame();
    moved += x != Ev(1).cellX || y != Ev(1).cellY;
  }
  EXPECT_GT(moved, 10);
  EXPECT_LT(moved, 200 / 4);  // 4 frames a step at the least
}

TEST_F(Routes, OwnMovementLetsEventsMoveWhileAnEventRuns) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, 2, 2, {RoutePage(Route({S(2)}, kRouteRepeat))})};
  Enter(m, 10, 10);
  RunScript({testing::Wait(100)});
  Frames(20);
  EXPECT_EQ(Ev(1).cellX, 5);  // the step begun when the map was entered
  RunScript({Cmd(230), testing::Wait(100)});
  Frames(20);
  EXPECT_GT(Ev(1).cellX, 5);
  EXPECT_TRUE(rt.interpreter.ownMovement);
  RunScript({Cmd(231)});
  Frame();
  EXPECT_FALSE(rt.interpreter.ownMovement);
}

}  // namespace
}  // namespace lantern
