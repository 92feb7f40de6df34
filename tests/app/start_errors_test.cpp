// The program's start errors, run as a player meets them: the exit status,
// what standard error says, and a game folder left as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/exit_status.h"
#include "support/game_folder.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string err;
};

// Runs the program with `args` under `env` (assignments for env(1), which
// also clears the display variables unless `env` sets them).
RunResult Lantern(const std::string& env, const std::string& args) {
  const fs::path errFile = fs::temp_directory_path() / ("lantern-start-" + std::to_string(::getpid()) + ".err");
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LANTERN_LANG " + env + " '" +
                          std::string(LANTERN_BINARY_DIR) + "/lantern' " + args + " >/dev/null 2>'" +
                          errFile.string() + "'";
  RunResult run;
  const int raw = std::system(cmd.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  fs::remove(errFile);
  return run;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kNoGameBox = "msgbox: 読み込みエラー | 基本情報データ Game.dat がありません";

struct StartError {
  const char* name;
  std::string env, args;  // "GAME" in args stands for the game folder
  int status;
  std::vector<std::string> errLines;  // each must be a whole line of standard error
  bool emptyFolder;                   // a folder without Game.dat instead of a game
};

TEST(StartErrors, StatusMessageAndAnUntouchedFolder) {
  const std::vector<StartError> cases = {
      {"no Game.dat", "", "--headless --frames 5 --game GAME Test_Of_Main", kExitNoGame, {kNoGameBox}, true},
      {"no Game.dat, English asked for",
       "LANTERN_LANG=en",
       "--headless --frames 5 --game GAME",
       kExitNoGame,
       {kNoGameBox, "translated msgbox: Read error | The basic game data Game.dat is missing"},
       true},
      {"no display", "", "--frames 5 --game GAME", kExitNoDisplay, {}, false},
      {"no game folder", "", "--headless --game GAME/absent", kExitNoGame, {}, true},
      {"unknown option", "", "--headless --fast --game GAME", kExitUsage, {}, false},
  };
  for (const StartError& c : cases) {
    SCOPED_TRACE(c.name);
    TempGame game;
    if (!c.emptyFolder) WriteGame(game, GameSpec{});
    const std::vector<std::string> before = Names(game.Root());
    std::string args = c.args;
    args.replace(args.find("GAME"), 4, "'" + game.Root().string() + "'");
    const RunResult run = Lantern(c.env, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& line : c.errLines) EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(Names(game.Root()), before) << "the start changed the game folder";
    if (c.status == kExitNoDisplay) {
      EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    }
    // Translations are asked for, never added to headless runs by the locale.
    if (c.env.empty()) {
      EXPECT_EQ(run.err.find("translated "), std::string::npos) << run.err;
    }
  }
}

// A game without its data folder ends on the database reader's box, and
// says so in English when asked.
TEST(StartErrors, MissingDataFolderEndsAsDamagedData) {
  TempGame game;
  WriteGame(game, GameSpec{});
  fs::remove_all(game.Root() / "Data");
  const RunResult run =
      Lantern("LANG=ja_JP.UTF-8 LANTERN_LANG=en", "--headless --frames 5 --game '" + game.Root().string() + "'");
  EXPECT_EQ(run.status, kExitDamagedData) << run.err;
  EXPECT_NE(run.err.find("msgbox: 読み込みエラー | データベースファイル読み込みに失敗、強制終了します。"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("translated msgbox: Read error | A database file could not be read; the game ends."),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace lantern::testing
