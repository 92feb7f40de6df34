/*
 * Tests the Game.ini launch settings at three levels: the exact bytes FormatLaunchSettings writes,
 * the rules ParseLaunchSettings reads text by, and reading and writing through a FileLayer on a
 * real folder. Expected builds the byte-exact written form; the tests compare formatter output
 * with it and also feed it back into the parser and the round trip. The GameFolder fixture gives
 * each test an empty folder of its own, and Put and Get write and read Game.ini as raw bytes.
 */
#include "shell/launch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// Game.ini as the runtime writes it: CR LF between lines, none after the
// last, the sound line's comment in Shift-JIS.
std::string Expected(int start, int soft, int window, int sound, int skip) {
  // Values appear in the order start, soft, window, sound, skip; the comment bytes after the
  // SEandBGM value are fixed and do not depend on any argument.
  return "Start=" + std::to_string(start) + "\r\nSoftModeFlag=" + std::to_string(soft) +
         "\r\nWindowModeFlag=" + std::to_string(window) + "\r\nSEandBGM=" + std::to_string(sound) +
         "  # 0:SE\xA5"
         "BGM\x82\xC8\x82\xB5 1:SE\x82\xCC\x82\xDD 2:BGM\x82\xCC\x82\xDD 3:SE+BGM\x82\xA0\x82\xE8"
         "\r\nFrameSkip=" +
         std::to_string(skip);
}

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed and the test's name, so two tests of one run
    // never share a folder.
    dir = fs::temp_directory_path() /
          ("lantern_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Anything left by an earlier run with the same seed and name is removed, so every test starts
    // with an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Binary mode writes the bytes untranslated, so a test can supply LF-only or CR LF text exactly.
  void Put(const std::string& bytes) { std::ofstream(dir / "Game.ini", std::ios::binary) << bytes; }
  std::string Get() {
    std::ifstream in(dir / "Game.ini", std::ios::binary);
    // Reads to end of file; if Game.ini cannot be opened the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST(LaunchSettings, FormatsTheExactBytes) {
  // The second call uses a negative start and a distinct value in every field, so a field written
  // into the wrong slot would show.
  EXPECT_EQ(FormatLaunchSettings(0, 0, 1, 3, 0), Expected(0, 0, 1, 3, 0));
  EXPECT_EQ(FormatLaunchSettings(-1, 1, 0, 2, 5), Expected(-1, 1, 0, 2, 5));
}

TEST(LaunchSettings, ParsesByTheReadingRules) {
  // Each row shows one rule. Absent keys read 0, except SEandBGM, which reads 3. The flag keys
  // take only their first character as a digit, so "WindowModeFlag=10" gives 1 and "FrameSkip=12"
  // gives 1. Start is read as a whole signed integer and saturates at 2147483647. A non-digit
  // reads 0. The first occurrence of a key wins.
  struct Row {
    const char* name;
    std::string text;
    LaunchSettings expected;  // start, soft, window, sound, skip
  } rows[] = {
      {"written form", Expected(0, 1, 0, 2, 4), {0, 1, 0, 2, 4}},
      {"LF only", "Start=0\nSoftModeFlag=0\nWindowModeFlag=0\nSEandBGM=1\nFrameSkip=3", {0, 0, 0, 1, 3}},
      {"spaces removed first",
       "Start = 0\r\nSoftModeFlag = 1\r\nWindowModeFlag = 1\r\nSEandBGM = 2",
       {0, 1, 1, 2, 0}},
      {"first digit only", "WindowModeFlag=10\r\nSEandBGM=21\r\nFrameSkip=12", {0, 0, 1, 2, 1}},
      {"nine is kept for the pacer to clamp", "FrameSkip=9", {0, 0, 0, 3, 9}},
      {"only the start marker", "Start=1", {1, 0, 0, 3, 0}},
      {"start takes the whole integer", "Start=10", {10, 0, 0, 3, 0}},
      {"negative start", "Start=-1\r\n", {-1, 0, 0, 3, 0}},
      {"start beyond 32 bits saturates", "Start=99999999999999999999", {2147483647, 0, 0, 3, 0}},
      {"start without digits", "Start=x", {0, 0, 0, 3, 0}},
      {"non-digits read 0", "WindowModeFlag=x\r\nSEandBGM=-1\r\nFrameSkip=z", {0, 0, 0, 0, 0}},
      {"key at the very end", "SEandBGM=", {0, 0, 0, 0, 0}},
      {"empty file", "", {0, 0, 0, 3, 0}},
      {"binary garbage", std::string("\0\xFF\x81=Start\x00=7", 12), {0, 0, 0, 3, 0}},
      {"first occurrence wins", "FrameSkip=2\r\nFrameSkip=4", {0, 0, 0, 3, 2}},
  };
  // The row's name is attached to any failure so the broken rule can be identified.
  for (const auto& row : rows) EXPECT_EQ(ParseLaunchSettings(row.text), row.expected) << row.name;
}

TEST_F(GameFolder, MissingFileGivesTheFirstStartDefaults) {
  FileLayer files(dir);
  LaunchSettings s{5, 5, 5, 5, 5};
  // The preset fives are all overwritten, so no caller value survives when there is no file.
  EXPECT_EQ(ReadLaunchSettings(files, s), -1);
  EXPECT_EQ(s, (LaunchSettings{-1, 0, 1, 3, 0}));
}

TEST_F(GameFolder, WritesBackTheHeldWindowAndSoundSettings) {
  FileLayer files(dir);
  // LF-only input; the rewritten file must still come out with CR LF, as Expected produces it.
  Put("Start=1\nSoftModeFlag=0\nWindowModeFlag=0\nSEandBGM=2\nFrameSkip=3");
  LaunchSettings held;
  ASSERT_EQ(ReadLaunchSettings(files, held), 1);
  // The three arguments become start, soft and skip; window 0 and sound 2 are carried over from
  // the settings that were read.
  ASSERT_TRUE(WriteLaunchSettings(files, held, 0, 1, 4));
  EXPECT_EQ(Get(), Expected(0, 1, 0, 2, 4));
  LaunchSettings again;
  // Read still returns 1 although the file now says Start=0, so the return value reports that the
  // file was read, not its start value.
  ASSERT_EQ(ReadLaunchSettings(files, again), 1);
  EXPECT_EQ(again, (LaunchSettings{0, 1, 0, 2, 4}));
}

TEST_F(GameFolder, AFolderNamedGameIniIsNeitherReadNorOverwritten) {
  // A directory sits where the file would be.
  fs::create_directories(dir / "Game.ini");
  FileLayer files(dir);
  LaunchSettings s;
  EXPECT_EQ(ReadLaunchSettings(files, s), -1);
  EXPECT_FALSE(WriteLaunchSettings(files, s, 0, 0, 0));
  // The failed write leaves the directory in place.
  EXPECT_TRUE(fs::is_directory(dir / "Game.ini"));
}

TEST_F(GameFolder, HugeFileIsReadOnlyAsFarAsASettingsFileGoes) {
  FileLayer files(dir);
  // FrameSkip sits at the front and SEandBGM lies past more than 4 MiB of padding. A return of 1
  // shows an oversized file still counts as read.
  Put("FrameSkip=2" + std::string(4 << 20, '#') + "SEandBGM=1");
  LaunchSettings s;
  ASSERT_EQ(ReadLaunchSettings(files, s), 1);
  EXPECT_EQ(s.frameSkip, 2);
  EXPECT_EQ(s.sound, 3);  // far beyond what is read: absent
}

}  // namespace
}  // namespace lantern
