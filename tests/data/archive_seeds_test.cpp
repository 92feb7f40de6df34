// Writes the starting corpus of the archive fuzz targets. Run by hand after
// a format change:
//   test_data --gtest_also_run_disabled_tests --gtest_filter='ArchiveFuzzSeeds.*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/archive/archive_codec.h"
#include "data/archive/archive_writer.h"

namespace lantern::archive {
namespace {

namespace fs = std::filesystem;

// Creates the folder as needed and writes the bytes unchanged, replacing any earlier seed of the
// same name.
void Save(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ArchiveFuzzSeeds, DISABLED_Write) {
  // Seeds go into the source tree's fuzz/corpus, one subfolder per fuzz target.
  const fs::path corpus = fs::path(LANTERN_SOURCE_DIR) / "fuzz" / "corpus";
  PackNode tree = PackNode::Folder("", {
      PackNode::File("Game.txt", "top"),
      PackNode::Folder("BasicData", {PackNode::File("DataBase.dat", std::string(300, 'd') + "abcabcabc"),
                                     PackNode::Folder("Deep", {PackNode::File("\x83\x61.bin", "x")})}),
  });
  // One seed per format version, named version0 to version3.
  for (uint16_t version = 0; version <= 3; ++version) {
    PackOptions options;
    options.key = DeriveKey(std::nullopt);
    options.version = version;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteArchive(tree, options, bytes, nullptr));
    ApplyKey(bytes, 0, options.key);  // the fuzz target scrambles its input itself
    Save(corpus / "archive_fuzz", "version" + std::to_string(version), bytes);
  }
  std::string text;
  // Forty CRLF lines cycling through seven texts make a repetitive block.
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i % 7) + " of the map event\r\n";
  // The blocks cover repeated text, a 500-byte zero run, a three-byte period and a single byte;
  // each is saved as EncodeBlock's output for the decode target.
  const std::pair<const char*, std::string> blocks[] = {
      {"text", text}, {"run", std::string(500, '\0') + "x"}, {"period3", "abcabcabcabcabcabcabcabc"}, {"one", "q"}};
  for (const auto& [name, data] : blocks)
    Save(corpus / "archive_decode_fuzz", name,
         EncodeBlock(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size())));
}

}  // namespace
}  // namespace lantern::archive
