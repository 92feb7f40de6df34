// A game packed with lantern-tool pack reads exactly like the unpacked game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/archive/archive_layer.h"
#include "data/database_io.h"
#include "data/game_info.h"
#include "data/game_info_io.h"
#include "data_fixtures.h"
#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using testing::AddType;
using testing::EmptyDatabase;
using testing::TempGame;

const fs::path kTool = fs::path(LANTERN_BINARY_DIR) / "lantern-tool";

// Runs lantern-tool with all output discarded and returns its exit status, or -1 when it did not
// exit normally.
int Tool(const std::string& args) {
  std::string cmd = "'" + kTool.string() + "' " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The user database as LoadDatabase sees it, written back to bytes.
std::vector<uint8_t> LoadUserDatabase(const FileLayer& files) {
  testing::RecordingReporter reporter;
  DatabaseSet set;
  ResetDatabase(set, set.user);
  LoadResult r = LoadDatabase(set, set.user, kUserDatabaseStem, files, reporter);
  // Any error box raised while loading counts as a test failure.
  for (const auto& [caption, text] : reporter.boxes) ADD_FAILURE() << caption << ": " << text;
  if (!r.Ok()) return {};
  // Writing the loaded database back to bytes gives a value that compares directly between the
  // loose and the packed game.
  return WriteDatabaseDat(set.user, {});
}

TEST(ArchivePackedGame, LoadsLikeTheLooseGame) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "lantern-tool has not been built";
  // Runs once with a Shift-JIS key and once with an empty key.
  for (std::string key : {std::string(LANTERN_SJIS("秘密の鍵ABCDEFGH")), std::string()}) {
    TempGame game;
    GameInfoFile info;
    info.settingBytes = {32, 8, 8, 0, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0};
    info.strings = {"title", "0000-0000", "", "", "", "", "", ""};
    info.archiveKey = key;
    game.Write("Game.dat", WriteGameInfoFile(info));
    Database user = EmptyDatabase();
    AddType(user, {{1000, "hp"}, {2000, LANTERN_SJIS("名前")}},
            {{10, LANTERN_SJIS("勇者")}, {20, std::string(1500, 'x')}});
    testing::WriteDatabase(game, kUserDatabaseStem, user);
    const auto loose = LoadUserDatabase(game.Files());
    ASSERT_FALSE(loose.empty());

    const fs::path data = game.Root() / "Data";
    ASSERT_EQ(Tool("pack " + Q(data) + " " + Q(game.Root() / "Data.zarn") + " --key-from " +
                   Q(game.Root() / "Game.dat")),
              0);
    ASSERT_EQ(Tool("unpack " + Q(game.Root() / "Data.zarn") + " " + Q(game.Root() / "Unpacked") + " --key-from " +
                   Q(game.Root() / "Game.dat")),
              0);
    // Unpacking must give back the database file byte for byte.
    EXPECT_EQ(ReadWholeFile(game.Root() / "Unpacked/BasicData/DataBase.dat"),
              ReadWholeFile(data / "BasicData/DataBase.dat"));
    // With the loose Data folder gone, the final load can only read from the archive.
    fs::remove_all(data);

    // Start-up: the key string as the game's basic information yields it.
    testing::RecordingReporter reporter;
    GameInfo loaded;
    ASSERT_TRUE(LoadGameInfo(loaded, "Game.dat", game.Files(), reporter).Ok());
    FileLayer files(game.Root());
    // The key passed is the one read back from Game.dat rather than the local one, as at start-up.
    auto archives = UseArchives(files, "zarn", loaded.ArchiveKey());
    EXPECT_EQ(LoadUserDatabase(files), loose);
  }
}

}  // namespace
}  // namespace lantern
