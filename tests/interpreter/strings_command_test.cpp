/*
 * Tests the string command (command 122) and the helpers beneath it. The helpers split off a first
 * line or character, convert line ends between file bytes and text, and read text files and list
 * folders only inside the game folder. Helper tests call these functions directly on a scratch
 * TempGame folder. Command tests build 122 commands with Str122 and run them through CommandGame,
 * or FileGame when files are involved, then check string slots, files on disk and collected
 * notices. Player text entry is checked with FakeEntry, which records how the field was opened
 * while the command leaves a pending entry in the interpreter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "interpreter/command_table.h"
#include "interpreter/str_ops.h"
#include "platform/files.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// A scratch game folder removed at the end of the test.
struct TempGame {
  // The folder name joins the run's random seed and the current test name, so each test gets its
  // own folder; remove_all first clears anything left by an earlier run with the same name.
  TempGame() {
    root = fs::temp_directory_path() /
           ("lantern_str_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  // The destructor removes the whole tree, including every file a test or the command wrote under
  // root.
  ~TempGame() { fs::remove_all(root); }
  // Missing parent folders are created first; binary mode keeps "\r\n" and other bytes exactly as
  // given on every platform.
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
  fs::path root;
};

// For lines, the head ends at the first "\n", which belongs to neither part: "\nx" gives an empty
// head, "a\n" an empty rest, and text without a break is all head. For characters, a lead byte
// takes the byte after it, a lead byte at the very end stands alone, and empty text yields two
// empty parts.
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

// Reading drops the "\r" only before "\n", so a lone "\r" survives, and it stops at the first NUL:
// the five bytes "ab\0cd" read as "ab". Writing turns each "\n" into "\r\n".
TEST(StringPieces, TextModeLineEnds) {
  EXPECT_EQ(TextFromFileBytes("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_EQ(TextFromFileBytes(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(TextToFileBytes("a\nb\n"), "a\r\nb\r\n");
}

// The lookup finds "Data/Note.txt" from "data\\note.TXT" despite different case and backslashes.
// It refuses a ".." path and an absolute path to a file beside the game folder, a folder name, and
// a missing file.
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
  // The outside folder sits beside root, so the TempGame destructor would not remove it.
  fs::remove_all(game.root.parent_path() / "outside_lantern");
}

// Names are joined with "\n" and have no trailing break, and a subfolder appears by its own name
// without its contents. An empty folder, a missing folder, a file, ".." and "/" all give an empty
// string.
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

// ---- the command, run as scripts --------------------------------------------

using namespace testing;

// In the flag word, kIndirect makes the target argument name a variable that holds the real
// target, and kMayCancel lets the player cancel a text entry.
constexpr int32_t kIndirect = 0x10, kMayCancel = 0x1000;

// String operation: source kind and operation (0x000 … 0x700) in the flag word.
EventCommand Str122(int32_t target, int source, int operation, int32_t third = 0, std::string text = {},
                    int32_t extraFlags = 0) {
  // The argument order is target, then a flag word made by OR-ing source kind, operation and extra
  // flags, then a third value that is the source slot for kinds 1 and 2. The text is the command's
  // only string argument.
  return Cmd(122, {target, source | operation | extraFlags, third}, {std::move(text)});
}

// A game whose files live in a scratch folder.
struct FileGame : CommandGame {
  // The body runs after the folder member is built, so its root already exists when rt.files is
  // pointed at it.
  FileGame() { rt.files = FileLayer(folder.root); }
  TempGame folder;
};

// Operation 0x000 sets the target and 0x100 appends. 0x300 moves the first line out of the source,
// so two takes from "one\ntwo" leave S(1) empty. 0x200 copies the first line and keeps the source,
// and 0x400 moves the first character. Kind 2 reads the string whose number the third value
// resolves to: V(0) holding S(6) and S(6) itself both read S(6). S(8) still sees both lines
// because it runs before S(9)'s take. "\\v[2]" expands to variable 2's value.
TEST(StringCommand, SourcesAndOperations) {
  CommandGame game;
  game.Run({Str122(S(0), 0, 0x000, 0, "x"), Str122(S(0), 0, 0x100, 0, "abc"),   // append
            Str122(S(1), 0, 0x000, 0, "one\ntwo"),
            Str122(S(2), 1, 0x300, S(1)),                                       // take first line
            Str122(S(3), 1, 0x300, S(1)),                                       // and again
            Str122(S(4), 0, 0x000, 0, "\x82\xA0z"), Str122(S(5), 1, 0x400, S(4)),  // take first character
            Str122(S(6), 0, 0x000, 0, "l1\nl2"), Str122(S(7), 1, 0x200, S(6)),     // first line, source kept
            Let(V(0), S(6)), Str122(S(8), 2, 0x000, V(0)),                      // kind 2 through a variable
            Str122(S(9), 2, 0x300, S(6)),                                       // kind 2 on a string itself
            Let(V(1), S(10)), Str122(V(1), 0, 0x000, 0, "ind", kIndirect),      // indirect target
            Let(V(2), 77), Str122(S(11), 0, 0x000, 0, "v=\\v[2]")});
  EXPECT_EQ(game.Text(0), "xabc");
  EXPECT_EQ(game.Text(2), "one");
  EXPECT_EQ(game.Text(3), "two");
  EXPECT_EQ(game.Text(1), "");
  EXPECT_EQ(game.Text(5), "\x82\xA0");
  EXPECT_EQ(game.Text(4), "z");
  EXPECT_EQ(game.Text(7), "l1");
  EXPECT_EQ(game.Text(8), "l1\nl2");
  EXPECT_EQ(game.Text(9), "l1");
  EXPECT_EQ(game.Text(6), "l2");
  EXPECT_EQ(game.Text(10), "ind");
  EXPECT_EQ(game.Text(11), "v=77");
  EXPECT_TRUE(game.TakeNotices().empty());
}

// A take from text without a break moves all of it and leaves the source empty; a character taken
// from that empty source is empty.
TEST(StringCommand, TakingFromATextWithoutLineBreakEmptiesTheSource) {
  CommandGame game;
  game.Run({Str122(S(1), 0, 0, 0, "whole"), Str122(S(2), 1, 0x300, S(1)), Str122(S(3), 1, 0x400, S(1))});
  EXPECT_EQ(game.Text(2), "whole");
  EXPECT_EQ(game.Text(1), "");
  EXPECT_EQ(game.Text(3), "");  // the first character of nothing
}

// Operation 0x500 reads the named file into the target, giving "<NoFile>" for a missing file or a
// path outside the folder. Operation 0x600 writes the target's text to the named file with "\r\n"
// line ends, so reading it back gives "x\ny" again.
TEST(StringCommand, TextFilesReadAndWrite) {
  FileGame game;
  game.folder.Put("Data/in.txt", "a\r\nb");
  fs::create_directories(game.folder.root / "Save");
  game.Run({Str122(S(0), 0, 0x500, 0, "Data\\in.txt"), Str122(S(1), 0, 0x500, 0, "Data\\none.txt"),
            Str122(S(2), 0, 0x500, 0, "..\\in.txt"),
            Str122(S(3), 0, 0, 0, "x\ny"), Str122(S(3), 0, 0x600, 0, "Save\\out.txt"),
            Str122(S(4), 0, 0x500, 0, "Save\\out.txt")});
  EXPECT_EQ(game.Text(0), "a\nb");
  EXPECT_EQ(game.Text(1), "<NoFile>");
  EXPECT_EQ(game.Text(2), "<NoFile>");
  EXPECT_EQ(game.Text(3), "x\ny");  // writing leaves the target as it was
  EXPECT_EQ(game.Text(4), "x\ny");
  EXPECT_EQ(ReadWholeFile(game.folder.root / "Save" / "out.txt").value(),
            (std::vector<uint8_t>{'x', '\r', '\n', 'y'}));
  EXPECT_TRUE(game.TakeNotices().empty());
}

// A write outside the folder or into a missing folder creates nothing and adds one refusal notice
// ending with the path. An empty name adds nothing in normal play; with testPlay set it adds a
// notice ending with the script location.
TEST(StringCommand, WritesThatCannotHappen) {
  FileGame game;
  game.Run({Str122(S(0), 0, 0x600, 0, "..\\escape.txt"), Str122(S(0), 0, 0x600, 0, "NoFolder\\x.txt"),
            Str122(S(0), 0, 0x600, 0, "")});
  EXPECT_FALSE(fs::exists(game.folder.root.parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(game.folder.root / "NoFolder"));
  const std::string refused = "ファイルを出力できませんでした、アクセス制限されている可能性があります | ";
  EXPECT_EQ(game.TakeNotices(),
            (std::vector<std::string>{refused + "..\\escape.txt", refused + "NoFolder\\x.txt"}));
  game.rt.testPlay = true;
  game.Run({Str122(S(0), 0, 0x600, 0, "")});
  EXPECT_EQ(game.TakeNotices(),
            std::vector<std::string>{"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。 | " +
                                     game.Location()});
}

// Operation 0x700 puts the folder listing into the target in the same form ListGameFolder gives,
// and ".." still yields empty text.
TEST(StringCommand, FolderListing) {
  FileGame game;
  game.folder.Put("Data/b.png", "1");
  game.folder.Put("Data/a.png", "2");
  fs::create_directories(game.folder.root / "Empty");
  game.Run({Str122(S(0), 0, 0x700, 0, "Data"), Str122(S(1), 0, 0x700, 0, "Empty"),
            Str122(S(2), 0, 0x700, 0, "..")});
  EXPECT_EQ(game.Text(0), "a.png\nb.png");
  EXPECT_EQ(game.Text(1), "");
  EXPECT_EQ(game.Text(2), "");
}

// A text-entry field that remembers how it was opened.
class FakeEntry : public TextEntry {
 public:
  // Each call counts an opening and records the byte limit, the cancel permission and the
  // position. The field then stays Active until End, so the interpreter sees the entry as still
  // open.
  void Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) override {
    ++opened;
    max = maxBytes;
    cancel = cancelAllowed;
    x = style.x;
    y = style.y;
    active = true;
  }
  bool Active() override { return active; }
  std::string Text() override { return text; }
  bool Cancelled() override { return cancelled; }
  void End() override { active = false; }
  // The test sets text and cancelled to feed Text() and Cancelled(); the other fields record the
  // last Begin.
  int opened = 0, max = 0, x = 0, y = 0;
  bool cancel = false, active = false, cancelled = false;
  std::string text;
};

// The field position is the engine position times drawScale: 10 and 20 at scale 2 become 20 and
// 40. Source kind 3 opens the entry, and its byte limit comes from the third value, read through
// V(0) as 16. Because the operation appends, the old text "old" is kept as the pending prefix
// while the target is emptied at once.
TEST(StringCommand, PlayerTextEntry) {
  CommandGame game;
  FakeEntry field;
  game.rt.kit.textEntry = &field;
  game.rt.drawScale = 2;
  game.rt.engine.textEntryX = 10;
  game.rt.engine.textEntryY = 20;
  game.Run({Str122(S(0), 0, 0, 0, "old"), Let(V(0), 16), Str122(S(0), 3, 0x100, V(0), {}, kMayCancel)});
  EXPECT_EQ(field.opened, 1);
  EXPECT_EQ(field.max, 16);
  EXPECT_TRUE(field.cancel);
  EXPECT_EQ(field.x, 20);
  EXPECT_EQ(field.y, 40);
  EXPECT_EQ(game.Text(0), "");  // written empty now; the prefix waits with the entry
  const PendingTextEntry& pending = game.rt.interpreter.textEntry;
  EXPECT_TRUE(pending.active);
  EXPECT_EQ(pending.target, S(0));
  EXPECT_EQ(pending.prefix, "old");
}

TEST(StringCommand, ASecondTextEntryReplacesThePendingOne) {
  CommandGame game;
  FakeEntry field;
  game.rt.kit.textEntry = &field;
  game.Run({Str122(S(0), 0, 0, 0, "old")});
  // The interpreter holds every script while an entry is open, so the second
  // command is handed over directly, as another interpreter's would be.
  Interpreter in;
  // The handler is called directly with a separate Interpreter, which avoids the wait in game.rt's
  // own interpreter.
  const CommandEntry* entry = FindCommand(122);
  ASSERT_NE(entry, nullptr);
  entry->handler(game.rt, in, Str122(S(0), 3, 0x100, 8));
  // This second call uses operation 0 (set) and a third value of 0, so the new pending entry has
  // an empty prefix and the default limit. It has no kMayCancel, so cancel is false.
  entry->handler(game.rt, in, Str122(S(1), 3, 0, 0));
  EXPECT_EQ(field.opened, 2);
  EXPECT_GT(field.max, 0);  // no positive maximum: a default limit
  EXPECT_FALSE(field.cancel);
  const PendingTextEntry& pending = game.rt.interpreter.textEntry;
  EXPECT_TRUE(pending.active);
  EXPECT_EQ(pending.target, S(1));
  EXPECT_EQ(pending.prefix, "");
}

}  // namespace
}  // namespace lantern
