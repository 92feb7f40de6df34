// Seed inputs of the save-file and save-load fuzz targets, made by our
// writers. Run with LANTERN_WRITE_FUZZ_SEEDS=1 to (re)write them into
// fuzz/corpus/.
#include <gtest/gtest.h>

#include "map/map_state.h"
#include "persistence/save_format.h"
#include "persistence/save_game.h"
#include "platform/headless/headless_kit.h"
#include "presentation/pictures/pictures.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/fuzz_seeds.h"
#include "support/save_load_game.h"

namespace lantern {
namespace {

TEST(SaveFuzzSeeds, AreWhatTheWriterMakes) {
  SaveFile plain;
  plain.title = "seed";
  plain.variables.store.sets = {{1, 2}};
  plain.variables.store.strings = {"s"};
  plain.map.characters.resize(1);
  plain.map.characters[0].route.steps = {{1, {2}, "t"}};
  plain.party.followers.resize(1);
  plain.pictures.resize(1);
  TypeData type;
  type.fieldCodes = {1000, 2000};
  type.numberSlots = type.textSlots = 1;
  type.entryCount = 1;
  type.numbers = {3};
  type.texts = {"x"};
  plain.changeable.types = {type};
  plain.replay = {{kReplayStartSeed, 1}, {5, 0x10}, {kReplayCheckpoint, 2}};
  SaveFile scrambled = plain;
  scrambled.header = MakeSaveHeader(1);
  SaveFile old = plain;
  old.version = 96;
  testing::CheckFuzzSeeds({{"save_file_fuzz/plain", WriteSaveFile(plain)},
                           {"save_file_fuzz/scrambled", WriteSaveFile(scrambled)},
                           {"save_file_fuzz/version96", WriteSaveFile(old)}});
}

// Real saves of the save-load target's game after 40 frames of play: the map
// characters on their way, then followers, a forced route and pictures in
// the middle of a move. Written plain (zero seeds), so that the fuzzer's
// changes pass the checksum.
TEST(SaveLoadFuzzSeeds, AreSavesOfThePlayedGame) {
  testing::TempGame game;
  testing::WriteSaveLoadGame(game);
  HeadlessKit kit;
  kit.SetLineSink([](std::string_view) {});
  Runtime rt;
  testing::RecordingReporter reporter;
  rt.kit = kit.Interfaces();
  rt.files = game.Files();
  rt.reporter = &reporter;
  Scene scene;
  SessionOptions options;
  options.frameLimit = 40;
  ASSERT_EQ(RunGame(rt, scene, options, [] { return true; }), 0);

  std::map<std::string, std::vector<uint8_t>> seeds;
  auto seed = [&](const std::string& name) {
    ASSERT_TRUE(SaveGame(rt, 1, true, kDefaultSavePrefix));
    SaveFile save;
    ASSERT_TRUE(ReadSaveFile(*game.Files().Read("Save\\SaveData01.sav"), save).Ok());
    save.header = {};
    seeds["save_load_fuzz/" + name] = WriteSaveFile(save);
  };
  seed("characters");

  for (Character& member : rt.map.party.members) member.graphic = testing::kSaveLoadSheet;
  Character& walker = *FindEventCharacter(rt.map, 2);
  RouteState& route = walker.route;
  route.saved = route.current;
  route.savedIndex = route.index;
  route.current = FindEventCharacter(rt.map, 1)->route.current;
  route.index = 2;
  route.forced = true;
  seed("followers-and-forced-route");

  PictureArgs card;
  card.name = testing::kSaveLoadPicture;
  card.splitAcross = 4;
  card.splitDown = 2;
  card.pattern = 3;
  ShowPicture(rt, 2, PictureRequestKind::ShowImage, card);
  PictureArgs text;
  text.name = "seed";
  ShowPicture(rt, 5, PictureRequestKind::ShowText, text);
  UpdatePictures(rt);
  card.x = 200;
  card.zoom = 150;
  card.angle = 900;
  card.colour = 0x64FF64;
  card.duration = 30;
  MovePicture(rt, 2, card);
  for (int i = 0; i < 10; ++i) UpdatePictures(rt);
  seed("pictures");
  testing::CheckFuzzSeeds(seeds);
}

}  // namespace
}  // namespace lantern
