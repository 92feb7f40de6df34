// Reads files made by the independent writer of the acceptance sample
// (shared/acceptance/gamegen.py beside the checkout), when it is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "data/database.h"
#include "data/game_info.h"
#include "data_fixtures.h"
#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;


// The embedded Python script gets the gamegen folder as its first argument and the game folder to
// write as its second; it sets the title, tile size, frame rate and archive key, writes a user
// database of three types with differing heads and naming modes, and a changeable database with an
// explicit version and end marker.
constexpr const char* kScript = R"PY(
import sys
sys.path.insert(0, sys.argv[1])
from gamegen import *
g = Game(title="冒険の書", tile_size=16, fps=30)
g.info.key = b"k3y"
g.udb = Database([
    DbType([Field(1000, "hp", initial=5), Field(2000, "名前"), Field(0, "none"), Field(1001, "mp", initial=7)],
           [[10, "勇者", 0, 20], [11, "魔法使い", 0, 21]], name="heroes", head="count"),
    DbType([Field(2000, "t")], [["a"]], head=-1),
    DbType([Field(1000, "n", initial=9)], [], head=-5, naming_mode=1),
])
g.cdb = Database([DbType([Field(1000, "v")], [[3]], entry_names=["first"])], version=0xC0, end_marker=0xC1)
g.write(sys.argv[2])
)PY";

TEST(AcceptanceFiles, LoadFilesOfTheIndependentWriter) {
  testing::TempGame game;
  // A non-empty reason means the writer could not run, so the test is skipped rather than failed.
  if (std::string why = testing::RunIndependentWriter(game, kScript); !why.empty()) GTEST_SKIP() << why;

  testing::RecordingReporter reporter;
  GameInfo info;
  ASSERT_TRUE(LoadGameInfo(info, "Game.dat", game.Files(), reporter).Ok());
  EXPECT_TRUE(reporter.notices.empty());
  EXPECT_EQ(SjisToUtf8(info.Title()), "冒険の書");
  EXPECT_EQ(info.Setting(kSettingTileSize), 16);
  // The script's fps=30 must be read back as a frame divider of 2.
  EXPECT_EQ(info.FrameDivider(), 2);
  EXPECT_EQ(info.ArchiveKey(), "k3y");

  DatabaseSet set;
  // Each slot is reset before its file is loaded, pairing every database of the set with its own
  // file stem.
  for (auto [db, stem] : {std::pair{&set.system, kSystemDatabaseStem}, {&set.user, kUserDatabaseStem},
                          {&set.changeable, kChangeableDatabaseStem}}) {
    ResetDatabase(set, *db);
    EXPECT_TRUE(LoadDatabase(set, *db, stem, game.Files(), reporter).Ok()) << stem;
  }
  EXPECT_TRUE(reporter.boxes.empty());
  DbErrors errors;
  const Database& user = set.user;
  // Arguments are type, entry, field: type 0, entry 1 ("魔法使い"), field 3 ("mp") holds 21 as written
  // by the script.
  EXPECT_EQ(GetNumber(user, 0, 1, 3, errors), 21);
  EXPECT_EQ(SjisToUtf8(GetText(user, 0, 0, 1, errors)), "勇者");
  // The script's head="count" comes back as layout marker -2, while numeric heads are kept as
  // given.
  EXPECT_EQ(user.types[0].layoutMarker, -2);
  EXPECT_EQ(user.types[1].layoutMarker, -1);
  EXPECT_EQ(user.types[2].layoutMarker, -5);
  EXPECT_EQ(user.types[2].entryNameMode, 1);
  EXPECT_EQ(GetNumber(user, 2, 0, 0, errors), 9);  // no entries: the initial value, with a notice
  // The empty type's read above is counted here as exactly one read error.
  EXPECT_EQ(errors.readError, 1);
  EXPECT_EQ(SjisToUtf8(user.definitions[0].fieldNames[1]), "名前");
  EXPECT_EQ(set.changeable.definitions[0].entryNames, std::vector<std::string>{"first"});
  EXPECT_EQ(GetNumber(set.changeable, 0, 0, 0, errors), 3);
  EXPECT_EQ(GetNumber(set.system, 7, 1, 0, errors), 5);  // start x
}

}  // namespace
}  // namespace lantern
