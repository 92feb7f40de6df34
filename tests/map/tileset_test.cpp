// TileSetData.dat: both attribute widths, the end marker, bad separators, the
// loader's message boxes, and tile numbers to tile indexes.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "map/tileset.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

// Only the first tileset has images, tags and attributes; the second is empty apart from its name.
// The third attribute is 0x110 only for version 0xD0, whose attributes take four bytes each,
// because 0x110 does not fit the single byte of a 0xCF file.
TilesetFile TwoTilesets(uint8_t version) {
  TilesetFile f;
  f.version = version;
  f.tilesets.resize(2);
  f.tilesets[0].name = "outdoor";
  f.tilesets[0].baseImage = "base.png";
  f.tilesets[0].autotiles[6] = "water.png";
  f.tilesets[0].tags = {0, 1, 2};
  f.tilesets[0].attributes = {0x90, 0x0F, version == 0xD0 ? 0x110u : 0x10u};
  f.tilesets[1].name = "indoor";
  return f;
}

// The bytes are taken by value so callers can pass cut-down copies. The last argument to
// ParseTilesets is always null here.
TilesetParse Parse(std::vector<uint8_t> bytes, TilesetFile& out, int& badSeparators) {
  return ParseTilesets(bytes, out, badSeparators, nullptr);
}

TEST(Tileset, BothAttributeWidthsReadAndWriteBack) {
  for (uint8_t version : {uint8_t{0xCF}, uint8_t{0xD0}}) {
    // The size check after the loop follows from this: three attributes at three extra bytes each
    // make 0xD0 files 9 bytes longer.
    std::vector<uint8_t> file = WriteTilesets(TwoTilesets(version));
    EXPECT_EQ(file.back(), 0xCF);  // the end marker is 0xCF in both
    TilesetFile r;
    int bad = 0;
    ASSERT_EQ(Parse(file, r, bad), TilesetParse::Ok) << int(version);
    EXPECT_EQ(bad, 0);
    ASSERT_EQ(r.tilesets.size(), 2u);
    EXPECT_EQ(r.tilesets[0].autotiles[6], "water.png");
    EXPECT_EQ(r.tilesets[0].tags, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(r.tilesets[0].attributes[0], 0x90u);  // upper tile and counter, one byte or four
    EXPECT_EQ(r.tilesets[0].attributes[2], version == 0xD0 ? 0x110u : 0x10u);
    EXPECT_EQ(r.tilesets[1].name, "indoor");
    // Rewriting the parsed file must reproduce the same bytes, so the reader loses nothing the
    // writer stored.
    EXPECT_EQ(WriteTilesets(r), file);
  }
  // One byte per attribute in a 0xCF file.
  EXPECT_EQ(WriteTilesets(TwoTilesets(0xD0)).size() - WriteTilesets(TwoTilesets(0xCF)).size(), 3u * 3);
}

TEST(Tileset, ScrambledFileRoundTripsAndATamperedOneIsRefused) {
  TilesetFile f = TwoTilesets(0xD0);
  // Setting head byte 3 changes how the file is written. It must still parse and rewrite
  // identically, and flipping one bit at offset 19 must then give Tampered rather than a changed
  // name.
  f.head[3] = 0x44;
  std::vector<uint8_t> file = WriteTilesets(f);
  TilesetFile r;
  int bad = 0;
  ASSERT_EQ(Parse(file, r, bad), TilesetParse::Ok);
  EXPECT_EQ(WriteTilesets(r), file);
  file[19] ^= 0x02;  // a letter of the first name
  EXPECT_EQ(Parse(file, r, bad), TilesetParse::Tampered);
}

TEST(Tileset, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = WriteTilesets(TwoTilesets(0xD0));
  // Every proper prefix, from empty up to one byte short, must give something other than Ok.
  for (size_t n = 0; n < good.size(); ++n) {
    TilesetFile r;
    int bad = 0;
    EXPECT_NE(Parse(std::vector<uint8_t>(good.begin(), good.begin() + n), r, bad), TilesetParse::Ok) << n;
  }
  std::vector<uint8_t> huge = good;
  // The four count bytes become FF FF FF 7F, and the parser must answer Damaged.
  huge[11] = 0xFF, huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0x7F;  // tileset count
  TilesetFile r;
  int bad = 0;
  EXPECT_EQ(Parse(huge, r, bad), TilesetParse::Damaged);
  std::vector<uint8_t> version = good;
  // Offset 10 holds the version byte; 0xC0 is neither 0xCF nor 0xD0 and gives BadVersion.
  version[10] = 0xC0;
  EXPECT_EQ(Parse(version, r, bad), TilesetParse::BadVersion);
}

// Runtime files point at a temporary game and boxes go to a recording reporter. Load writes the
// bytes under the data path, runs LoadTilesets, and fails the test if the load is marked fatal.
struct TilesetLoader : ::testing::Test {
  TilesetLoader() {
    rt.files = game.Files();
    rt.reporter = &reporter;
  }
  bool Load(const std::vector<uint8_t>& file) {
    game.Write("Data\\BasicData\\TileSetData.dat", file);
    bool fatal = false;
    bool ok = LoadTilesets(rt.files, *rt.reporter, loaded, fatal);
    EXPECT_FALSE(fatal);
    return ok;
  }
  testing::TempGame game;
  testing::RecordingReporter reporter;
  Runtime rt;
  TilesetFile loaded;
};

TEST_F(TilesetLoader, EndMarkerD0IsRefusedWithItsBox) {
  std::vector<uint8_t> file = WriteTilesets(TwoTilesets(0xD0));
  // Only the end marker changes to 0xD0, even though the header says 0xD0, and the load fails with
  // exactly one box.
  file.back() = 0xD0;
  EXPECT_FALSE(Load(file));
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "ファイル読み込みエラー");
  EXPECT_EQ(reporter.boxes[0].second, "タイルセットデータの読み込みに失敗しました");
}

TEST_F(TilesetLoader, BadSeparatorIsReportedAndReadingGoesOn) {
  TilesetFile f = TwoTilesets(0xCF);
  // Each bad separator raises its own box, two in all, with an empty title. The load still
  // succeeds and the second tileset's name is read.
  f.tilesets[0].separator = 0x00;
  f.tilesets[1].separator = 0x12;
  EXPECT_TRUE(Load(WriteTilesets(f)));
  ASSERT_EQ(reporter.boxes.size(), 2u);
  for (auto& box : reporter.boxes) {
    EXPECT_EQ(box.first, "");
    EXPECT_EQ(box.second, "タイルセットのロードに失敗しました、ファイル破損の可能性があります");
  }
  EXPECT_EQ(loaded.tilesets[1].name, "indoor");
}

TEST_F(TilesetLoader, MissingFileOrUnknownVersionIsSilent) {
  bool fatal = false;
  // No file has been written yet, so this first call covers the missing file. The 0xCE version
  // then fails too, and neither case adds a box.
  EXPECT_FALSE(LoadTilesets(rt.files, *rt.reporter, loaded, fatal));
  std::vector<uint8_t> file = WriteTilesets(TwoTilesets(0xD0));
  file[10] = 0xCE;
  EXPECT_FALSE(Load(file));
  EXPECT_TRUE(reporter.boxes.empty());
}

// Below 100000 the index is the tile plus 8, so 99999 gives 100007. From 100000 on it is tile /
// 100000 − 1, so 599999 gives 5 − 1 = 4, and the whole range 100000 to 199999 maps to 0.
TEST(Tileset, TileIndexOfTileNumbers) {
  struct Case {
    int32_t tile, index;
  } cases[] = {{0, 8},         {1, 9},          {99999, 100007}, {100000, 0},     {199999, 0},
               {200000, 1},    {500000, 4},     {599999, 4},     {800000, 7},     {899999, 7}};
  for (auto c : cases) EXPECT_EQ(TileIndex(c.tile), c.index) << c.tile;
}

}  // namespace
}  // namespace lantern
