/*
 * Tests FileLayer, which maps game paths written with backslashes, any ASCII case, dot segments
 * and Shift-JIS names onto real files under one root folder. Each test gets a fresh folder from
 * mkdtemp in SetUp that TearDown removes, so no test sees another's files. Put writes fixtures
 * straight to disk, and the Read helper turns a missing result into a marker string. The cases
 * cover lookup, refusal of paths and links that reach outside the root, atomic whole-file writes
 * through a temporary name, and folder listing.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/text.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lantern-files-XXXXXX").string();
    // mkdtemp fills in the six X characters inside the buffer itself and returns it, so root names
    // the folder that was actually created; FileLayer is built only after that folder exists.
    root = mkdtemp(pattern.data());
    files = FileLayer(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Put(const fs::path& rel, std::string_view text) {
    // Missing parent folders are made first, so one call can place a file at any depth.
    fs::create_directories((root / rel).parent_path());
    // Binary mode keeps the bytes exact, with no newline translation.
    std::ofstream(root / rel, std::ios::binary) << text;
  }
  std::string Read(std::string_view gamePath) {
    auto bytes = files.Read(gamePath);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  fs::path root;
  FileLayer files;
};

TEST_F(FileLayerTest, FindsFilesByGamePathIgnoringAsciiCase) {
  Put("Data/BasicData/DataBase.dat", "db");
  Put("Data/画像/Hero.PNG", "hero");
  EXPECT_EQ(Read("Data\\BasicData\\DataBase.dat"), "db");
  EXPECT_EQ(Read("data\\basicdata\\DATABASE.DAT"), "db");
  // The dot segments cancel out: "./x/.." leads back to BasicData, so the file is still found.
  EXPECT_EQ(Read("Data/BasicData/./x/../DataBase.dat"), "db");
  // Shift-JIS names match the UTF-8 names on disk; ASCII case still folds.
  EXPECT_EQ(Read(Utf8ToSjis("Data\\画像\\hero.png")), "hero");
  EXPECT_EQ(Read("Data\\Missing.dat"), "<none>");
  // Exists is true for a folder as well as a file.
  EXPECT_TRUE(files.Exists("DATA\\BASICDATA"));
  // A folder exists but is no file to read, nor is a named pipe (whose
  // opening must not wait for a writer); an empty file reads as no bytes.
  EXPECT_EQ(Read("Data\\BasicData"), "<none>");
  // mkfifo returns 0 on success; the pipe is made on disk directly, bypassing Put.
  ASSERT_EQ(mkfifo((root / "Data/Pipe.dat").c_str(), 0600), 0);
  EXPECT_EQ(Read("Data\\Pipe.dat"), "<none>");
  Put("Data/Empty.txt", "");
  // An empty file gives a value holding zero bytes, not an empty optional.
  EXPECT_EQ(Read("Data\\Empty.txt"), "");
}

TEST_F(FileLayerTest, PathsThatLeaveTheGameFolderAreRefused) {
  // Five escapes: a climb at the start, a climb past the root after descending, a POSIX absolute
  // path, a backslash-rooted path and a drive-letter path; each must fail at splitting, reading
  // and writing.
  for (std::string_view bad : {"..\\secret", "Data\\..\\..\\secret", "/etc/passwd", "\\abs", "C:\\x.txt"}) {
    EXPECT_FALSE(FileLayer::SplitPath(bad).has_value()) << bad;
    EXPECT_FALSE(files.Read(bad).has_value()) << bad;
    WriteResult w = files.WriteAtomic(bad, std::string_view("x"));
    EXPECT_FALSE(w.ok) << bad;
    // The write error is matched by substring, so its wording must keep this phrase.
    EXPECT_NE(w.error.find("leaves the game folder"), std::string::npos) << w.error;
  }
}

TEST_F(FileLayerTest, LinksThatLeadOutOfTheGameFolderCarryNoReadOrWrite) {
  // Beside the game folder: a folder and a file the game must not reach.
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  Put("Data/inside.txt", "in");
  fs::create_directory_symlink(outside, root / "link");
  fs::create_symlink(outside / "secret.txt", root / "file_link.txt");
  // The target new.txt does not exist, so this link dangles.
  fs::create_symlink(outside / "new.txt", root / "dangling.txt");
  fs::create_directory_symlink(root / "Data", root / "data_link");  // stays inside: fine

  // The upper-case "LINK" shows that case folding reaches link names too, so a different spelling
  // cannot slip past the check.
  for (std::string_view path : {"link\\secret.txt", "LINK\\secret.txt", "file_link.txt"}) {
    EXPECT_EQ(Read(path), "<none>") << path;
    EXPECT_FALSE(files.Exists(path)) << path;
    EXPECT_FALSE(files.ResolveLoose(path)) << path;
  }
  // Listing through an escaping link gives nothing, rather than the outside folder's names.
  EXPECT_TRUE(files.List("link").empty());
  // Writing through a folder link, into a missing subfolder under it, or onto a file link is
  // refused with the same message.
  for (std::string_view path : {"link\\escape.txt", "link\\sub\\escape.txt", "file_link.txt"}) {
    WriteResult w = files.WriteAtomic(path, std::string_view("x"));
    EXPECT_FALSE(w.ok) << path;
    EXPECT_NE(w.error.find("a link in the game folder leads it outside"), std::string::npos) << w.error;
  }
  // Writing over a dangling link replaces the link, not its target.
  EXPECT_TRUE(files.WriteAtomic("dangling.txt", std::string_view("x")).ok);
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_EQ(Read("data_link\\inside.txt"), "in");
  EXPECT_TRUE(files.WriteAtomic("data_link\\made.txt", std::string_view("m")).ok);

  std::vector<std::string> left;
  // Afterwards the outside folder holds only secret.txt, so none of the writes above landed there.
  for (auto& e : fs::directory_iterator(outside)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"secret.txt"});
  fs::remove_all(outside);
}

TEST_F(FileLayerTest, ALinkUnderTheTemporaryNameDoesNotRedirectAWrite) {
  const fs::path outside = root.string() + "-outside.txt";
  std::ofstream(outside) << "keep";
  // The link is planted under the name the test expects WriteAtomic to use for its temporary file:
  // the target name, ".tmp-" and this process id.
  fs::create_symlink(outside, root / ("Game.ini.tmp-" + std::to_string(::getpid())));
  ASSERT_TRUE(files.WriteAtomic("Game.ini", std::string_view("ini")).ok);
  EXPECT_EQ(Read("Game.ini"), "ini");
  std::ifstream in(outside);
  // The outside file still reads "keep", so the write did not follow the planted link.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  fs::remove(outside);
}

TEST_F(FileLayerTest, ATrailByteThatLooksLikeABackslashIsNotASeparator) {
  // 表 is 0x95 0x5C in Shift-JIS.
  auto parts = FileLayer::SplitPath(Utf8ToSjis("Save\\表.txt"));
  ASSERT_TRUE(parts);
  // Two parts, "Save" and the file name: the trail byte did not split the name.
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ(SjisToUtf8((*parts)[1]), "表.txt");
}

TEST_F(FileLayerTest, AtomicWriteReplacesWholeFilesAndCreatesFolders) {
  Put("Save/Old.sav", "old contents");
  // The lower-case path matches the existing Save/Old.sav, so that file is replaced rather than a
  // second one made.
  ASSERT_TRUE(files.WriteAtomic("save\\old.sav", std::string_view("new")).ok);
  EXPECT_EQ(Read("Save\\Old.sav"), "new");  // the existing file, matched case-insensitively
  // Save/Deep does not exist yet; WriteAtomic must create it.
  ASSERT_TRUE(files.WriteAtomic("Save\\Deep\\New.txt", std::string_view("n")).ok);
  EXPECT_EQ(Read("Save\\Deep\\New.txt"), "n");
  // No ".tmp-" name is left anywhere under root after the writes succeed.
  for (auto& e : fs::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(FileLayerTest, ListsADirectory) {
  Put("Data/a.txt", "");
  Put("Data/B.txt", "");
  auto names = files.List("data");
  std::sort(names.begin(), names.end());
  // Names come back as spelled on disk; after sorting, "B.txt" comes first because 'B' (0x42)
  // sorts before 'a' (0x61).
  EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "a.txt"}));
  // ".." is refused, so the list is empty.
  EXPECT_TRUE(files.List("..").empty());
}

}  // namespace
}  // namespace lantern
