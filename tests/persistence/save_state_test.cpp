// What a save record carries of the live game and what a restore puts back:
// the map's characters, the party, pictures and the interpreter's settings.
#include "persistence/save_state.h"

#include <gtest/gtest.h>

#include "persistence/save_format.h"
#include "map/occupancy.h"
#include "presentation/pictures/pictures.h"
#include "support/map_world.h"

namespace lantern::testing {
namespace {

TEST_F(World, RestoreGivesBackCharactersPartyPicturesAndSettings) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, 3, 3), Event(2, 5, 5)};
  Enter(m, 1, 1);
  SetCharacterCell(rt, Ev(2), 14, 8);
  Ev(2).graphic = "changed.png";
  Ev(2).opacity = 120;
  Ev(2).moveType = 3;
  Ev(2).keptNumbers = {7, 8};
  Ev(1).erased = true;
  SetCharacterCell(rt, rt.player, 6, 4);
  rt.player.direction = 8;
  rt.map.party.members[1].graphic = "friend.png";
  rt.map.party.history[0] = 6;
  rt.interpreter.cameraLocked = true;
  rt.interpreter.transition = {3, 40, true};
  rt.interpreter.rememberedPartyGraphics = {"a.png", "b.png"};
  rt.engine.panoramaDivisor = 3;
  rt.engine.fogDivisor = -2;
  PictureArgs text;
  text.name = "hello";
  text.x = 30;
  text.opacity = 90;
  ShowPicture(rt, 7, PictureRequestKind::ShowText, text);
  UpdatePictures(rt);

  SaveFile save;
  CaptureGame(rt, save);
  // Everything changes before the restore.
  SetCharacterCell(rt, Ev(2), 0, 0);
  rt.map.party.members[1].graphic.clear();
  rt.interpreter = InterpreterRecord{};
  ClearPictures(rt);
  RestoreGame(rt, save);

  EXPECT_EQ(Ev(2).cellX, 14);
  EXPECT_EQ(Ev(2).cellY, 8);
  EXPECT_EQ(Ev(2).fineX, 2 * rt.tileSize * 14);
  EXPECT_EQ(Ev(2).graphic, "changed.png");
  EXPECT_EQ(Ev(2).opacity, 120);
  EXPECT_EQ(Ev(2).moveType, 3);
  EXPECT_EQ(Ev(2).keptNumbers, (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(Ev(1).erased);
  // The collision index follows the restored cells.
  EXPECT_EQ(FirstInCell(rt.map.occupancy, 14, 8), 1);
  EXPECT_EQ(FirstInCell(rt.map.occupancy, 0, 0), -1);
  EXPECT_EQ(rt.player.cellX, 6);
  EXPECT_EQ(rt.player.direction, 8);
  EXPECT_TRUE(rt.player.isPlayer);
  EXPECT_EQ(rt.map.party.members[1].graphic, "friend.png");
  EXPECT_EQ(rt.map.party.history[0], 6);
  EXPECT_TRUE(rt.interpreter.cameraLocked);
  EXPECT_EQ(rt.interpreter.transition, (TransitionSetting{3, 40, true}));
  EXPECT_EQ(rt.interpreter.rememberedPartyGraphics, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(rt.engine.panoramaDivisor, 3);
  EXPECT_EQ(rt.engine.fogDivisor, -2);
  ASSERT_EQ(rt.pictures.list.size(), 1u);
  const Picture& p = rt.pictures.list[0];
  EXPECT_EQ(p.number, 7);
  EXPECT_TRUE(p.isText);
  EXPECT_EQ(p.text, "hello");
  EXPECT_EQ(p.x.target, 30);
  EXPECT_EQ(p.opacity.target, 90);
  EXPECT_FALSE(p.hidden);
  EXPECT_GT(p.cellWidth, 0);
}

// A damaged save may hold pictures out of order, twice, or with a bad
// anchor, and characters of events the map no longer has.
TEST_F(World, RestoreKeepsPicturesOrderedAndSkipsUnknownEvents) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, 3, 3)};
  Enter(m, 1, 1);
  SaveFile save;
  CaptureGame(rt, save);
  SavePicture a;
  a.number = 9;
  a.text = 1;
  a.name = "x";
  a.anchor = 77;
  SavePicture b = a;
  b.number = 2;
  save.pictures = {a, b, a};
  SaveCharacter ghost;
  ghost.eventNumber = 40;
  save.map.characters.push_back(ghost);
  RestoreGame(rt, save);
  ASSERT_EQ(rt.pictures.list.size(), 2u);
  EXPECT_EQ(rt.pictures.list[0].number, 2);
  EXPECT_EQ(rt.pictures.list[1].number, 9);
  EXPECT_EQ(rt.pictures.list[1].anchor, 0);
  EXPECT_EQ(rt.map.characters.size(), 1u);
}

// Start values are not saved: a change in progress goes on from the fresh
// record's values (x 0, opacity 255) to the saved targets, over the frames
// it had left.
TEST_F(World, AChangeInProgressGoesOnFromTheFreshStartValues) {
  Enter(Blank(20, 15), 1, 1);
  PictureArgs args;
  args.name = "hello";
  args.x = 200;
  ShowPicture(rt, 1, PictureRequestKind::ShowText, args);
  UpdatePictures(rt);
  args.x = 100;
  args.opacity = 55;
  args.duration = 60;
  MovePicture(rt, 1, args);
  for (int i = 0; i < 20; ++i) UpdatePictures(rt);
  SaveFile save;
  CaptureGame(rt, save);
  ClearPictures(rt);
  RestoreGame(rt, save);
  ASSERT_EQ(rt.pictures.list.size(), 1u);
  const Picture& p = rt.pictures.list[0];
  ASSERT_GT(p.remaining, 0);
  EXPECT_EQ(p.duration, 60);
  const PictureNow now = CurrentPictureValues(p);
  EXPECT_EQ(now.x, 100 + (0 - 100) * p.remaining / 60);
  EXPECT_EQ(now.opacity, 55 + (255 - 55) * p.remaining / 60);
}

// A damaged or edited save may hold any number in any field: each is held to
// what the running game itself gives the field, so that no later sum, cell
// number or colour overflows (the sprites are built at the end of a restore).
TEST_F(World, ARestoreHoldsEveryValueToItsRange) {
  MapData m = Blank(20, 15);
  m.events = {Event(1, 3, 3), Event(2, 4, 4)};
  Enter(m, 1, 1);
  SaveFile save;
  CaptureGame(rt, save);
  for (SaveCharacter* c : {&save.map.characters[0], &save.party.player, &save.party.followers[0]})
    c->drawOffsetY = INT32_MIN;
  save.map.characters[1].drawOffsetY = INT32_MAX;
  save.map.characters[1].tileNumber = INT32_MAX;
  save.map.cameraX = INT32_MIN;
  save.map.cameraY = INT32_MAX;
  SavePicture picture;
  picture.number = 1;
  picture.text = 1;
  picture.name = "x";
  picture.opacity = -9;
  picture.blendMode = 99;
  picture.tint = {INT32_MIN, 300, -3};
  picture.tintStart = {INT32_MAX, -256, 4};
  save.pictures = {picture};
  RestoreGame(rt, save);

  EXPECT_EQ(Ev(1).heightOffset, -kHeightOffsetLimit);
  EXPECT_EQ(rt.player.heightOffset, -kHeightOffsetLimit);
  EXPECT_EQ(rt.map.party.members[0].heightOffset, -kHeightOffsetLimit);
  EXPECT_EQ(Ev(2).heightOffset, kHeightOffsetLimit);
  EXPECT_EQ(Ev(2).tile, -1);
  EXPECT_EQ(rt.map.cameraX, -kCameraFineLimit);
  EXPECT_EQ(rt.map.cameraY, kCameraFineLimit);
  ASSERT_EQ(rt.pictures.list.size(), 1u);
  const Picture& p = rt.pictures.list[0];
  EXPECT_EQ(p.opacity.target, 0);
  EXPECT_EQ(p.blend.target, 0);
  EXPECT_EQ(p.tint[0].target, -255);
  EXPECT_EQ(p.tint[1].target, 255);
  EXPECT_EQ(p.tint[2].target, -3);
  EXPECT_EQ(p.tint[0].start, 255);
  EXPECT_EQ(p.tint[1].start, -255);
}

}  // namespace
}  // namespace lantern::testing
