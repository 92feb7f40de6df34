/*
 * Checks the player's settings file format. A full set of settings round-trips through text and
 * through a common file plus a per-game file. Damaged or oversized files load with exactly one
 * warning line and keep whatever values were good. Folder paths and game ids are built from
 * environment lookups.
 */
#include "frontend/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/data_fixtures.h"
#include "platform/keys.h"
#include "platform/user_dirs.h"

namespace lantern {
namespace {

using testing::TempGame;
using Device = PhysicalInput::Device;

// Fills sound, picture, speed, language, layer keys, both input maps and the folder list, so the
// equality checks below compare all of them after a round trip.
PlayerSettings Everything() {
  PlayerSettings s;
  s.musicVolume = 35;
  s.effectVolume = 0;
  s.scale = ScaleMode::SharpBilinear;
  s.fullscreen = true;
  s.frameSkip = 5;
  s.language = "ja_JP.UTF-8";
  s.fastForwardSpeed = kFastForwardUnlimited;
  // A key code of 0 switches the screenshot key off, and the text form must keep that.
  s.keys.screenshot = 0;
  s.keys.fastForwardHold = dik::kTab;
  s.keyboard.Set({Device::Keyboard, dik::kW}, GameInput::Up);
  s.keyboard.Set({Device::Keyboard, dik::kZ}, GameInput::Cancel);
  s.keyboard.Set({Device::Keyboard, 0xE5}, GameInput::Swallow);  // a key without a script name
  s.pad.Set({Device::Pad, padbits::Button(5)}, GameInput::Confirm);
  s.pad.Set({Device::Pad, padbits::kUp}, GameInput::F12);
  s.gameFolders = {"/srv/games", "/home/player/more games"};
  return s;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(PlayerSettings, RoundTripsThroughTextAndFiles) {
  const PlayerSettings s = Everything();
  PlayerSettings back;
  // An empty string means the text applied without any complaint.
  EXPECT_EQ(ApplySettingsText(FormatSettings(s), back), "");
  EXPECT_EQ(back, s);

  TempGame dir;
  const auto common = dir.Root() / "lantern" / "settings.ini", game = dir.Root() / "lantern" / "games" / "g.ini";
  // This differs from the common settings in scale, settings key and the Z binding, so the game
  // file has something of its own to hold.
  PlayerSettings forGame = s;
  forGame.scale = ScaleMode::Integer;
  forGame.keys.settings = 0;  // switched off for this game; the pad still opens the settings
  forGame.keyboard.Clear({Device::Keyboard, dik::kZ});
  std::string error;
  ASSERT_TRUE(SaveCommonSettings(common, s, &error)) << error;
  ASSERT_TRUE(SaveGameSettings(game, forGame, s, &error)) << error;
  // The loader reads both files and returns the common and per-game settings separately.
  LoadedSettings loaded = LoadPlayerSettings(common, game);
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(loaded.common, s);
  EXPECT_EQ(loaded.game, forGame);

  // A game that changes nothing keeps no file.
  ASSERT_TRUE(SaveGameSettings(game, s, s, &error));
  EXPECT_FALSE(std::filesystem::exists(game));
}

TEST(PlayerSettings, DamagedFilesWarnOnceAndKeepWhatIsGood) {
  struct Case {
    const char* name;
    std::string text;
    PlayerSettings expected;
  };
  PlayerSettings goodMusic;
  goodMusic.musicVolume = 40;
  // The key sections that clash or leave no confirm key fall back to the defaults, while the music
  // volume of 40 from the same file still loads.
  PlayerSettings noKeyChange = goodMusic;
  // Each case has several faults, yet each expects a single warning.
  const Case cases[] = {
      {"bad values", "[sound]\nmusic-volume = 40\neffect-volume = 300\n[picture]\nscale = huge\n", goodMusic},
      {"garbage lines",
       std::string("\x01\xff") + std::string(1, '\0') + "zz\n[sound\n[sound]\nmusic-volume=40\nnonsense\n[keyboard]\nW = jump\n",
       goodMusic},
      {"clashing keys", "[sound]\nmusic-volume = 40\n[layer-keys]\nscreenshot = F1\n", noKeyChange},
      {"no way to confirm", "[sound]\nmusic-volume=40\n[keyboard]\nZ = none\nEnter = none\nSpace = cancel\n",
       noKeyChange},
  };
  TempGame dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.Root() / "settings.ini", c.text);
    LoadedSettings loaded = LoadPlayerSettings(dir.Root() / "settings.ini", {});
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0].find('\n'), std::string::npos);
    EXPECT_EQ(loaded.common, c.expected);
  }

  // Huge: not read at all.
  WriteFile(dir.Root() / "settings.ini", std::string(kMaxSettingsFileBytes + 1, '#'));
  // One byte over the limit is refused before parsing, so the common settings stay at their
  // defaults.
  LoadedSettings huge = LoadPlayerSettings(dir.Root() / "settings.ini", {});
  ASSERT_EQ(huge.warnings.size(), 1u);
  EXPECT_NE(huge.warnings[0].find("1 MiB"), std::string::npos);
  EXPECT_EQ(huge.common, PlayerSettings{});

  // A folder where the file should be, and a missing file (no warning).
  std::filesystem::create_directories(dir.Root() / "folder.ini");
  // A folder at the path warns; a missing file is an ordinary first run.
  EXPECT_EQ(LoadPlayerSettings(dir.Root() / "folder.ini", {}).warnings.size(), 1u);
  EXPECT_TRUE(LoadPlayerSettings(dir.Root() / "missing.ini", {}).warnings.empty());
}

TEST(PlayerSettings, PlacesAndGameIds) {
  // Only HOME is set, and the relative XDG_CONFIG_HOME is ignored, so the paths fall back to
  // /home/p/.config and /home/p/.local/share.
  UserDirs dirs = UserDirsFrom([](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "HOME") return "/home/p";
    if (std::string_view(name) == "XDG_CONFIG_HOME") return "relative/ignored";
    return std::nullopt;
  });
  EXPECT_EQ(CommonSettingsPath(dirs), "/home/p/.config/lantern/settings.ini");
  EXPECT_EQ(dirs.dataHome, "/home/p/.local/share");
  const std::string id = GameId("Lantern Demo", "demo");
  EXPECT_EQ(id.size(), 12u);
  EXPECT_EQ(GameSettingsPath(dirs, id), "/home/p/.config/lantern/games/" + id + ".ini");
  EXPECT_NE(id, GameId("Lantern Demo", "demo2"));
  // Title and folder are not simply joined, since "ab"+"c" and "a"+"bc" give different ids.
  EXPECT_NE(GameId("ab", "c"), GameId("a", "bc"));
}

}  // namespace
}  // namespace lantern
