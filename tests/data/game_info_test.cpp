/*
 * Tests reading Game.dat into GameInfo: defaults, plain and scrambled files, a missing file, a
 * wrong marker, short lists and damaged files. The GameInfoLoad fixture writes the bytes, resets
 * info to its defaults and calls LoadGameInfo, so each load starts clean. Damage never fails the
 * load: it still returns Ok with one notice, and a missing file is the only fatal case, with exit
 * status 0. WriteGameInfoFile builds every input, and ReadGameInfoFile is called directly where
 * only success or failure matters.
 */
#include <gtest/gtest.h>

#include "data/game_info.h"
#include "data/game_info_io.h"
#include "data_fixtures.h"
#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::RecordingReporter;
using testing::TempGame;

// The notice every damaged file gives, compared whole.
const char* const kDamagedNotice = "基本情報データ Game.dat が破損しています";

GameInfoFile SampleFile() {
  GameInfoFile f;
  // Byte 0 is the tile size 16 and byte 4 the frames per second, 30, which give a frame divider of
  // 2.
  f.settingBytes = {16, 4, 4, 1, 30, 0, 2, 5, 1, 1, 2, 8, 9, 0, 1, 77};
  f.strings = {LANTERN_SJIS("冒険"), "1234-5678", "stored", "Font A", "Font B", "Font C", "Font D", "hero.png"};
  f.numbers = {1, -2, 300};
  // The key is expected in place of the stored string 2, "stored".
  f.archiveKey = "secret-key!!";
  return f;
}

class GameInfoLoad : public ::testing::Test {
 protected:
  LoadResult Load(std::span<const uint8_t> bytes) {
    game.Write("Game.dat", bytes);
    info = GameInfo{};
    return LoadGameInfo(info, "Game.dat", game.Files(), reporter);
  }
  TempGame game;
  RecordingReporter reporter;
  GameInfo info;
};

TEST(GameInfoDefaults, MatchTheTable) {
  GameInfo info;
  // Fifteen default setting bytes; byte 4, frames per second, is 0.
  EXPECT_EQ(info.settingBytes, (std::vector<int8_t>{32, 8, 8, 0, 0, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0}));
  ASSERT_EQ(info.strings.size(), 8u);
  EXPECT_EQ(SjisToUtf8(info.Title()), "新規ゲーム名");
  EXPECT_EQ(info.strings[1], "0000-0000");
  EXPECT_EQ(info.ArchiveKey(), "");
  EXPECT_TRUE(info.numbers.empty());
  // The frames-per-second byte defaults to 0, which reads as 60.
  EXPECT_EQ(info.FramesPerSecond(), 60);
  EXPECT_EQ(info.FrameDivider(), 1);
}

TEST_F(GameInfoLoad, ReadsPlainAndScrambledFiles) {
  for (std::array<uint8_t, 3> seeds : {std::array<uint8_t, 3>{0, 0, 0}, {1, 0, 0}, {200, 13, 77}}) {
    GameInfoFile file = SampleFile();
    // The seeds go into header bytes 0, 8 and 6; the other header bytes are 9.
    file.header = {seeds[0], 9, 9, 9, 9, 9, seeds[2], 9, seeds[1], 9};
    auto bytes = WriteGameInfoFile(file);
    ASSERT_TRUE(Load(bytes).Ok());
    EXPECT_TRUE(reporter.notices.empty());
    // All sample bytes are below 128, so the signed copy keeps their values.
    std::vector<int8_t> settings(file.settingBytes.begin(), file.settingBytes.end());
    EXPECT_EQ(info.settingBytes, settings);
    EXPECT_EQ(info.Title(), file.strings[0]);
    EXPECT_EQ(info.strings[7], "hero.png");
    EXPECT_EQ(info.ArchiveKey(), "secret-key!!");  // replaces the stored string 2
    EXPECT_EQ(info.numbers, (std::vector<int16_t>{1, -2, 300}));
    EXPECT_EQ(info.FramesPerSecond(), 30);
    EXPECT_EQ(info.FrameDivider(), 2);
    if (seeds[0]) {
      // The body is really scrambled, and the file reads back the same.
      GameInfoFile plainFile = file;
      plainFile.header = {};
      auto plain = WriteGameInfoFile(plainFile);
      EXPECT_NE(std::vector<uint8_t>(bytes.begin() + 10, bytes.end()),
                std::vector<uint8_t>(plain.begin() + 10, plain.end()));
      GameInfoFile back;
      auto copy = bytes;
      ASSERT_TRUE(ReadGameInfoFile(copy, back));
      // Writing what was read gives the same bytes, header and scrambling included.
      EXPECT_EQ(WriteGameInfoFile(back), bytes);
    }
  }
}

TEST_F(GameInfoLoad, MissingFile) {
  LoadResult r = LoadGameInfo(info, "Game.dat", game.Files(), reporter);
  EXPECT_TRUE(r.IsFatal());
  // Exit status 0 here, unlike the database loader's 1.
  EXPECT_EQ(r.exitStatus, 0);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "読み込みエラー");
  EXPECT_EQ(reporter.boxes[0].second, "基本情報データ Game.dat がありません");
}

TEST_F(GameInfoLoad, WrongMarkerNoticesAndKeepsWhatWasRead) {
  GameInfoFile file = SampleFile();
  // 0xC1 is a wrong marker here; the rest of the file is still used.
  file.marker = 0xC1;
  ASSERT_TRUE(Load(WriteGameInfoFile(file)).Ok());
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, kDamagedNotice);
  EXPECT_EQ(reporter.notices[0].second, "");
  EXPECT_EQ(info.ArchiveKey(), "secret-key!!");
  EXPECT_EQ(info.Setting(kSettingTileSize), 16);
}

TEST_F(GameInfoLoad, ShortListsKeepDefaults) {
  GameInfoFile file;
  file.settingBytes = {32, 8, 8, 0, 60};
  // Ten strings, more than the eight defaults, so the list grows to ten.
  file.strings = {std::string(), "x", "", "", "", "", "", "", "ninth", "tenth"};  // title: only the NUL
  file.archiveKey = "";
  ASSERT_TRUE(Load(WriteGameInfoFile(file)).Ok());
  EXPECT_TRUE(reporter.notices.empty());
  // The five given bytes, then the defaults from byte 5 on.
  EXPECT_EQ(info.settingBytes, (std::vector<int8_t>{32, 8, 8, 0, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0}));
  ASSERT_EQ(info.strings.size(), 10u);
  EXPECT_EQ(info.Title(), "");
  EXPECT_EQ(info.strings[9], "tenth");
  EXPECT_EQ(info.ArchiveKey(), "");

  // Fewer than five setting bytes: the frames-per-second byte stays 0 and reads as 60.
  file.settingBytes = {16};
  ASSERT_TRUE(Load(WriteGameInfoFile(file)).Ok());
  EXPECT_EQ(info.Setting(kSettingFramesPerSecond), 0);
  EXPECT_EQ(info.FramesPerSecond(), 60);
  EXPECT_EQ(info.FrameDivider(), 1);
}

// Every truncation, and offsets or lengths outside the file, give the
// damaged-file notice and never a crash.
TEST_F(GameInfoLoad, DamagedFilesNotice) {
  auto bytes = WriteGameInfoFile(SampleFile());
  // Stops before the last four bytes, since cutting only padding need not fail.
  for (size_t n = 0; n < bytes.size() - 4; ++n) {  // the last four bytes are padding
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    GameInfoFile file;
    EXPECT_FALSE(ReadGameInfoFile(cut, file)) << n;
  }
  // Through the loader a cut file still gives Ok with one notice.
  EXPECT_TRUE(Load(std::span(bytes).first(30)).Ok());
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, kDamagedNotice);

  // Offsets of the sequential part, found from a file with no strings or numbers.
  GameInfoFile bare;
  // One setting byte, no strings or numbers and a one-letter key, so the offsets below stay fixed.
  bare.settingBytes = {32};
  bare.archiveKey = "k";
  auto base = WriteGameInfoFile(bare);
  // 10 header, B@10, byte@14, C@15, P@19, N@23, K@27, A@31, Z@35, tables@39.
  struct Patch {
    const char* what;
    size_t offset;
    int32_t value;
  } patches[] = {
      {"negative setting count", 10, -1},     {"huge setting count", 10, 0x7FFFFFFF},
      {"negative string count", 15, -5},      {"marker outside", 19, 100000},
      {"negative marker", 19, -1},            {"key longer than the tables", 23, 5000},
      {"negative key length", 23, -1},        {"huge number count", 27, 0x40000000},
      {"first table outside", 31, 9999},      {"second table negative", 35, -4},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    auto b = base;
    // Writes the value little-endian, as in the database tests.
    for (int i = 0; i < 4; ++i) b[p.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(p.value) >> (8 * i));
    reporter.notices.clear();
    EXPECT_TRUE(Load(b).Ok());
    ASSERT_EQ(reporter.notices.size(), 1u);
    EXPECT_EQ(reporter.notices[0].first, kDamagedNotice);
  }

  // A table entry that picks a byte past the end.
  auto b = base;
  // The first table entry becomes 0x7FFF, far past this small file's end.
  b[39] = 0xFF;
  b[40] = 0x7F;
  reporter.notices.clear();
  EXPECT_TRUE(Load(b).Ok());
  EXPECT_EQ(reporter.notices.size(), 1u);

  // A string longer than the reader's room.
  GameInfoFile longTitle = SampleFile();
  // 511 characters fit the reader's room; one more gives the notice.
  longTitle.strings[0] = std::string(511, 'a');
  reporter.notices.clear();
  EXPECT_TRUE(Load(WriteGameInfoFile(longTitle)).Ok());
  EXPECT_TRUE(reporter.notices.empty());
  longTitle.strings[0] += 'a';
  EXPECT_TRUE(Load(WriteGameInfoFile(longTitle)).Ok());
  EXPECT_EQ(reporter.notices.size(), 1u);
}

TEST(GameInfoWriter, RefusesKeyBeyondTheTablesReach) {
  GameInfoFile file;
  // 200 strings of 400 bytes are 80,000 bytes, past the 64 KiB reach of the tables, so the writer
  // returns nothing and names the limit.
  file.strings.assign(200, std::string(400, 'x'));
  file.archiveKey = "abc";
  std::string error;
  EXPECT_TRUE(WriteGameInfoFile(file, &error).empty());
  EXPECT_NE(error.find("64 KiB"), std::string::npos);
}

}  // namespace
}  // namespace lantern
