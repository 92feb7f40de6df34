/*
 * Checks how packed archives in the game folder take over the paths they cover once a
 * PackedArchives layer is installed into a FileLayer. Each test writes archives with WriteArchive
 * and loose files into a fresh temporary folder. It then calls Use to build the layer with the
 * test key and capture its log. Reads go back through the FileLayer or through the layer's own
 * handle calls. Expected log lines show which failures are reported and that each is reported
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/archive/archive_layer.h"
#include "data/archive/archive_writer.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using archive::PackNode;

// The exact line logged when a read falls under a path an archive covers but the archive lacks the
// file; tests compare log entries to it byte for byte.
constexpr const char* kNotInArchive = "ＤＸＡファイルの中に指定のファイルは見つかりませんでした\n";

class ArchiveGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so separate processes and separate
    // tests do not share a folder; remove_all first clears anything left by a run that did not
    // reach TearDown.
    root = fs::temp_directory_path() /
           ("lantern_archive_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    files = FileLayer(root);
  }
  void TearDown() override { fs::remove_all(root); }

  void Loose(const std::string& rel, const std::string& bytes) {
    fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Packs with the key derived from `key`; packing with a string other than the one later given to
  // Use makes an archive the layer refuses.
  void Packed(const std::string& rel, const PackNode& tree, std::string_view key = "gamekey") {
    archive::PackOptions options;
    options.key = archive::DeriveKey(key);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(archive::WriteArchive(tree, options, bytes, &error)) << error;
    Loose(rel, std::string(bytes.begin(), bytes.end()));
  }
  // A layer as start-up switches it on, logging into `log`.
  std::unique_ptr<PackedArchives> Use(std::string_view key = "gamekey", ArchiveLimits limits = {}) {
    auto layer = std::make_unique<PackedArchives>(files, limits);
    layer->SetExtension("zarn");
    layer->SetKeyString(key);
    layer->SetLog([this](std::string_view line) { log.emplace_back(line); });
    // files receives only the raw pointer, so each test keeps the returned owner in a local for as
    // long as it reads through files.
    files.SetArchiveLayer(layer.get());
    return layer;
  }
  std::string Text(std::string_view path) {
    auto bytes = files.Read(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  fs::path root;
  FileLayer files;
  std::vector<std::string> log;
};

PackNode DataTree() {
  return PackNode::Folder("", {
      PackNode::File("Readme.txt", "packed readme"),
      PackNode::Folder("BasicData", {PackNode::File("DataBase.dat", "packed database " + std::string(3000, 'x'))}),
  });
}

TEST_F(ArchiveGame, DataArchiveWinsOverALooseDataFolder) {
  Packed("Data.zarn", DataTree());
  Loose("Data/Readme.txt", "loose readme");
  Loose("Data/OnlyLoose.txt", "loose only");
  Loose("Game.dat", "game file");
  auto layer = Use();
  EXPECT_EQ(Text("Data\\Readme.txt"), "packed readme");
  // Lookup inside the archive ignores ASCII case and accepts either separator.
  EXPECT_EQ(Text("data/basicdata/DATABASE.DAT"), "packed database " + std::string(3000, 'x'));
  EXPECT_TRUE(files.Exists("Data\\BasicData"));
  // Successful reads, and Exists on a directory inside the archive, log nothing.
  EXPECT_TRUE(log.empty());
  // No fall-back to a loose file below a path the archive covers.
  EXPECT_EQ(Text("Data\\OnlyLoose.txt"), "<none>");
  EXPECT_EQ(log, std::vector<std::string>{kNotInArchive});
  EXPECT_FALSE(files.Exists("Data\\OnlyLoose.txt"));
  EXPECT_EQ(log.size(), 1u);  // probing does not log
  // Paths outside every archive are loose files.
  EXPECT_EQ(Text("Game.dat"), "game file");
  auto names = files.List("Data");
  std::sort(names.begin(), names.end());
  // The listing comes from the archive alone: OnlyLoose.txt exists on disk but is not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"BasicData", "Readme.txt"}));
}

TEST_F(ArchiveGame, SubFolderArchiveServesOnlyItsOwnPaths) {
  // The archive's name without extension stands for the folder Data\BasicData, so its root holds
  // CommonEvent.dat directly.
  Packed("Data/BasicData.zarn", PackNode::Folder("", {PackNode::File("CommonEvent.dat", "packed events")}));
  Loose("Data/BasicData/CommonEvent.dat", "loose events");
  Loose("Data/BasicData/Loose.dat", "loose below the archive");
  Loose("Data/Picture/a.png", "picture");
  Loose("Data/BasicDataX/b.txt", "neighbour");
  auto layer = Use();
  EXPECT_EQ(Text("Data\\BasicData\\CommonEvent.dat"), "packed events");
  EXPECT_EQ(Text("Data\\Picture\\a.png"), "picture");
  // A neighbour that merely starts with the same letters is not covered.
  EXPECT_EQ(Text("Data\\BasicDataX\\b.txt"), "neighbour");
  // Both the folder part and the path inside the archive match ignoring case.
  EXPECT_EQ(Text("DATA\\basicdata\\commonevent.DAT"), "packed events");
  // Loose files below the covered folder stay hidden, just as under Data.zarn.
  EXPECT_EQ(Text("Data\\BasicData\\Loose.dat"), "<none>");
  EXPECT_EQ(log, std::vector<std::string>{kNotInArchive});
}

TEST_F(ArchiveGame, DamagedOrForeignArchivesCountAsAbsent) {
  // Packed with another key string, so the layer using gamekey cannot open it.
  Packed("Data.zarn", DataTree(), "other key");
  Loose("Data/Readme.txt", "loose readme");
  Loose("Data/Picture.zarn", "not an archive at all");
  Loose("Data/Picture/a.png", "picture");
  auto layer = Use("gamekey");
  // A refused archive uncovers its folder, so the loose file there is read instead.
  EXPECT_EQ(Text("Data\\Readme.txt"), "loose readme");
  EXPECT_EQ(Text("Data\\Picture\\a.png"), "picture");
  EXPECT_EQ(Text("Data\\Picture\\a.png"), "picture");
  ASSERT_EQ(log.size(), 2u);  // each reported once
  // The first line names the archive packed with the wrong key; the second belongs to
  // Picture.zarn, which holds no archive at all.
  EXPECT_NE(log[0].find("Data.zarn"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("treated as absent"), std::string::npos) << log[1];
}

TEST_F(ArchiveGame, KeyStringsAsTheGameHandsThemOver) {
  Packed("Data.zarn", DataTree(), "");  // packed without a key string
  auto layer = Use("");                 // Game.dat with an empty key
  EXPECT_EQ(Text("Data\\Readme.txt"), "packed readme");
  // With no key string at all the same archive still reads, since the empty string and no string
  // derive the same key.
  layer->SetKeyString(std::nullopt);
  EXPECT_EQ(Text("Data\\Readme.txt"), "packed readme");
}

TEST_F(ArchiveGame, OpenFileTableHasALimit) {
  Packed("Data.zarn", DataTree());
  // Four archive slots and two file slots; only one archive exists, so the file limit is the one
  // reached.
  auto layer = Use("gamekey", ArchiveLimits{4, 2});
  std::vector<std::string> path{"Data", "BasicData", "DataBase.dat"};
  auto a = layer->OpenFile(path);
  auto b = layer->OpenFile({"Data", "Readme.txt"});
  ASSERT_TRUE(a && b);
  // Handles have all four top bits set.
  EXPECT_EQ(*a & 0xF0000000u, 0xF0000000u);
  // A third open exceeds the two file slots and logs the table-full line once.
  EXPECT_FALSE(layer->OpenFile(path));
  EXPECT_EQ(log, std::vector<std::string>{"同時に開けるファイルの数が限界を超えました\n"});
  EXPECT_EQ(Text("Data\\Readme.txt"), "<none>");  // whole-file reads share the table

  // Reads continue from the position; a compressed file reads like a stored one.
  std::vector<uint8_t> part(7);
  // Position 7 of "packed database …" starts the word "database", so seven bytes read give
  // "databas".
  ASSERT_TRUE(layer->SeekFile(*a, 7));
  EXPECT_EQ(layer->ReadFile(*a, part), 7u);
  EXPECT_EQ(std::string(part.begin(), part.end()), "databas");
  ASSERT_TRUE(layer->SeekFile(*b, 7));
  // "packed readme" is 13 bytes; from position 7 only 6 remain, so the read returns the short
  // count 6.
  EXPECT_EQ(layer->ReadFile(*b, part), 6u);
  EXPECT_EQ(std::string(part.begin(), part.begin() + 6), "readme");
  EXPECT_EQ(layer->FileSize(*a), 3016u);

  // Closing b frees a slot, so the whole-file read works and releases its own slot afterwards,
  // leaving only a open.
  layer->CloseFile(*b);
  EXPECT_EQ(Text("Data\\Readme.txt"), "packed readme");
  EXPECT_EQ(layer->OpenFileCount(), 1u);
}

TEST_F(ArchiveGame, UnusedArchivesAreClosedWhenTheTableIsFull) {
  // Five archives D0 to D4, each holding one file f whose text is its own number.
  for (int i = 0; i < 5; ++i)
    Packed("D" + std::to_string(i) + ".zarn", PackNode::Folder("", {PackNode::File("f", std::to_string(i))}));
  // Only two archives may be open at once, with room for eight files.
  auto layer = Use("gamekey", ArchiveLimits{2, 8});
  // Holding a file of D0 pins that archive, so the reads below must keep closing whichever other
  // archive is idle to open the next one.
  auto held = layer->OpenFile({"D0", "f"});
  ASSERT_TRUE(held);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Text("D" + std::to_string(i) + "\\f"), std::to_string(i));
  EXPECT_LE(layer->OpenArchiveCount(), 2u);
  std::vector<uint8_t> one(1);
  EXPECT_EQ(layer->ReadFile(*held, one), 1u);  // its archive stayed open
  EXPECT_EQ(one[0], '0');
  // With every slot in use, further archives do not open.
  auto second = layer->OpenFile({"D1", "f"});
  // D0 and D1 now each hold an open file, filling both archive slots.
  ASSERT_TRUE(second);
  EXPECT_EQ(Text("D2\\f"), "<none>");
  // Neither slot can be freed, so D2 is refused and the log says why.
  EXPECT_NE(log.back().find("too many archives"), std::string::npos);
}

}  // namespace
}  // namespace lantern
