#include "frontend/launcher.h"

#include <fstream>

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "data/game_info_io.h"
#include "platform/fonts/font_system.h"
#include "platform/headless/headless_kit.h"
#include "platform/text.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

// A folder under a TempGame's root (which the test uses as a plain folder)
// holding a game titled `title`, or an empty folder for an empty title.
fs::path MakeFolder(const TempGame& base, const fs::path& relative, const std::string& title = {}) {
  const fs::path folder = base.Root() / relative;
  fs::create_directories(folder);
  if (!title.empty()) {
    GameInfoFile info;
    info.settingBytes = {32, 8, 8, 0, 60};
    info.strings = {Utf8ToSjis(title), "0000-0000", "", "", "", "", "", ""};
    const std::vector<uint8_t> bytes = WriteGameInfoFile(info);
    std::ofstream(folder / "Game.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
  }
  return folder;
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(RecentGames, NewestFirstOnceAndDamagedFilesWarn) {
  TempGame base;
  const fs::path a = MakeFolder(base, "a"), b = MakeFolder(base, "b");
  const fs::path file = base.Root() / "state" / "lantern" / "recent";
  std::vector<std::string> warnings;
  EXPECT_TRUE(ReadRecentGames(file, warnings).empty());  // no file yet: no problem
  std::string error;
  ASSERT_TRUE(RememberRecentGame(file, a, &error)) << error;
  ASSERT_TRUE(RememberRecentGame(file, b, &error)) << error;
  ASSERT_TRUE(RememberRecentGame(file, a, &error)) << error;
  EXPECT_EQ(ReadRecentGames(file, warnings), (std::vector<fs::path>{a, b}));
  EXPECT_TRUE(warnings.empty());

  // Damaged lines and folders that are gone: one line each, the rest kept.
  WriteText(file, b.string() + "\nrelative/path\n\x01/bad\n" + (base.Root() / "gone").string() + "\n" + a.string() + "\r\n");
  EXPECT_EQ(ReadRecentGames(file, warnings), (std::vector<fs::path>{b, a}));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("2 lines are no absolute folder path"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("1 folder no longer exists"), std::string::npos) << warnings[1];

  // A huge file is not read, and remembering a game starts it afresh.
  warnings.clear();
  WriteText(file, std::string(kMaxRecentFileBytes + 1, '/'));
  EXPECT_TRUE(ReadRecentGames(file, warnings).empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("larger than 1 MiB"), std::string::npos);
  ASSERT_TRUE(RememberRecentGame(file, b, &error));
  warnings.clear();
  EXPECT_EQ(ReadRecentGames(file, warnings), std::vector<fs::path>{b});

  // At most kMaxRecentGames are kept.
  for (size_t i = 0; i < kMaxRecentGames + 3; ++i)
    ASSERT_TRUE(RememberRecentGame(file, MakeFolder(base, "many/" + std::to_string(i)), &error));
  EXPECT_EQ(ReadRecentGames(file, warnings).size(), kMaxRecentGames);
}

TEST(FindGames, LooksTwoFoldersDeepAndNamesMissingFolders) {
  TempGame base;
  MakeFolder(base, "games/Alpha", "Alpha Quest");
  MakeFolder(base, "games/Series/Beta", "ベータ");
  MakeFolder(base, "games/Empty");
  MakeFolder(base, "games/.hidden", "Hidden");
  MakeFolder(base, "single", "Single");
  std::vector<std::string> warnings;
  const fs::path quiet = base.Root() / "Games";  // ~/Games may be missing
  auto games = FindGames({quiet, base.Root() / "games", base.Root() / "single", base.Root() / "nowhere"}, quiet,
                         warnings);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].title, "Alpha Quest");
  EXPECT_EQ(games[1].title, "ベータ");
  EXPECT_EQ(games[1].folder, base.Root() / "games/Series/Beta");
  EXPECT_EQ(games[2].title, "Single");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("nowhere"), std::string::npos);
}

TEST(Launcher, CompletesFolderPaths) {
  TempGame base;
  MakeFolder(base, "games/Alpha");
  MakeFolder(base, "games/Alpine");
  MakeFolder(base, "games/Beta");
  MakeFolder(base, "games/.secret");
  const std::string root = base.Root().string();
  EXPECT_EQ(CompleteFolderPath(root + "/games/B", "/home"), root + "/games/Beta/");
  EXPECT_EQ(CompleteFolderPath(root + "/games/Al", "/home"), root + "/games/Alp");
  EXPECT_EQ(CompleteFolderPath(root + "/games/Z", "/home"), root + "/games/Z");
  EXPECT_EQ(CompleteFolderPath(root + "/games/.s", "/home"), root + "/games/.secret/");
  EXPECT_EQ(CompleteFolderPath("~/games/B", base.Root()), root + "/games/Beta/");
}

// The launcher driven like a scene through the input script: the list
// holds recent games first, Down and Z choose, and a typed folder opens.
TEST(Launcher, ChoosesAListedOrTypedGame) {
  TempGame base;
  UserDirs dirs;
  dirs.home = base.Root() / "home";
  dirs.stateHome = base.Root() / "state";
  dirs.configHome = base.Root() / "config";
  const fs::path first = MakeFolder(base, "home/Games/First", "First");
  const fs::path second = MakeFolder(base, "home/Games/Second", "Second");
  const fs::path elsewhere = MakeFolder(base, "elsewhere/Third", "Third");
  std::string error;
  ASSERT_TRUE(RememberRecentGame(RecentGamesPath(dirs), second, &error));

  auto run = [&](const std::string& script, std::vector<std::string>& warnings) {
    HeadlessKit kit;
    std::string why;
    EXPECT_TRUE(kit.LoadInputScriptText(script, why)) << why;
    FontSystem fonts;
    return RunLauncher(kit.Interfaces(), fonts, nullptr, dirs, warnings, 60);
  };
  std::vector<std::string> warnings;
  // Second is recent, so it comes first; First follows.
  EXPECT_EQ(run("2 tap Down\n4 tap Z\n", warnings), first);
  EXPECT_EQ(run("2 tap Z\n", warnings), second);
  EXPECT_EQ(run("2 tap Up\n4 tap Enter\n5 text " + elsewhere.string() + "\n", warnings), elsewhere);
  EXPECT_EQ(run("2 tap Up\n4 tap Enter\n5 text /no/such/folder\n8 close\n", warnings), std::nullopt);
  EXPECT_EQ(run("", warnings), std::nullopt);  // ran out of frames
  EXPECT_TRUE(warnings.empty());

  // A settings file naming a folder that is gone: one line, the rest listed.
  WriteText(dirs.configHome / "lantern" / "settings.ini", "[launcher]\nfolder = /no/such/games\n");
  EXPECT_EQ(run("2 tap Down\n4 tap Z\n", warnings), first);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/no/such/games"), std::string::npos);
}

// The launcher draws in the runtime's font over a plain background.
TEST(Launcher, DrawsItsList) {
  TempGame base;
  HeadlessKit kit;
  FontSystem fonts;
  LauncherScene scene(kit.Interfaces(), fonts, nullptr, {{"Game", base.Root(), true}}, base.Root());
  Surface frame;
  scene.Draw(frame);
  ASSERT_EQ(frame.width, 640);
  EXPECT_EQ(scene.Menu().rows.size(), 2u);
  EXPECT_EQ(scene.Menu().hint, base.Root().string());
  EXPECT_EQ(frame.At(kMenuLeft + 2, kMenuTop + 2), PackRgb(48, 80, 150));  // the selected row
}

}  // namespace
}  // namespace lantern::testing
