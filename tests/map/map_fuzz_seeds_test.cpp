// Seed inputs of the map and tileset fuzz targets, made by our writers. Run
// with LANTERN_WRITE_FUZZ_SEEDS=1 to (re)write them into fuzz/corpus/;
// otherwise the test checks that the committed seeds are what the writers make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "map/map_data.h"
#include "map/tileset.h"
#include "platform/files.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// The seed is a 2×2 map whose three layers are the same. It has two copies of one event, numbered
// 3 and 1, so the seed holds events out of number order, and each copy has a filled page followed
// by a default one.
MapData SeedMap() {
  MapData m;
  m.header = "seed";
  m.width = 2;
  m.height = 2;
  for (auto& layer : m.layers) layer = {0, 100000, 200001, 7};
  MapEvent e;
  e.number = 3;
  e.name = "ev";
  e.extra = {1};
  EventPage p;
  p.route.steps = {{1, {}, ""}, {2, {4, 5}, "x"}};
  p.commands.resize(2);
  p.commands[0].ints = {101, 1};
  p.commands[0].strings = {"hi"};
  p.commands[1].ints = {0};
  p.trailer = {255, 1, 1};
  e.pages = {p, EventPage{}};
  m.events = {e, e};
  m.events[1].number = 1;
  return m;
}

// The second tileset is left default, so only the first carries a name, an autotile, tags and
// attributes.
TilesetFile SeedTilesets(uint8_t version) {
  TilesetFile f;
  f.version = version;
  f.tilesets.resize(2);
  f.tilesets[0].name = "t";
  f.tilesets[0].autotiles[0] = "a.png";
  f.tilesets[0].tags = {0, 1, 2};
  f.tilesets[0].attributes = {0x90, 0x0F, 0x20};
  return f;
}

// Each key becomes a path under fuzz/corpus with ".seed" appended, and std::map walks the keys in
// sorted order.
std::map<std::string, std::vector<uint8_t>> Seeds() {
  std::map<std::string, std::vector<uint8_t>> seeds;
  MapData m = SeedMap();
  seeds["map_file_fuzz/plain"] = WriteMapFile(m);
  // The same map with non-zero head bytes gives the scrambled variant.
  m.head[0] = 3, m.head[3] = 1, m.head[9] = 2;
  seeds["map_file_fuzz/scrambled"] = WriteMapFile(m);
  // A default MapData gives the smallest seed the writer makes.
  seeds["map_file_fuzz/empty"] = WriteMapFile(MapData{});
  seeds["tileset_fuzz/wide"] = WriteTilesets(SeedTilesets(0xD0));
  seeds["tileset_fuzz/narrow"] = WriteTilesets(SeedTilesets(0xCF));
  TilesetFile scrambled = SeedTilesets(0xD0);
  scrambled.head[9] = 7;
  seeds["tileset_fuzz/scrambled"] = WriteTilesets(scrambled);
  return seeds;
}

TEST(MapFuzzSeeds, CommittedSeedsMatchTheWriters) {
  fs::path corpus = fs::path(LANTERN_SOURCE_DIR) / "fuzz" / "corpus";
  // Only whether the variable is present is checked, so any value, even an empty one, turns
  // writing on.
  bool write = std::getenv("LANTERN_WRITE_FUZZ_SEEDS") != nullptr;
  for (auto& [name, bytes] : Seeds()) {
    fs::path path = corpus / (name + ".seed");
    if (write) {
      fs::create_directories(path.parent_path());
      ASSERT_TRUE(WriteFileAtomic(path, bytes).ok) << path;
    }
    // The file is read back even after it was just written, so written seeds face the same
    // comparison.
    auto committed = ReadWholeFile(path);
    ASSERT_TRUE(committed) << path << " is missing: run with LANTERN_WRITE_FUZZ_SEEDS=1";
    EXPECT_EQ(*committed, bytes) << path << " is stale: run with LANTERN_WRITE_FUZZ_SEEDS=1";
  }
}

}  // namespace
}  // namespace lantern
