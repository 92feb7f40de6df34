#include "frontend/settings_scene.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "frontend/launcher.h"
#include "frontend/player_layer.h"
#include "platform/fonts/font_system.h"
#include "platform/headless/headless_kit.h"
#include "platform/keys.h"
#include "runtime/runtime.h"
#include "shell/game_session.h"
#include "shell/runtime_reporter.h"
#include "shell/scene.h"
#include "shell/state_dump.h"
#include "support/game_folder.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

// A game that counts the frames its logic runs in variable 0.
void WriteCountingGame(const TempGame& game) {
  GameSpec spec;
  spec.commonEvents.push_back(FrameCountingEvent());
  WriteGame(game, spec);
}

// A headless session driven by an input script, whose player's files live
// in a folder of its own.
struct SceneSession {
  SceneSession(const TempGame& game, const fs::path& config, const std::string& input) {
    std::string error;
    EXPECT_TRUE(kit.LoadInputScriptText(input, error)) << error;
    kit.SetLineSink([](std::string_view) {});
    rt.kit = kit.Interfaces();
    rt.files = game.Files();
    rt.reporter = &reporter;
    rt.playerLayer.dirs.configHome = config;
    rt.playerLayer.options.readSettingsFiles = !config.empty();
    rt.playerLayer.options.gameFolderWritable = true;
  }
  int Run(int64_t frames) {
    SessionOptions options;
    options.frameLimit = frames;
    options.pacing = false;
    return RunGame(rt, scene, options, [] { return true; });
  }
  std::string Dump() { return StateDumpJson(rt, scene, reporter); }
  HeadlessKit kit;
  Runtime rt;
  RuntimeReporter reporter{rt.kit};
  Scene scene;
};

// A file's text ("" when it cannot be read).
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// F1 opens the scene, Left lowers the music volume, F1 again closes it:
// the common file holds the change, the game ran no logic while the scene
// was open, and what it drew shows the scene.
TEST(SettingsScene, F1ChangesAreAppliedSavedAndTheGameWaits) {
  TempGame game;
  WriteCountingGame(game);
  TempGame config;  // a plain folder for the player's files
  SceneSession plain(game, {}, "");
  ASSERT_EQ(plain.Run(30), 0);
  game.Remove("Game.ini");

  SceneSession s(game, config.Root(), "3 tap F1\n8 tap Left\n12 tap F1\n");
  s.rt.playerLayer.dirs.stateHome = config.Root() / "state";
  ASSERT_EQ(s.Run(30), 0);
  EXPECT_FALSE(SettingsSceneOpen(s.rt));
  EXPECT_EQ(s.rt.playerLayer.settings.musicVolume, 90);
  EXPECT_EQ(s.rt.playerLayer.common.musicVolume, 90);
  // Frames 4 to 12 belonged to the scene.
  EXPECT_EQ(ReadInt(s.rt, V(0)), ReadInt(plain.rt, V(0)) - 9);
  EXPECT_NE(s.Dump().find("\"frame\": 30"), std::string::npos);
  EXPECT_NE(ReadText(config.Root() / "lantern" / "settings.ini").find("music-volume = 90"), std::string::npos);
  EXPECT_FALSE(fs::exists(GameSettingsPath(s.rt.playerLayer.dirs, s.rt.playerLayer.gameId)));
  // A game that starts becomes the launcher's most recent one.
  std::vector<std::string> warnings;
  EXPECT_EQ(ReadRecentGames(RecentGamesPath(s.rt.playerLayer.dirs), warnings), std::vector<fs::path>{game.Root()});
}

TEST(SettingsScene, IsDrawnOverTheDimmedGame) {
  TempGame game;
  WriteCountingGame(game);
  SceneSession s(game, {}, "3 tap F1\n");
  ASSERT_EQ(s.Run(6), 0);
  ASSERT_TRUE(SettingsSceneOpen(s.rt));
  EXPECT_TRUE(s.kit.MouseVisible());
  const Surface& shown = s.kit.LastFrame();
  ASSERT_EQ(shown.width, 640);
  // The selected row's bar, and text on it.
  const uint32_t bar = shown.At(kMenuLeft + kMenuWidth - 2, kMenuTop + 2);
  EXPECT_EQ(bar, PackRgb(48, 80, 150));
  int lit = 0;
  for (int y = kMenuTop; y < kMenuTop + kMenuRowHeight; ++y)
    for (int x = kMenuLeft; x < kMenuLeft + 200; ++x) lit += (shown.At(x, y) & 0xFFFFFF) > 0xC0C0C0;
  EXPECT_GT(lit, 20);
  // The game's own frame stays as the game drew it (screenshots never hold the scene).
  EXPECT_NE(s.rt.renderer.Screen().pixels, shown.pixels);
}

// Escape with changes asks; "save without closing" keeps everything as it
// was, and the key that closed the scene never reaches the game.
TEST(SettingsScene, CancelAsksAndDiscards) {
  TempGame game;
  WriteCountingGame(game);
  TempGame config;  // a plain folder for the player's files
  SceneSession s(game, config.Root(), "3 tap F1\n6 tap Left\n8 tap Escape\n10 tap Down\n12 down Z\n20 up Z\n");
  ASSERT_EQ(s.Run(16), 0);
  EXPECT_FALSE(SettingsSceneOpen(s.rt));
  EXPECT_EQ(s.rt.playerLayer.settings.musicVolume, 100);
  EXPECT_FALSE(fs::exists(config.Root() / "lantern" / "settings.ini"));
  EXPECT_FALSE(s.rt.input.keys[dik::kZ]);
}

// A key pressed on the keyboard page is bound to what the player chooses,
// only for this game, and reaches the game as that input at once.
TEST(SettingsScene, BindsAPressedKeyForThisGame) {
  TempGame game;
  WriteCountingGame(game);
  TempGame config;  // a plain folder for the player's files
  std::string input = "3 tap F1\n";
  for (int frame = 5; frame <= 19; frame += 2) input += std::to_string(frame) + " tap Down\n";
  input +=
      "21 tap Z\n"                         // the keyboard page
      "23 tap Z\n25 tap W\n"               // bind a key: W
      "27 tap Down\n29 tap Z\n"            // ... to "down"
      "31 tap Escape\n"                    // back to the main page
      "33 tap Down\n35 tap Down\n37 tap Z\n"  // the scope: this game only
      "39 tap F1\n"
      "43 down W\n";
  SceneSession s(game, config.Root(), input);
  ASSERT_EQ(s.Run(45), 0);
  EXPECT_FALSE(SettingsSceneOpen(s.rt));
  EXPECT_EQ(s.rt.playerLayer.settings.keyboard.Find({PhysicalInput::Device::Keyboard, dik::kW}), GameInput::Down);
  EXPECT_TRUE(s.rt.input.keys[dik::kDown]);
  EXPECT_FALSE(s.rt.input.keys[dik::kW]);
  const fs::path gameFile = GameSettingsPath(s.rt.playerLayer.dirs, s.rt.playerLayer.gameId);
  EXPECT_NE(ReadText(gameFile).find("W = down"), std::string::npos);
  EXPECT_FALSE(fs::exists(config.Root() / "lantern" / "settings.ini"));
}

// A layer key that would clash is refused and the reason shown; the keys
// stay as they were.
TEST(SettingsScene, RefusesAClashingKey) {
  TempGame game;
  WriteCountingGame(game);
  std::string input = "3 tap F1\n";
  for (int frame = 5; frame <= 17; frame += 2) input += std::to_string(frame) + " tap Down\n";
  input += "19 tap Z\n"                // the layer keys' page
           "21 tap Z\n23 tap F2\n";   // the settings key: F2, fast-forward's
  SceneSession s(game, {}, input);
  ASSERT_EQ(s.Run(25), 0);
  const SettingsSceneState& state = s.rt.playerLayer.settingsScene;
  ASSERT_TRUE(state.open);
  EXPECT_EQ(state.page, SettingsPage::LayerKeys);
  EXPECT_EQ(state.edited.keys.settings, dik::kF1);
  EXPECT_NE(state.refusal.find("F2"), std::string::npos);
  EXPECT_TRUE(state.menu.hintIsWarning);
}

// A value the command line gave for this run is not saved unless the
// player changed it.
TEST(SettingsScene, CommandLineValuesAreNotSaved) {
  PlayerLayer layer;
  layer.options.scale = ScaleMode::Stretch;
  layer.options.fullscreen = true;
  PlayerSettings files;  // aspect, windowed
  PlayerSettings original = files;
  original.scale = ScaleMode::Stretch;
  original.fullscreen = true;
  PlayerSettings edited = original;
  edited.fullscreen = false;  // changed by the player
  edited.musicVolume = 40;
  const PlayerSettings saved = SettingsToSave(layer, edited, original, files);
  EXPECT_EQ(saved.scale, ScaleMode::Aspect);
  EXPECT_FALSE(saved.fullscreen);
  EXPECT_EQ(saved.musicVolume, 40);
}

TEST(LayerMenu, ControlsRepeatAndFollowTheMouse) {
  LayerMenu menu;
  menu.rows.resize(40);
  MenuControls controls;
  MenuInput in;
  in.mouse = {-1, -1, 0, 0};
  controls.Reset(in);
  in.keys[dik::kDown] = 1;
  int moves = 0;
  for (int frame = 0; frame < 40; ++frame)
    if (MoveInMenu(menu, controls.Update(in, menu))) ++moves;
  EXPECT_EQ(moves, 1 + 1 + (40 - 1 - 20) / 4);  // the press, then a repeat after 20 frames and every fourth
  EXPECT_EQ(menu.selected, moves);
  EXPECT_LE(menu.top, menu.selected);
  EXPECT_GT(menu.top + kMenuVisibleRows, menu.selected);

  in.keys = {};
  in.mouse = {kMenuLeft + 10, kMenuTop + 2 * kMenuRowHeight + 3, 0, 0};
  EXPECT_EQ(controls.Update(in, menu), MenuCommand::None);
  EXPECT_EQ(menu.selected, menu.top + 2);
  in.mouse.buttons = 1;
  EXPECT_EQ(controls.Update(in, menu), MenuCommand::Confirm);
  in.mouse.buttons = 2;
  EXPECT_EQ(controls.Update(in, menu), MenuCommand::Cancel);

  MenuInput before = in;
  in.keys[dik::kQ] = 1;
  in.pad = padbits::Button(3);
  auto press = FirstNewPress(in, before);
  ASSERT_TRUE(press);
  EXPECT_EQ(*press, (PhysicalInput{PhysicalInput::Device::Keyboard, dik::kQ}));
  in.keys = before.keys;
  EXPECT_EQ(FirstNewPress(in, before), (PhysicalInput{PhysicalInput::Device::Pad, padbits::Button(3)}));
}

}  // namespace
}  // namespace lantern::testing
