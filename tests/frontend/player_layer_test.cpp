#include "frontend/player_layer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "frontend/player_input.h"
#include "input/key_config.h"
#include "persistence/save_game.h"
#include "platform/headless/headless_kit.h"
#include "platform/keys.h"
#include "runtime/runtime.h"
#include "shell/game_session.h"
#include "shell/runtime_reporter.h"
#include "shell/scene.h"
#include "shell/state_dump.h"
#include "support/game_folder.h"
#include "support/headless_session.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

// A headless session whose player's layer has the given options.
struct LayerSession : HeadlessSession {
  LayerSession(const TempGame& game, PlayerOptions options, const std::string& input = {})
      : HeadlessSession(input) {
    rt.files = game.Files();
    options.readSettingsFiles = false;
    rt.playerLayer.options = std::move(options);
  }
};

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lantern-front-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// A game folder the player cannot write to: saves, Game.ini and the files
// a game writes go to the data folder, and a second run finds them there.
TEST(SaveFolder, AReadOnlyGameKeepsItsSavesInTheDataFolder) {
  TempGame game;
  GameSpec spec;
  WriteGame(game, spec);
  TempDir data;
  PlayerOptions options;
  options.gameFolderWritable = false;
  const fs::path saves = data.path / "lantern" / GameId("Fixture", game.Root().filename().string());
  {
    LayerSession s(game, options);
    s.rt.playerLayer.dirs.dataHome = data.path;
    ASSERT_EQ(s.Run(3), 0);
    EXPECT_EQ(s.rt.files.SaveRoot(), saves);
    s.rt.keyConfig.keyboard[0] = 150;
    ASSERT_TRUE(SaveGame(s.rt, 1, true, kDefaultSavePrefix));
    // Paths stay inside the folders as strictly as before.
    EXPECT_FALSE(s.rt.files.WriteAtomic("..\\escape.txt", "x").ok);
    EXPECT_TRUE(s.rt.files.WriteAtomic("Data\\note.txt", "x").ok);
  }
  EXPECT_TRUE(fs::exists(saves / "Game.ini"));
  EXPECT_TRUE(fs::exists(saves / "Data" / "note.txt"));
  EXPECT_FALSE(game.Files().ResolveLoose("Game.ini"));
  EXPECT_FALSE(game.Files().ResolveLoose("Save"));
  {
    LayerSession s(game, options);
    s.rt.playerLayer.dirs.dataHome = data.path;
    ASSERT_EQ(s.Run(2), 0);
    ASSERT_TRUE(LoadGame(s.rt, 1, LoadMode::Apply, kDefaultSavePrefix));
    ApplyPendingLoad(s.rt);
    EXPECT_EQ(s.rt.keyConfig.keyboard[0], 150);
    // Reads of the game's own files still come from the game folder.
    EXPECT_TRUE(s.rt.files.Exists("Game.dat"));
  }
}

TEST(SaveFolder, TheChoiceFollowsTheFolderAndTheCommandLine) {
  UserDirs dirs;
  dirs.dataHome = "/data";
  EXPECT_EQ(ChooseSaveFolder({}, true, dirs, "abc"), fs::path());
  EXPECT_EQ(ChooseSaveFolder({}, false, dirs, "abc"), fs::path("/data/lantern/abc"));
  EXPECT_EQ(ChooseSaveFolder("/mine", true, dirs, "abc"), fs::path("/mine"));

  // The real check, where permissions hold (root writes anyway).
  TempDir folder;
  EXPECT_TRUE(FolderWritable(folder.path));
  fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
  if (FolderWritable(folder.path)) GTEST_SKIP() << "this user writes to read-only folders";
  EXPECT_FALSE(FolderWritable(folder.path));
}

// Fast-forward changes only how fast frames pass on a real clock: a headless
// run makes the same game state and the same last frame.
TEST(FastForward, HeadlessRunsGiveTheSameDump) {
  TempGame game;
  GameSpec spec;
  spec.commonEvents.push_back(FrameCountingEvent());
  WriteGame(game, spec);
  const std::string input = "5 down Down\n40 up Down\n50 tap Z\n";
  std::string dumps[3];
  std::vector<uint32_t> frames[3];
  const std::optional<int> speeds[3] = {std::nullopt, 8, kFastForwardUnlimited};
  for (int i = 0; i < 3; ++i) {
    PlayerOptions options;
    options.fastForward = speeds[i];
    game.Remove("Game.ini");  // every run is a first start
    LayerSession s(game, options, input);
    ASSERT_EQ(s.Run(90), 0);
    dumps[i] = StateDumpJson(s.rt, s.scene, s.reporter);
    frames[i] = s.rt.renderer.Screen().pixels;
  }
  EXPECT_EQ(dumps[1], dumps[0]);
  EXPECT_EQ(dumps[2], dumps[0]);
  EXPECT_EQ(frames[2], frames[0]);
}

TEST(Screenshot, NamesFollowTheTitleAndTheTime) {
  const DateTime t{2024, 3, 7, 9, 5, 2};
  auto none = [](const fs::path&) { return false; };
  EXPECT_EQ(ScreenshotPath("/p", "Lantern Demo", t, none), fs::path("/p/Lantern/Lantern Demo/2024-03-07_09-05-02.png"));
  // Two shots in one second, and titles that are no folder names.
  auto first = [](const fs::path& p) { return p.filename() == "2024-03-07_09-05-02.png"; };
  EXPECT_EQ(ScreenshotPath("/p", "x", t, first).filename(), "2024-03-07_09-05-02_2.png");
  EXPECT_EQ(ScreenshotFolderName("../a/b\\c\n"), "_._a_b_c_");
  EXPECT_EQ(ScreenshotFolderName(".."), "Untitled");
  EXPECT_EQ(ScreenshotFolderName(""), "Untitled");
  const std::string longTitle = std::string(99, 'a') + "\xE3\x81\x82";  // a 3-byte character across the cut
  EXPECT_EQ(ScreenshotFolderName(longTitle), std::string(99, 'a'));

  TempDir dir;
  ScreenshotWriter writer;
  const fs::path path = dir.path / "Lantern" / "G" / "shot.png";
  writer.Write(Surface(640, 480, PackRgb(1, 2, 3)), path);
  EXPECT_TRUE(writer.Claimed(path));
  writer.Flush();
  auto result = writer.TakeResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_TRUE(fs::exists(path));
}

// The player's mapping sits below the game's key configuration: a key
// mapped to "confirm" gives whatever key the game has made its confirm
// button, and the layer's own keys never reach the game.
TEST(PlayerInput, MappingGoesThroughTheGamesKeyConfiguration) {
  PlayerSettings settings;
  settings.keyboard.Set({PhysicalInput::Device::Keyboard, dik::kJ}, GameInput::Confirm);
  settings.keyboard.Set({PhysicalInput::Device::Keyboard, dik::kW}, GameInput::Swallow);
  settings.keyboard.Set({PhysicalInput::Device::Keyboard, dik::kI}, GameInput::Up);
  settings.pad.Set({PhysicalInput::Device::Pad, padbits::Button(5)}, GameInput::Cancel);
  KeyConfig config;
  SetButtonKey(config, 100 + dik::kA, 0, true, nullptr);  // the game makes A its confirm key
  SetButtonKey(config, 304, 1, false, nullptr);        // and pad button 4 its cancel button

  std::array<uint8_t, 256> keys{};
  keys[dik::kJ] = keys[dik::kW] = keys[dik::kI] = keys[dik::kQ] = 1;
  keys[settings.keys.screenshot] = keys[settings.keys.settings] = 1;
  MappedInput out = MapPhysicalInput(keys, padbits::Button(5) | padbits::Button(7) | padbits::kLeft, settings, config);
  std::array<uint8_t, 256> expected{};
  expected[dik::kA] = expected[dik::kUp] = expected[dik::kQ] = 1;
  EXPECT_EQ(out.keys, expected);
  EXPECT_EQ(out.pad, padbits::Button(4) | padbits::kLeft);

  // Through a session: the layer's keys act, the game sees none of them.
  TempGame game;
  WriteGame(game, GameSpec{});
  LayerSession s(game, {}, "2 down F3\n3 up F3\n4 down F2\n");
  ASSERT_EQ(s.Run(6), 0);
  EXPECT_TRUE(s.rt.playerLayer.fastForward.toggled);
  EXPECT_TRUE(s.rt.playerLayer.fastForward.held);
  EXPECT_FALSE(s.rt.input.keys[dik::kF2] || s.rt.input.keys[dik::kF3]);
}

}  // namespace
}  // namespace lantern::testing
