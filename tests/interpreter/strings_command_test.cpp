#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "interpreter/str_ops.h"
#include "platform/files.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// A scratch game folder removed at the end of the test.
struct TempGame {
  TempGame() {
    root = fs::temp_directory_path() /
           ("lantern_str_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempGame() { fs::remove_all(root); }
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
  fs::path root;
};

TEST(StringPieces, FirstLineAndFirstCharacter) {
  struct Row { std::string text, head, rest; } lines[] = {
      {"one\ntwo", "one", "two"}, {"two", "two", ""}, {"\nx", "", "x"}, {"", "", ""}, {"a\n", "a", ""}};
  for (auto& r : lines) {
    TextSplit s = SplitFirstLine(r.text);
    EXPECT_EQ(s.head, r.head) << r.text;
    EXPECT_EQ(s.rest, r.rest) << r.text;
  }
  struct Row2 { std::string text, head, rest; } chars[] = {
      {"\x82\xA0z", "\x82\xA0", "z"},  // two-byte character
      {"ab", "a", "b"},
      {"\x82", "\x82", ""},            // cut lead byte: the whole text
      {"\xB1x", "\xB1", "x"},          // half-width kana is one byte
      {"", "", ""}};
  for (auto& r : chars) {
    TextSplit s = SplitFirstCharacter(r.text);
    EXPECT_EQ(s.head, r.head);
    EXPECT_EQ(s.rest, r.rest);
  }
}

TEST(StringPieces, TextModeLineEnds) {
  EXPECT_EQ(TextFromFileBytes("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_EQ(TextFromFileBytes(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(TextToFileBytes("a\nb\n"), "a\r\nb\r\n");
}

TEST(StringPieces, TextFilesStayInsideTheGameFolder) {
  TempGame game;
  game.Put("Data/Note.txt", "hi\r\nthere");
  fs::create_directories(game.root.parent_path() / "outside_lantern");
  std::ofstream(game.root.parent_path() / "outside_lantern" / "secret.txt") << "secret";
  FileLayer files(game.root);
  std::string out;
  ASSERT_TRUE(ReadGameTextFile(files, "data\\note.TXT", out));
  EXPECT_EQ(out, "hi\nthere");
  EXPECT_FALSE(ReadGameTextFile(files, "..\\outside_lantern\\secret.txt", out));
  EXPECT_FALSE(ReadGameTextFile(files, (game.root.parent_path() / "outside_lantern" / "secret.txt").string(), out));
  EXPECT_FALSE(ReadGameTextFile(files, "Data", out));  // a folder is not a text file
  EXPECT_FALSE(ReadGameTextFile(files, "Data\\none.txt", out));
  fs::remove_all(game.root.parent_path() / "outside_lantern");
}

TEST(StringPieces, FolderListing) {
  TempGame game;
  game.Put("Save/b.sav", "1");
  game.Put("Save/A.sav", "2");
  game.Put("Save/sub/c.txt", "3");
  fs::create_directories(game.root / "Empty");
  FileLayer files(game.root);
  EXPECT_EQ(ListGameFolder(files, "Save"), "A.sav\nb.sav\nsub");
  EXPECT_EQ(ListGameFolder(files, "Empty"), "");
  EXPECT_EQ(ListGameFolder(files, "Missing"), "");
  EXPECT_EQ(ListGameFolder(files, "Save\\b.sav"), "");  // a file lists nothing
  EXPECT_EQ(ListGameFolder(files, ".."), "");
  EXPECT_EQ(ListGameFolder(files, "/"), "");
}

}  // namespace
}  // namespace lantern
