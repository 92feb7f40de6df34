// Characters on small maps run headless: page selection, collisions, steps
// with slides, jumps, animation, touch and confirm starts, the party, the
// camera effects, and the transfer, party and erase commands.
#include <gtest/gtest.h>

#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "runtime/runtime.h"
#include "shell/game_session.h"
#include "support/map_world.h"
#include "support/script_fixture.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

using testing::Cmd;
using testing::V;

using testing::Blank;
using testing::Event;
using testing::Page;
using World = testing::World;

// ---- pages -------------------------------------------------------------------

TEST_F(World, PageConditionsChooseTheHighestHoldingPage) {
  EventPage never = Page("never.png");
  never.conditions[0] = {0x01 | (2 << 4), 1, 2};  // 1 = 2: never
  EventPage all = Page("all.png");
  // Four conditions in use and true: V0 ≥ 0, own self variable 3 = 7 (the
  // left operand 1000003 is rewritten to this event), 5 ≠ 4, 6 has bit 2.
  all.conditions = {PageCondition{0x01 | (1 << 4), V(0), 0}, PageCondition{0x01 | (2 << 4), 1000003, 7},
                    PageCondition{0x01 | (5 << 4), 5, 4}, PageCondition{0x01 | (6 << 4), 6, 2}};
  MapData m = Blank(20, 15);
  m.events = {Event(12, 3, 3, {Page("first.png"), all, never})};
  Enter(m, 0, 0);
  EXPECT_EQ(Ev(12).pageIndex, 0);
  WriteInt(rt, 1000000 + 120 + 3, 7);
  RefreshPages(rt);
  EXPECT_EQ(Ev(12).pageIndex, 1);
  EXPECT_EQ(Ev(12).graphic, "all.png");
  // The running-event character number 9190000 + k reads this event's value.
  EventPage byPlace = Page("place.png");
  byPlace.conditions[0] = {0x01 | (2 << 4), 9190000, 3};  // map X of the event = 3
  rt.map.data.events[0].pages[2] = byPlace;
  RefreshPages(rt);
  EXPECT_EQ(Ev(12).pageIndex, 2);
}

TEST_F(World, NoPageLeavesAPassThroughEventWithoutGraphic) {
  EventPage p = Page();
  p.conditions[0] = {0x01 | (2 << 4), V(1), 1};
  MapData m = Blank(20, 15);
  m.events = {Event(0, 3, 3, {p})};
  Enter(m, 0, 0);
  const Character& c = Ev(0);
  EXPECT_EQ(c.pageIndex, -1);
  EXPECT_TRUE(c.passThrough);
  EXPECT_FALSE(c.HasGraphic());
}

TEST_F(World, HalfTileLiftAtCreation) {
  EventPage p = Page();
  p.route.optionBits = 0x40;
  MapData m = Blank(20, 15);
  m.events = {Event(0, 3, 4, {p})};
  Enter(m, 0, 0);
  EXPECT_EQ(Ev(0).cellY, 7);
  EXPECT_EQ(Ev(0).fineY, 7 * 64);
}

// ---- placing -------------------------------------------------------------------

TEST_F(World, PlacingOutsideEitherEdgeIsReportedAndClamped) {
  Enter(Blank(30, 20), 0, 0);
  struct Case {
    int32_t x, y, cellX, cellY;
  } cases[] = {{30, 3, 58, 6}, {-4, 3, 0, 6}, {5, -1, 10, 0}, {5, 5, 10, 10}};
  for (const Case& c : cases) {
    reporter.notices.clear();
    PlaceCharacter(rt, rt.player, c.x, c.y);
    EXPECT_EQ(rt.player.cellX, c.cellX);
    EXPECT_EQ(rt.player.cellY, c.cellY);
    const bool outside = c.x < 0 || c.y < 0 || c.x >= 30;
    ASSERT_EQ(reporter.notices.size(), outside ? 1u : 0u) << c.x << "," << c.y;
    if (outside) {
      EXPECT_EQ(reporter.notices[0].second, "強制的にマップ内におさめます、このマップ最大位置は[29,19]です");
    }
  }
}

// ---- collisions and steps ------------------------------------------------------

TEST_F(World, CollisionsBetweenCharacters) {
  MapData m = Blank(20, 15);
  EventPage ghost = Page("");
  m.events = {Event(1, 5, 5), Event(2, 8, 5), Event(3, 2, 10, {ghost})};
  Enter(m, 10, 10);
  Character& a = Ev(1);
  // Cells 1 apart block, 2 apart do not.
  Ev(2).cellX = 12;
  UpdateOccupancy(rt.map.occupancy, rt.map.characters, 1);
  EXPECT_FALSE(CanMove(rt, a, 10, 10, 6)) << "a target 1 cell from another event";
  EXPECT_TRUE(CanMove(rt, a, 9, 10, 6)) << "a target 2 cells away";
  // An event without graphic never blocks the player.
  EXPECT_TRUE(CanMove(rt, rt.player, 4, 20, 4));
  // The player blocks an event with a graphic, unless the player passes through.
  EXPECT_FALSE(CanMove(rt, a, 18, 20, 6));
  rt.player.passThrough = true;
  EXPECT_TRUE(CanMove(rt, a, 18, 20, 6));
}

TEST_F(World, WholeTileStepsCrossATileInEightFrames) {
  settings = {{kSettingMoveUnit, 1}};
  Enter(Blank(20, 15), 5, 5);
  Frame(6);
  EXPECT_EQ(rt.player.cellX, 12);
  Frames(6);
  EXPECT_FALSE(rt.player.AtRest(32));
  Frame();
  EXPECT_EQ(rt.player.fineX, 12 * 64);  // 8 frames of 16 fine units
}

TEST_F(World, DiagonalStepsAgainstAWallSlideOnlyForThePlayer) {
  settings = {{kSettingMoveDirections, 8}};
  MapData m = Blank(20, 15);
  m.layers[0][static_cast<size_t>(4 * 15 + 6)] = 1;  // a wall at tile (4, 6), below-left of (5, 5)
  m.layers[0][static_cast<size_t>(5 * 15 + 6)] = 1;  // and at (5, 6), below it
  m.events = {Event(1, 10, 5)};
  Enter(m, 5, 5);
  rt.map.attributes[9] = kAttrAllClosed;
  EXPECT_TRUE(StepCharacter(rt, rt.player, 1, true));  // down is shut: slides left
  EXPECT_EQ(rt.player.cellX, 9);
  EXPECT_EQ(rt.player.cellY, 10);
  PlaceCharacter(rt, rt.player, 15, 12);
  Character& e = Ev(1);
  e.cellX = 10, e.cellY = 10;
  UpdateOccupancy(rt.map.occupancy, rt.map.characters, 0);
  EXPECT_FALSE(StepCharacter(rt, e, 1, true));         // an event without the slide flag stays
  EXPECT_EQ(e.cellX, 10);
  e.slideOnce = true;
  EXPECT_TRUE(StepCharacter(rt, e, 1, true));
  EXPECT_EQ(e.cellX, 9);
}

TEST_F(World, JumpOnTheSpotAndItsLift) {
  Enter(Blank(20, 15), 5, 5);
  JumpCharacter(rt, rt.player, 0, 0);
  EXPECT_EQ(rt.player.jumpRemaining, 22);
  int highest = 0, frames = 0;
  while (rt.player.jumpRemaining > 0 && frames < 100) {
    UpdateMotion(rt, rt.player);
    highest = std::max(highest, JumpLift(rt.player, 32));
    ++frames;
  }
  EXPECT_EQ(frames, 22);
  EXPECT_EQ(highest, 24);
  // Fast characters and far jumps stay bounded: at least one frame, no overflow.
  rt.player.moveSpeed = 100;
  JumpCharacter(rt, rt.player, 0, 0);
  EXPECT_EQ(rt.player.jumpRemaining, 2);
  JumpCharacter(rt, rt.player, INT32_MAX, INT32_MIN);
  EXPECT_EQ(rt.player.cellX, 10);
}

TEST_F(World, WalkingAnimationWithThreeAndFivePatterns) {
  for (int patterns : {3, 5}) {
    Character c;
    c.basePattern = patterns == 5 ? 2 : 1;
    c.pattern = c.basePattern;
    c.steppingAnimation = true;
    c.animationSpeed = 0;  // threshold 0: a phase every frame the counter grows
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
      UpdateMotion(rt, c);
      seen.push_back(c.pattern);
    }
    const std::vector<int> expected =
        patterns == 3 ? std::vector<int>{2, 1, 0, 1, 2, 1, 0, 1} : std::vector<int>{3, 4, 3, 2, 1, 0, 1, 2};
    EXPECT_EQ(seen, expected) << patterns;
  }
  Character c;
  c.animationSpeed = 99;  // beyond the table: the slowest speed
  c.steppingAnimation = true;
  for (int i = 0; i < 112; ++i) UpdateMotion(rt, c);  // 0.75 per frame: 84 after 112
  EXPECT_EQ(c.pattern, 1);
  UpdateMotion(rt, c);
  EXPECT_EQ(c.pattern, 2);
}

// ---- triggers ------------------------------------------------------------------

TEST_F(World, TouchWideningReachesFurther) {
  EventPage touch = Page("t.png", kTriggerPlayerTouch, {Cmd(121, {V(1), 1, 0, 0x4 | 0x8})});
  EventPage wide = touch;
  wide.trailer = {0, 2, 0};
  MapData m = Blank(20, 15);
  m.events = {Event(1, 8, 5, {touch}), Event(2, 8, 9, {wide})};
  Enter(m, 5, 5);
  // Walking right towards event 1 (cell 16): it starts when the player
  // tries to step next to it, from cell 14, not before.
  Frames(16, 6);
  EXPECT_FALSE(Ev(1).startRequested);
  EXPECT_EQ(rt.player.cellX, 14);
  Frame(6);
  EXPECT_TRUE(Ev(1).startRequested);
  EXPECT_EQ(rt.player.cellX, 14);  // and the step is refused
  // With widening 2, event 2 starts from 2 cells further away: the try
  // from cell 12 starts it (the step to 13 itself is free).
  PlaceCharacter(rt, rt.player, 5, 9);
  for (int i = 0; i < 20 && !Ev(2).startRequested; ++i) Frame(6);
  EXPECT_EQ(rt.player.cellX, 13);
}

TEST_F(World, ConfirmStartsTheEventInFrontAndTurnsIt) {
  MapData m = Blank(20, 15);
  EventPage talk = Page("t.png", kTriggerConfirm, {testing::Let(V(2), 5)});
  talk.direction = 4;
  m.events = {Event(3, 5, 4, {talk})};
  Enter(m, 5, 5);
  // With half steps the cell in front is one cell away: a half step up
  // brings the event (a tile above) in front.
  Frame(0, true);
  EXPECT_FALSE(Ev(3).startRequested);
  Frames(4, 8);
  ASSERT_EQ(rt.player.cellY, 9);
  Frame(0, true);
  EXPECT_TRUE(Ev(3).startRequested);
  Frame();
  EXPECT_EQ(ReadInt(rt, V(2)), 5);
  EXPECT_FALSE(Ev(3).talking);
  EXPECT_EQ(Ev(3).direction, 4);  // turned back after the event
}

// ---- party -----------------------------------------------------------------------

TEST_F(World, PartyMembersFollowAtTheSpacing) {
  Enter(Blank(30, 15), 5, 5);
  rt.map.party.members[0].graphic = "m.png";
  for (int step = 0; step < 4; ++step) Frames(4, 6);
  Frames(4);
  EXPECT_EQ(rt.player.cellX, 14);
  EXPECT_EQ(rt.map.party.members[0].cellX, 12);  // two steps behind
  EXPECT_EQ(rt.map.party.members[1].cellX, 10);
  // A spacing past the kept history leaves the members standing.
  rt.engine.partySpacing = 32767;
  GatherParty(rt);
  Frames(8, 6);
  EXPECT_EQ(rt.map.party.members[4].cellX, 14);
}

TEST_F(World, PartyMembersTakeTheGameSettingsLikeThePlayer) {
  settings = {{kSettingEightDirGraphics, 8}, {kSettingWalkPatterns, 5}, {kSettingMoveUnit, 1}};
  Enter(Blank(30, 15), 5, 5);
  for (const Character& m : rt.map.party.members) {
    EXPECT_TRUE(m.eightDirectionGraphics);
    EXPECT_EQ(m.basePattern, 2);
    EXPECT_EQ(m.pattern, 2);
    EXPECT_EQ(m.stepSize, 2);
  }
  rt.map.party.members[0].graphic = "m.png";
  for (int step = 0; step < 3; ++step) Frames(8, 6);
  Frames(8);
  EXPECT_EQ(rt.player.cellX, 16);
  EXPECT_EQ(rt.map.party.members[0].cellX, 12) << "two steps behind, each a whole tile";
}

// ---- camera effects ------------------------------------------------------------

TEST_F(World, ScrollStepsAndBounds) {
  Enter(Blank(60, 60), 30, 30);
  const int32_t y0 = rt.map.cameraY;
  StartScroll(rt, 0, 40, 2);
  EXPECT_EQ(rt.map.scroll.stepY, 8);
  int frames = 0;
  while (IsScrolling(rt.map) && frames < 100) UpdateMap(rt), ++frames;
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(rt.map.cameraY, y0 + 40);
  StartScroll(rt, 0, 0, 8);  // no distance: nothing to do
  EXPECT_FALSE(IsScrolling(rt.map));
  StartScroll(rt, INT64_MIN / 2, 0, 8);  // bounded distance, one huge step
  UpdateMap(rt);
  EXPECT_EQ(rt.map.cameraX, 0);
  SetCameraLocked(rt, true);
  ScrollCamera(rt, 6, 500);
  EXPECT_EQ(rt.map.cameraX, 0);
}

TEST_F(World, ScrollingANarrowMapKeepsTheCameraAtZero) {
  Enter(Blank(10, 8), 5, 4);
  ScrollCamera(rt, 6, 1000);
  ScrollCamera(rt, 2, 1000);
  EXPECT_EQ(rt.map.cameraX, 0);
  EXPECT_EQ(rt.map.cameraY, 0);
}

TEST_F(World, ShakeSettlesAtZeroAndLargeExponentsStayBounded) {
  Enter(Blank(20, 15), 5, 5);
  StartShake(rt.map, 2, 3, 1, 10);
  bool moved = false;
  for (int i = 0; i < 11; ++i) {
    UpdateMap(rt);
    moved = moved || rt.map.shakeX.offset != 0;
  }
  EXPECT_TRUE(moved);
  for (int i = 0; i < 200 && rt.map.shakeX.offset != 0; ++i) UpdateMap(rt);
  EXPECT_EQ(rt.map.shakeX.offset, 0);
  StartShake(rt.map, 40, 40, 0, INT32_MAX);
  for (int i = 0; i < 10; ++i) UpdateMap(rt);
  EXPECT_LE(std::abs(ShakePixels(rt.map.shakeY, 32)), 32767);
  StopShake(rt.map);
  for (int i = 0; i < 10 && rt.map.shakeY.offset != 0; ++i) UpdateMap(rt);
  EXPECT_EQ(rt.map.shakeY.offset, 0);
}

// ---- commands --------------------------------------------------------------------

TEST_F(World, TransferWithinAndBetweenMapsKeepsSelfVariablesPerMap) {
  MapData one = Blank(20, 15);
  one.events = {Event(1, 2, 2)};
  MapData two = Blank(30, 20);
  two.events = {Event(1, 4, 4)};
  Enter(one, 5, 5, {{2, two}});
  WriteInt(rt, 1000010, 11);  // self variable 0 of event 1 on map 1
  // Same map: no frame wait; the next command runs at once, before the move.
  RunScript({Cmd(130, {-1, 7, 8, -1}), testing::Let(V(3), 1), Cmd(130, {-1, 3, 4, 2}), testing::Let(V(4), 1)});
  Frame();
  EXPECT_EQ(ReadInt(rt, V(3)), 1);
  EXPECT_EQ(rt.map.mapNumber, 1);
  EXPECT_EQ(rt.player.cellX, 14);
  // The second transfer yielded while the first was pending, then waits two
  // frames for the change; the main interpreter lives through it.
  Frame();
  EXPECT_EQ(rt.map.mapNumber, 2);
  EXPECT_EQ(rt.player.cellX, 6);
  EXPECT_EQ(ReadInt(rt, V(4)), 0);
  Frames(3);
  EXPECT_EQ(ReadInt(rt, V(4)), 1);
  EXPECT_EQ(ReadInt(rt, 1000010), 0);
  WriteInt(rt, 1000010, 22);
  RunScript({Cmd(130, {-1, 1, 1, 1})});
  Frames(3);
  EXPECT_EQ(rt.map.mapNumber, 1);
  EXPECT_EQ(ReadInt(rt, 1000010), 11);
}

TEST_F(World, TransfersOfEventsAndRefusedTransfers) {
  MapData m = Blank(20, 15);
  m.events = {Event(4, 2, 2)};
  Enter(m, 5, 5);
  RunScript({Cmd(130, {4, 9, 10, -1}), Cmd(130, {77, 1, 1, -1}), testing::Let(V(9), -3), Cmd(130, {-1, 1, 1, V(9)}),
       testing::Let(V(8), 1)});
  Frame();
  EXPECT_EQ(Ev(4).cellX, 18);
  EXPECT_EQ(Ev(4).cellY, 20);
  EXPECT_FALSE(rt.map.transfer.requested);  // a map below 0 is refused
  EXPECT_EQ(ReadInt(rt, V(8)), 1);
  EXPECT_EQ(rt.map.mapNumber, 1);
}

TEST_F(World, PartyCommandPlacesAndWideOperations) {
  Enter(Blank(20, 15), 5, 5);
  auto graphics = [&] {
    std::vector<std::string> g = {rt.player.graphic};
    for (const Character& m : rt.map.party.members) g.push_back(m.graphic);
    return g;
  };
  auto set = [&](std::vector<std::string> g) {
    rt.player.graphic = g[0];
    for (int i = 0; i < 5; ++i) rt.map.party.members[static_cast<size_t>(i)].graphic = g[static_cast<size_t>(i + 1)];
  };
  set({"A", "B", "C", "D", "E", "F"});
  RunScript({Cmd(270, {1, 2}, {"T"})});  // insert at place 2
  Frame();
  EXPECT_EQ(graphics(), (std::vector<std::string>{"A", "T", "B", "C", "D", "E"}));
  RunScript({Cmd(270, {4 | (7 << 4)}), Cmd(270, {0, 0}), Cmd(270, {2, 7}, {"Z"}), Cmd(270, {4 | (1 << 4)})});
  Frame();
  EXPECT_EQ(graphics(), (std::vector<std::string>(6)));
  EXPECT_EQ(reporter.notices.size(), 2u);  // places 0 and 7
  RunScript({Cmd(270, {4 | (8 << 4)})});         // restore the remembered six
  Frame();
  EXPECT_EQ(graphics(), (std::vector<std::string>{"A", "T", "B", "C", "D", "E"}));
  set({"A", "", "B", "", "", "C"});
  RunScript({Cmd(270, {4})});  // close up: in order, no repeats
  Frame();
  EXPECT_EQ(graphics(), (std::vector<std::string>{"A", "B", "C", "", "", ""}));
}

TEST_F(World, EraseAtOnceAndWithAFade) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, 2, 2), Event(2, 4, 4)};
  Enter(m, 5, 5);
  RunScript({Cmd(173, {1, 0}), Cmd(173, {2, 10})});
  Frame();
  EXPECT_TRUE(Ev(1).erased);
  EXPECT_EQ(Ev(1).pageIndex, -1);
  EXPECT_FALSE(Ev(2).erased);
  Frames(5);
  EXPECT_GT(Ev(2).opacity, 0);
  EXPECT_LT(Ev(2).opacity, 255);
  Frames(10);
  EXPECT_TRUE(Ev(2).erased);
}

}  // namespace
}  // namespace lantern
