// Map files: reading, writing back, event order, damaged and scrambled files,
// the loader's message boxes, and files from the acceptance sample's writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "data/data_fixtures.h"
#include "map/map_data.h"
#include "map/tileset.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// Every route byte gets its own marker, 0xA1 to 0xA6, so RouteLengthOffset can find this page's
// route in a written file. The default trailer is three bytes long, and a shorter trailer is kept
// as it is.
EventPage Page(std::vector<uint8_t> trailer = {255, 0, 0}) {
  EventPage p;
  p.graphic = "chara.png";
  p.trigger = 1;
  // The left operand of 2000000 is read back after the round trip in ReadsWhatItWritesByteForByte.
  p.conditions[0] = {0x21, 2000000, 5};
  p.route.animationSpeed = 0xA1;
  p.route.moveSpeed = 0xA2;
  p.route.moveFrequency = 0xA3;
  p.route.moveType = 0xA4;
  p.route.optionBits = 0xA5;
  p.route.routeFlags = 0xA6;
  // There are two commands, and the second holds only the int 0, so the page carries both a string
  // field and a bare command through the writer.
  p.commands.resize(2);
  p.commands[0].ints = {101, 7};
  p.commands[0].strings = {"hello"};
  p.commands[1].ints = {0};
  p.trailer = std::move(trailer);
  return p;
}

MapEvent Event(int32_t number, std::string name) {
  MapEvent e;
  e.number = number;
  e.name = std::move(name);
  e.x = 3;
  e.y = 4;
  e.pages = {Page()};
  return e;
}

// Each tile holds 100000 · layer + index, so its value shows where it came from. For w = 3, h = 2,
// layer 2, index 5 holds 200005.
MapData SmallMap(int32_t w = 3, int32_t h = 2) {
  MapData m;
  m.header = "head";
  m.tileset = 1;
  m.width = w;
  m.height = h;
  for (int l = 0; l < 3; ++l) {
    // The product w * h is taken in int32 before the cast, so it only suits the small sizes these
    // tests use.
    m.layers[l].resize(static_cast<size_t>(w * h));
    for (size_t i = 0; i < m.layers[l].size(); ++i) m.layers[l][i] = 100000 * l + static_cast<int32_t>(i);
  }
  return m;
}

// The file name is fixed, and no reporter is passed, so a Tampered result sends no notice from
// here.
MapParse Parse(std::vector<uint8_t> bytes, MapData& out) { return ParseMapFile(bytes, "Map.mps", out, nullptr); }

// The offset of the route length of the first page written by Page().
size_t RouteLengthOffset(const std::vector<uint8_t>& file) {
  // Page() writes these six route bytes side by side, and the route length comes right after them,
  // hence the + 6.
  const uint8_t moveBytes[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  auto at = std::search(file.begin(), file.end(), std::begin(moveBytes), std::end(moveBytes));
  return static_cast<size_t>(at - file.begin()) + 6;
}

// Parsing the written bytes and writing them again must give the same file. That covers reserved,
// extra, a two-byte trailer and route steps with and without arguments.
TEST(MapFile, ReadsWhatItWritesByteForByte) {
  MapData m = SmallMap();
  MapEvent e = Event(4, "door");
  e.reserved = 77;
  e.extra = {1, 2, 3};
  e.pages.push_back(Page({9, 9}));            // trailer shorter than 3 bytes: kept as it is
  // One step has no arguments and empty text, and the other has negative and positive arguments
  // and the text "go".
  e.pages[1].route.steps = {{1, {}, ""}, {2, {5, -6}, "go"}};
  m.events = {e};
  std::vector<uint8_t> file = WriteMapFile(m);

  MapData r;
  ASSERT_EQ(Parse(file, r), MapParse::Ok);
  EXPECT_EQ(r.header, "head");
  EXPECT_EQ(r.tileset, 1);
  // With h = 2, tile (x = 2, y = 1) is index 2 · 2 + 1 = 5 of layer 2, which holds 200000 + 5.
  EXPECT_EQ(r.Tile(2, 2, 1), 200005);  // [layer][x][y], stored x-major
  ASSERT_EQ(r.events.size(), 1u);
  const MapEvent& got = r.events[0];
  EXPECT_EQ(got.reserved, 77);
  EXPECT_EQ(got.extra, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(got.pages.size(), 2u);
  EXPECT_EQ(got.pages[0].conditions[0].left, 2000000);
  EXPECT_EQ(got.pages[0].route.moveType, 0xA4);
  EXPECT_EQ(got.pages[0].commands[0].strings[0], "hello");
  EXPECT_EQ(got.pages[1].trailer, (std::vector<uint8_t>{9, 9}));
  // A route step with no arguments and only the zero byte as its text.
  EXPECT_TRUE(got.pages[1].route.steps[0].args.empty());
  EXPECT_EQ(got.pages[1].route.steps[0].text, "");
  EXPECT_EQ(got.pages[1].route.steps[1].args, (std::vector<int32_t>{5, -6}));
  // The rewrite must equal the first file, so no field the parser reads is lost or changed.
  EXPECT_EQ(WriteMapFile(r), file);
}

// The parser sorts by number and keeps ties stable. The numbers 5, 2, 9, 2 give b and d (both 2,
// in file order), then a, then c.
TEST(MapFile, EventsAreSortedByNumberKeepingFileOrderAmongEqualNumbers) {
  MapData m = SmallMap();
  m.events = {Event(5, "a"), Event(2, "b"), Event(9, "c"), Event(2, "d")};
  MapData r;
  ASSERT_EQ(Parse(WriteMapFile(m), r), MapParse::Ok);
  std::vector<std::string> names;
  for (auto& e : r.events) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(MapFile, OneByOneMapAndAnEventWithoutPages) {
  MapData m = SmallMap(1, 1);
  // A 1×1 map with no events comes to 20 + 4 + 1 + 9 + 16 + 12 + 1 = 63 bytes. The fourth int32 is
  // the event count, which is zero here, so no event bytes follow.
  std::vector<uint8_t> file = WriteMapFile(m);
  // 20 head bytes, the int32, the mark, "head", four int32s, 3 tiles, the closing byte.
  EXPECT_EQ(file.size(), 20u + 4 + 1 + (4 + 5) + 16 + 3 * 4 + 1);
  MapData r;
  ASSERT_EQ(Parse(file, r), MapParse::Ok);
  EXPECT_EQ(r.Tile(1, 0, 0), 100000);

  MapEvent e = Event(1, "empty");
  // An event written with no pages is read back with exactly one page whose tile is -1.
  e.pages.clear();
  m.events = {e};
  ASSERT_EQ(Parse(WriteMapFile(m), r), MapParse::Ok);
  ASSERT_EQ(r.events[0].pages.size(), 1u);  // one empty page stands in
  EXPECT_EQ(r.events[0].pages[0].tile, -1);
}

TEST(MapFile, DamagedFilesAreRefusedAndLeaveTheEmptyRecord) {
  MapData m = SmallMap();
  m.events = {Event(1, "a")};
  const std::vector<uint8_t> good = WriteMapFile(m);
  const size_t routeAt = RouteLengthOffset(good);
  // This is the offset of the fourth int32 after the header text. The width sits two int32s before
  // it, at countAt - 8.
  const size_t countAt = 20 + 4 + 1 + (4 + 5) + 12;  // the event count

  // The lambda returns a copy of good with v written at offset at as a little-endian int32, lowest
  // byte first.
  auto patched = [&](size_t at, int32_t v) {
    std::vector<uint8_t> f = good;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return f;
  };
  // A route of 65537 steps is refused and one of 65536 is accepted, which pins the parser's upper
  // bound on route length.
  auto big = SmallMap();
  big.events = {Event(1, "a")};
  big.events[0].pages[0].route.steps.assign(65537, MoveStep{1, {}, ""});
  auto bigOk = big;
  bigOk.events[0].pages[0].route.steps.resize(65536);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    MapParse expected;
  } cases[] = {
      {"short head", std::vector<uint8_t>(good.begin(), good.begin() + 22), MapParse::Damaged},
      {"cut in the events", std::vector<uint8_t>(good.begin(), good.end() - 30), MapParse::Damaged},
      {"event count past the end", patched(countAt, 1000000), MapParse::Damaged},
      {"negative event count", patched(countAt, -1), MapParse::Damaged},
      {"width past the end", patched(countAt - 8, 5000), MapParse::Damaged},
      {"route length past the end", patched(routeAt, 60000), MapParse::Damaged},
      {"route of 65537 steps", WriteMapFile(big), MapParse::Damaged},
      {"route of 65536 steps", WriteMapFile(bigOk), MapParse::Ok},
      {"wrong mark", [&] { auto f = good; f[24] = 0x64; return f; }(), MapParse::BadMark},
  };
  for (auto& c : cases) {
    MapData r;
    EXPECT_EQ(Parse(c.file, r), c.expected) << c.what;
    // Each refused parse must leave the same empty record: no events, no tiles, a header that
    // reads "なし" after conversion, and width 20.
    if (c.expected != MapParse::Ok) {
      EXPECT_TRUE(r.events.empty() && r.layers[0].empty()) << c.what;
      EXPECT_EQ(SjisToUtf8(r.header), "なし") << c.what;
      EXPECT_EQ(r.width, 20) << c.what;
    }
  }
  // Every cut of the file is refused, none read past its end.
  for (size_t n = 0; n < good.size(); ++n) {
    MapData r;
    EXPECT_NE(Parse(std::vector<uint8_t>(good.begin(), good.begin() + n), r), MapParse::Ok) << n;
  }
}

TEST(MapFile, ScrambledFileRoundTripsAndATamperedOneIsRefused) {
  MapData m = SmallMap();
  m.events = {Event(3, "x")};
  // Non-zero head bytes make the writer scramble the body, so byte 24 no longer carries the 0x65 a
  // plain file has there.
  m.head[0] = 0x11;
  m.head[3] = 0x22;
  m.head[9] = 0x33;
  std::vector<uint8_t> file = WriteMapFile(m);
  EXPECT_NE(file[24], 0x65);  // the body is not plain
  MapData r;
  ASSERT_EQ(Parse(file, r), MapParse::Ok);
  EXPECT_EQ(r.events[0].name, "x");
  // A scrambled file must also survive the round trip byte for byte, which means the head bytes
  // are kept.
  EXPECT_EQ(WriteMapFile(r), file);

  std::vector<uint8_t> tampered = file;
  // Offset 20 + 4 + 1 + 9 + 16 = 50 is the first tile. Flipping one bit there must give Tampered,
  // not Damaged or Ok.
  tampered[20 + 4 + 1 + 9 + 16] ^= 0x01;  // the first tile's low byte
  testing::RecordingReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  EXPECT_EQ(ParseMapFile(tampered, "Map.mps", r, rt.reporter), MapParse::Tampered);
  EXPECT_TRUE(r.events.empty());
  // With a reporter given, a tampered file sends exactly one notice and leaves the events empty.
  EXPECT_EQ(reporter.notices.size(), 1u);
}

// The members are built in order (game, reporter, rt) before the constructor body wires rt to the
// game's files and the recording reporter.
struct MapLoader : ::testing::Test {
  MapLoader() {
    rt.files = game.Files();
    rt.reporter = &reporter;
  }
  testing::TempGame game;
  testing::RecordingReporter reporter;
  Runtime rt;
};

TEST_F(MapLoader, MissingFileNamesTheFullPath) {
  MapData out;
  bool fatal = false;
  // The name is relative to the Data folder and uses backslashes. The box shows the full path
  // under the game root with forward slashes.
  EXPECT_FALSE(LoadMapFile(rt.files, *rt.reporter, out, "MapData\\Nope.mps", fatal));
  // A missing file fails the load but is not fatal, gives one box and leaves the tiles empty.
  EXPECT_FALSE(fatal);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "読み込みエラー");
  EXPECT_EQ(reporter.boxes[0].second, "マップファイル " + game.Root().string() + "/Data/MapData/Nope.mps がありません");
  EXPECT_TRUE(out.layers[0].empty());
}

TEST_F(MapLoader, DamagedFileGivesTheDamagedBoxWithTheNameAsGiven) {
  std::vector<uint8_t> file = WriteMapFile(SmallMap());
  // Zeroing the mark byte gives the same damaged box as a cut file, so the loader shows a bad mark
  // as damage.
  file[24] = 0;
  game.Write("Data\\MapData\\Bad.mps", file);
  game.Write("Data\\MapData\\Short.mps", std::vector<uint8_t>(file.begin(), file.begin() + 40));
  for (const char* name : {"MapData\\Bad.mps", "MapData\\Short.mps"}) {
    MapData out;
    bool fatal = false;
    reporter.boxes.clear();
    EXPECT_FALSE(LoadMapFile(rt.files, *rt.reporter, out, name, fatal));
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].first, "マップ移動エラー");
    // This box names the file exactly as it was passed, backslash included, not as a full path.
    EXPECT_EQ(reporter.boxes[0].second, std::string("エラー：マップデータ ") + name +
                                            " が破損しているか、\r\nマップファイル形式ではありません。");
  }
}

TEST_F(MapLoader, TamperedFileEndsTheProgram) {
  MapData m = SmallMap();
  // A non-zero head byte makes the file scrambled. Because the map has no events, size - 2 falls
  // inside the last tile, just before the closing byte.
  m.head[0] = 5;
  std::vector<uint8_t> file = WriteMapFile(m);
  file[file.size() - 2] ^= 0x40;  // a tile byte
  game.Write("Data\\T.mps", file);
  MapData out;
  bool fatal = false;
  EXPECT_FALSE(LoadMapFile(rt.files, *rt.reporter, out, "T.mps", fatal));
  // A tampered file is fatal. It gives a notice but no box.
  EXPECT_TRUE(fatal);
  EXPECT_TRUE(reporter.boxes.empty());
  EXPECT_EQ(reporter.notices.size(), 1u);
}

// ---- files of the acceptance sample's independent writer ----------------------


constexpr const char* kScript = R"PY(
import sys
sys.path.insert(0, sys.argv[1])
from gamegen import *
m = MapData(width=2, height=3, tileset=1, header="地図")
m.layers[0][1][2] = 12
m.layers[2][0][1] = 300005
page = MapPage(commands=[Command(101, [1], ["こんにちは"])], trigger=2, graphic="hero.png",
               conditions=[(0x21, 2000000, 3), (0, 0, 0), (0, 0, 0), (0x61, 1, 2)],
               anim_speed=4, move_speed=5, move_freq=1, move_type=2, options=0x40,
               route=[MoveStep(7), MoveStep(8, [1, -2], "t")], trailer=b"\x01\x02")
m.events = [MapEvent(5, 1, 2, [page], name="五"), MapEvent(2, 0, 0, [MapPage(), MapPage()], extra=b"\x09")]
open(sys.argv[2] + "/m.mps", "wb").write(m.to_bytes())
ts = [Tileset(name="野外", base_image="base.png", autotiles=["a0.png"] + [""] * 6,
              tags=[0, 1, 2], attributes=[0x90, 0x0F, 0x110])]
open(sys.argv[2] + "/d0.dat", "wb").write(tileset_file(ts))
ts[0].attributes = [0x90, 0x0F, 0x10]
open(sys.argv[2] + "/cf.dat", "wb").write(tileset_file(ts, version=0xCF))
)PY";

TEST(MapFile, ReadsFilesOfTheIndependentWriter) {
  testing::TempGame game;
  // The script is run by the independent writer, and the test is skipped with the given reason
  // when that writer cannot be run.
  if (std::string why = testing::RunIndependentWriter(game, kScript); !why.empty()) GTEST_SKIP() << why;

  auto file = game.Files().Read("m.mps");
  ASSERT_TRUE(file);
  // A copy of the bytes is kept so the writer's output can be compared with them after parsing.
  const std::vector<uint8_t> original = *file;
  MapData m;
  ASSERT_EQ(Parse(*file, m), MapParse::Ok);
  EXPECT_EQ(SjisToUtf8(m.header), "地図");
  EXPECT_EQ(m.tileset, 1);
  EXPECT_EQ(m.Tile(0, 1, 2), 12);
  EXPECT_EQ(m.Tile(2, 0, 1), 300005);
  // A layer-1 cell the script never set reads 100000.
  EXPECT_EQ(m.Tile(1, 1, 1), 100000);
  ASSERT_EQ(m.events.size(), 2u);
  // The script wrote event 5 first, but the parser sorts by number, so event 2 comes first.
  EXPECT_EQ(m.events[0].number, 2);
  EXPECT_EQ(m.events[0].pages.size(), 2u);
  EXPECT_EQ(m.events[0].extra, std::vector<uint8_t>{9});
  const MapEvent& five = m.events[1];
  EXPECT_EQ(SjisToUtf8(five.name), "五");
  EXPECT_EQ(five.x, 1);
  EXPECT_EQ(five.y, 2);
  const EventPage& p = five.pages[0];
  EXPECT_EQ(p.trigger, 2);
  EXPECT_EQ(p.graphic, "hero.png");
  EXPECT_EQ(p.conditions[3].op, 0x61);
  EXPECT_EQ(p.conditions[3].right, 2);
  EXPECT_EQ(p.route.animationSpeed, 4);
  EXPECT_EQ(p.route.moveSpeed, 5);
  EXPECT_EQ(p.route.moveFrequency, 1);
  EXPECT_EQ(p.route.moveType, 2);
  EXPECT_EQ(p.route.optionBits, 0x40);
  ASSERT_EQ(p.route.steps.size(), 2u);
  EXPECT_EQ(p.route.steps[1].args, (std::vector<int32_t>{1, -2}));
  EXPECT_EQ(p.route.steps[1].text, "t");
  // The script lists one command for the page, yet two are read back, so the file holds one more
  // command after it.
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(SjisToUtf8(p.commands[0].strings.at(0)), "こんにちは");
  EXPECT_EQ(p.trailer, (std::vector<uint8_t>{1, 2}));
  // Our writer gives the same bytes: events go back in file order.
  EXPECT_EQ(WriteMapFile(m), original);

  // d0.dat has the default version and cf.dat has version 0xCF. The script gives cf.dat the third
  // attribute 0x10 instead of 0x110, which the expected value below follows.
  for (const char* name : {"d0.dat", "cf.dat"}) {
    auto bytes = game.Files().Read(name);
    ASSERT_TRUE(bytes) << name;
    const std::vector<uint8_t> tilesetFile = *bytes;
    TilesetFile t;
    // bad is filled by ParseTilesets, and it must stay 0 for both files.
    int bad = 0;
    ASSERT_EQ(ParseTilesets(*bytes, t, bad, nullptr), TilesetParse::Ok) << name;
    EXPECT_EQ(bad, 0);
    ASSERT_EQ(t.tilesets.size(), 1u);
    EXPECT_EQ(SjisToUtf8(t.tilesets[0].name), "野外");
    EXPECT_EQ(t.tilesets[0].autotiles[0], "a0.png");
    EXPECT_EQ(t.tilesets[0].tags, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(t.tilesets[0].attributes,
              (std::vector<uint32_t>{0x90, 0x0F, name[0] == 'd' ? 0x110u : 0x10u}));
    // Writing the parsed tilesets must reproduce each file, in either version.
    EXPECT_EQ(WriteTilesets(t), tilesetFile) << name;
  }
}

}  // namespace
}  // namespace lantern
