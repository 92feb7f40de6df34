// lantern-tool dump/build of map files and TileSetData.dat, run as the real
// program: readable JSON and the same bytes after the round trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/data_fixtures.h"
#include "map/map_data.h"
#include "map/tileset.h"
#include "platform/files.h"
#include "platform/text.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// The tool is looked for in the build folder, and each test skips when it is absent.
const fs::path kTool = fs::path(LANTERN_BINARY_DIR) / "lantern-tool";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Standard output is thrown away and standard error goes to err. The result is the exit code, or
// -1 when the tool did not exit normally.
int RunTool(const std::string& args, const fs::path& err) {
  int status = std::system(("'" + kTool.string() + "' " + args + " >/dev/null 2>" + Quote(err)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The 3×2 map has layer 0 stored x-major, so row y = 0 is indices 0, 2, 4, which are 1, 3, 5. It
// holds two copies of one event, numbered 1 and 4.
MapData ToolMap() {
  MapData m;
  m.header = LANTERN_SJIS("村");
  m.width = 3;
  m.height = 2;
  m.layers[0] = {1, 2, 3, 4, 5, 6};  // x-major: column 0 is 1, 2
  m.layers[1].assign(6, 100000);
  m.layers[2].assign(6, 300007);
  MapEvent e;
  e.number = 1;
  e.name = LANTERN_SJIS("扉");
  e.reserved = 9;
  e.extra = {4};
  EventPage p;
  p.conditions[1] = {0x31, 5, 6};
  p.route.steps = {{3, {1}, "a"}};
  p.commands.resize(2);
  p.commands[0].ints = {101, 2};
  p.commands[0].strings = {LANTERN_SJIS("やあ")};
  p.commands[1].ints = {0};
  p.trailer = {255, 1};
  e.pages = {p};
  m.events = {e, e};
  m.events[1].number = 4;
  return m;
}

TEST(MapTool, DumpThenBuildGivesTheSameBytes) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "lantern-tool has not been built";
  testing::TempGame game, scratch;
  MapData plain = ToolMap();
  game.Write("Data\\MapData\\A.mps", WriteMapFile(plain));
  MapData scrambled = ToolMap();
  // Non-zero head bytes make B.mps scrambled, so the dump and build must carry the scrambling
  // through.
  scrambled.head[0] = 0x5A, scrambled.head[9] = 0x01;
  game.Write("Data\\MapData\\B.mps", WriteMapFile(scrambled));
  MapData unsorted = ToolMap();
  // C.mps stores event 4 before event 1, and the dump must not warn "not in the layout" for that
  // order.
  std::swap(unsorted.events[0], unsorted.events[1]);
  game.Write("Data\\C.mps", WriteMapFile(unsorted));
  TilesetFile tilesets;
  tilesets.version = 0xCF;
  tilesets.tilesets.resize(2);
  tilesets.tilesets[0].name = LANTERN_SJIS("草原");
  tilesets.tilesets[0].tags = {0, 3};
  tilesets.tilesets[0].attributes = {0x90, 0x0F};
  // Setting separator to 0 on the second tileset makes it show up in the dumped JSON.
  tilesets.tilesets[1].separator = 0;
  game.Write("Data\\BasicData\\TileSetData.dat", WriteTilesets(tilesets));

  // The dump output, the rebuilt tree and the captured standard error all go in a second temporary
  // folder, so nothing is written into the game.
  fs::path src = scratch.Root() / "src", rebuilt = scratch.Root() / "rebuilt", err = scratch.Root() / "err.txt";
  ASSERT_EQ(RunTool("dump " + Quote(game.Root()) + " " + Quote(src), err), 0) << Slurp(err);
  std::string messages = Slurp(err);
  EXPECT_EQ(messages.find("not in the layout"), std::string::npos) << messages;  // out-of-order events too
  ASSERT_EQ(RunTool("build " + Quote(src) + " " + Quote(rebuilt), err), 0) << Slurp(err);
  // Each rebuilt file must equal its source byte for byte: the plain, scrambled and unsorted maps
  // and the tileset file.
  for (const char* path : {"Data/MapData/A.mps", "Data/MapData/B.mps", "Data/C.mps", "Data/BasicData/TileSetData.dat"})
    EXPECT_EQ(ReadWholeFile(rebuilt / path), ReadWholeFile(game.Root() / path)) << path;

  std::string map = Slurp(src / "Data/MapData/A.mps.json");
  EXPECT_NE(map.find("\"format\": \"map\""), std::string::npos);
  EXPECT_NE(map.find("\"header\": \"村\""), std::string::npos);
  // This is row y = 0 of layer 0, taken from indices 0, 2 and 4 of the x-major list.
  EXPECT_NE(map.find("[1, 3, 5]"), std::string::npos) << map;  // row y = 0 of layer 0
  EXPECT_NE(map.find("\"strings\": [\"やあ\"]"), std::string::npos) << map;
  // The word "verbatim" must not appear, which the test takes to mean the map was dumped as
  // readable fields.
  EXPECT_EQ(map.find("verbatim"), std::string::npos);
  std::string ts = Slurp(src / "Data/BasicData/TileSetData.dat.json");
  // A file of version 0xCF dumps with "attributeBytes": 1.
  EXPECT_NE(ts.find("\"attributeBytes\": 1"), std::string::npos) << ts;
  EXPECT_NE(ts.find("\"separator\": 0"), std::string::npos) << ts;
  EXPECT_NE(ts.find("草原"), std::string::npos) << ts;
}

TEST(MapTool, BuildRefusesRowsOfTheWrongLength) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "lantern-tool has not been built";
  testing::TempGame scratch;
  fs::path src = scratch.Root() / "src", err = scratch.Root() / "err.txt";
  fs::create_directories(src / "Data");
  std::ofstream(src / "Data" / "M.mps.json")
      << R"({"format": "map", "width": 2, "height": 1, "layers": [[[1, 2]], [[1]], [[1, 2]]]})";
  EXPECT_NE(RunTool("build " + Quote(src) + " " + Quote(scratch.Root() / "out"), err), 0);
  EXPECT_NE(Slurp(err).find("layers[1][0]: expected 2 tile numbers"), std::string::npos) << Slurp(err);
}

}  // namespace
}  // namespace lantern
