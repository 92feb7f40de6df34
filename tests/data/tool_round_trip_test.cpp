// lantern-tool build/dump, run as the real program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/database_io.h"
#include "data/game_info_io.h"
#include "data_fixtures.h"
#include "platform/text.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using testing::AddType;
using testing::EmptyDatabase;
using testing::TempGame;

// Built from LANTERN_BINARY_DIR at compile time; when the file is absent, SetUp skips every
// fixture test.
const fs::path kTool = fs::path(LANTERN_BINARY_DIR) / "lantern-tool";

// status is the exit code, or -1 when the process did not exit normally; out and err hold all it
// wrote to stdout and stderr.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool through the shell, single-quoting the tool path and the capture files but pasting
// args in as given, so callers quote paths with Quote. Output goes to two files in the scratch
// root, overwritten on each run, and is read back once std::system returns.
ToolRun RunTool(const TempGame& scratch, const std::string& args) {
  fs::path out = scratch.Root() / "stdout.txt", err = scratch.Root() / "stderr.txt";
  std::string cmd = "'" + kTool.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  int status = std::system(cmd.c_str());
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // WIFEXITED is false when a signal ended the process, which gives -1 rather than a misleading
  // code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// Maps each regular file's path relative to root, with forward slashes whatever the platform, to
// its bytes, so two trees compare with one map comparison.
std::map<std::string, std::vector<uint8_t>> AllFiles(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = *ReadWholeFile(e.path());
  return files;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class ToolRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails, so the remaining suites still run when the tool was not built.
    if (!fs::exists(kTool)) GTEST_SKIP() << "lantern-tool has not been built";
    fs::create_directories(scratch.Root() / "game");
  }
  // Workspace for sources, outputs and captured output; gtest builds a new fixture, and so a new
  // one, for each test.
  TempGame scratch;
};

TEST_F(ToolRoundTrip, DumpThenBuildGivesTheSameBytes) {
  TempGame game;
  GameInfoFile info;
  info.header = {17, 1, 2, 3, 4, 5, 99, 7, 201, 9};  // scrambled
  info.settingBytes = {16, 8, 4, 0, 30, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0};
  info.strings = {LANTERN_SJIS("勇者の旅"), "0000-0000", "", "", "", "", "", "hero.png"};
  info.numbers = {5, -6};
  info.archiveKey = "\x01\xff key";  // not text: kept as bytes
  game.Write("Game.dat", WriteGameInfoFile(info));

  Database user = EmptyDatabase();
  // Fields with code 1000 hold numbers and code 2000 texts (a text in a 1000 field is rejected
  // below); the code 0 field's value is dumped as null.
  AddType(user, {{1000, "hp", 5}, {2000, LANTERN_SJIS("名前")}, {0, "memo"}}, {{10, LANTERN_SJIS("勇者"), 0}});
  AddType(user, {{2000, "t"}}, {});
  // Non-default values for the second type, so the dump must record them for the build to write
  // them back.
  user.types[1].head = DatHead::MinusOne;
  user.types[1].layoutMarker = -1;
  user.definitions[0].fieldTextLists[1] = {"a", "b"};
  DatFileInfo scrambled;
  scrambled.header = {3, 0, 0, 4, 0, 0, 0, 0, 0, 5};
  testing::WriteDatabase(game, kUserDatabaseStem, user, scrambled);

  Database changeable = EmptyDatabase();  // old layout, slots shared by two fields
  AddType(changeable, {{1000, "a"}, {1000, "b"}, {1001, "c"}}, {{1, 1, 2}, {3, 3, 4}});
  changeable.definitions[0].entryNames = {"only one name"};
  DatFileInfo old;
  // 0xC0 is 192, the lower end of the range the build accepts for versionMarker; the system
  // project below uses 0xC1, 193.
  old.versionMarker = old.endMarker = 0xC0;
  testing::WriteDatabase(game, kChangeableDatabaseStem, changeable, old);

  // A system database with bytes after its end marker: kept verbatim.
  Database system = EmptyDatabase();
  AddType(system, {{2000, "file"}}, {{std::string("x.png")}});
  auto dat = WriteDatabaseDat(system, {});
  // A byte after the end marker: dump warns that the file is not in the layout and keeps it
  // verbatim, as checked below.
  dat.push_back(0xAB);
  game.Write("Data\\BasicData\\SysDataBase.dat", dat);
  game.Write("Data\\BasicData\\SysDataBase.project", WriteDatabaseProject(system, 0xC1));
  const uint8_t picture[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
  game.Write("Data\\Picture\\a.png", picture);

  fs::path src = scratch.Root() / "src", rebuilt = scratch.Root() / "rebuilt";
  ToolRun dump = RunTool(scratch, "dump " + Quote(game.Root()) + " " + Quote(src));
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The warning goes to stderr while the dump still exits 0.
  EXPECT_NE(dump.err.find("SysDataBase.dat: not in the layout"), std::string::npos) << dump.err;
  ToolRun build = RunTool(scratch, "build " + Quote(src) + " " + Quote(rebuilt));
  ASSERT_EQ(build.status, 0) << build.err;

  // The count check catches files the build added; after[path] inserts an empty entry for any it
  // dropped, so those fail the byte comparison.
  auto before = AllFiles(game.Root()), after = AllFiles(rebuilt);
  ASSERT_EQ(before.size(), after.size());
  for (auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << path;

  // The sources are readable UTF-8 JSON.
  auto sources = AllFiles(src);
  // sources[p] inserts an empty entry for a missing file, so a missing source fails the find
  // instead of throwing.
  auto text = [&](const std::string& p) { return std::string(sources[p].begin(), sources[p].end()); };
  EXPECT_NE(text("Game.dat.json").find("勇者の旅"), std::string::npos);
  // Source text is UTF-8 although the game files hold Shift-JIS, and the code 0 field shows as
  // null.
  EXPECT_NE(text("Data/BasicData/DataBase.dat.json").find("\"values\": [10, \"勇者\", null]"), std::string::npos);
  EXPECT_NE(text("Data/BasicData/CDataBase.dat.json").find("\"numbers\": [1, 2, 0]"), std::string::npos);
  EXPECT_NE(text("Data/BasicData/SysDataBase.dat.json").find("\"verbatim\""), std::string::npos);
  // Files that are not game data are carried into the sources under the same relative path.
  EXPECT_EQ(sources.count("Data/Picture/a.png"), 1u);
}

TEST_F(ToolRoundTrip, TextThatShiftJisCannotHoldNamesTheField) {
  fs::path src = scratch.Root() / "src";
  fs::create_directories(src / "Data" / "BasicData");
  std::ofstream(src / "Data" / "BasicData" / "DataBase.dat.json")
      << R"({"format": "database", "types": [{"name": "t", "fields": [{"code": 2000, "name": "ok"}],
           "entries": [{"values": ["snow \u2603 and \ud83d\ude00"]}]}]})";
  ToolRun build = RunTool(scratch, "build " + Quote(src) + " " + Quote(scratch.Root() / "out"));
  // Exit status 1 is a failed build; 2 is used for usage errors, as the Help test shows.
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find("types[0].entries[0].values[0]"), std::string::npos) << build.err;
  EXPECT_NE(build.err.find("Shift-JIS"), std::string::npos) << build.err;
}

TEST_F(ToolRoundTrip, BadSourcesAreErrorsNamingTheMember) {
  // Each case pairs a DataBase.dat.json body with a fragment its error must contain; the last body
  // breaks off after 11 characters, so end of input is reported at column 12.
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"types": [{"fields": [{"name": "x"}]}]})", "types[0].fields[0].code: missing"},
      {R"({"types": [{"fields": [{"code": 1000}], "entries": [{"values": ["a"]}]}]})",
       "types[0].entries[0].values[0]: expected a 32-bit whole number"},
      {R"({"header": [1, 2]})", "header: expected 10 numbers"},
      {R"({"versionMarker": 7})", "versionMarker: expected a whole number from 192 to 193"},
      {R"({"format": "game-info"})", "\"format\" is \"game-info\""},
      {R"({"types": [)", "DataBase.dat.json:1:12: syntax error while parsing value - unexpected end of input"},
  };
  // Each case gets a fresh source tree, so one case's file cannot affect the next.
  for (const Case& c : cases) {
    fs::path src = scratch.Root() / "src";
    fs::remove_all(src);
    fs::create_directories(src / "Data" / "BasicData");
    std::ofstream(src / "Data" / "BasicData" / "DataBase.dat.json") << c.json;
    ToolRun build = RunTool(scratch, "build " + Quote(src) + " " + Quote(scratch.Root() / "out"));
    EXPECT_EQ(build.status, 1) << c.json;
    EXPECT_NE(build.err.find(c.expected), std::string::npos) << build.err;
  }
}

// Names in `dir` that start with a dot: what a build left beside its target.
std::vector<std::string> HiddenEntries(const fs::path& dir) {
  // Only the first character of each name is looked at; ordinary names such as stdout.txt and src
  // do not count.
  std::vector<std::string> hidden;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
  return hidden;
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps the text's \n bytes as written, which the line and column in the expected
  // errors depend on.
  std::ofstream(path, std::ios::binary) << text;
}

// One type with one number field and one entry whose value is 1: a source that builds.
constexpr const char* kGoodDatabase =
    R"({"format": "database", "types": [{"name": "t", "fields": [{"code": 1000, "name": "n"}],
        "entries": [{"values": [1]}]}]})";

TEST_F(ToolRoundTrip, MalformedJsonGivesLineAndColumnAndLeavesNoGame) {
  fs::path src = scratch.Root() / "src", out = scratch.Root() / "out";
  WriteText(src / "Data" / "Picture" / "a.png", "picture");
  // The error is the 2 on the third line; the name before it is two characters of three bytes each.
  WriteText(src / "Data" / "BasicData" / "DataBase.dat.json", "{\n  \"types\": [],\n  \"名前\" 2\n}\n");
  ToolRun build = RunTool(scratch, "build " + Quote(src) + " " + Quote(out));
  EXPECT_EQ(build.status, 1);
  // Column 8 counts characters, not bytes: two spaces, a quote, the two-character name, a quote
  // and a space put the 2 at character 8, though at byte 12.
  EXPECT_NE(build.err.find((src / "Data/BasicData/DataBase.dat.json").string() +
                           ":3:8: syntax error while parsing object separator - unexpected number literal"),
            std::string::npos)
      << build.err;
  // A failed first build creates neither the game folder nor hidden leftovers beside it.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(HiddenEntries(scratch.Root()), std::vector<std::string>{});
}

TEST_F(ToolRoundTrip, FailedRebuildKeepsTheGameAndASuccessfulOneKeepsItsSaves) {
  fs::path src = scratch.Root() / "src", out = scratch.Root() / "out";
  WriteText(src / "Data" / "Picture" / "a.png", "old picture");
  WriteText(src / "Data" / "BasicData" / "DataBase.dat.json", kGoodDatabase);
  ASSERT_EQ(RunTool(scratch, "build " + Quote(src) + " " + Quote(out)).status, 0);
  // A save written into the built game after building, as a player's would be.
  WriteText(out / "Save" / "SaveData01.sav", "the player's save");
  auto good = AllFiles(out);

  WriteText(src / "Data" / "Picture" / "a.png", "new picture");
  WriteText(src / "Data" / "BasicData" / "DataBase.dat.json", "{\"types\": [}");
  ToolRun failed = RunTool(scratch, "build " + Quote(src) + " " + Quote(out));
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("DataBase.dat.json:1:12: "), std::string::npos) << failed.err;
  // The failed build changes nothing in out, not even the picture whose source already changed.
  EXPECT_EQ(AllFiles(out), good);
  EXPECT_EQ(HiddenEntries(scratch.Root()), std::vector<std::string>{});

  WriteText(src / "Data" / "BasicData" / "DataBase.dat.json", kGoodDatabase);
  ToolRun rebuilt = RunTool(scratch, "build " + Quote(src) + " " + Quote(out));
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  auto now = AllFiles(out);
  EXPECT_EQ(std::string(now["Data/Picture/a.png"].begin(), now["Data/Picture/a.png"].end()), "new picture");
  // The successful rebuild replaces the picture yet keeps the save, which the sources do not
  // contain.
  EXPECT_EQ(now["Save/SaveData01.sav"], good["Save/SaveData01.sav"]);
  // Equal counts mean nothing was added or lost besides the picture's new content.
  EXPECT_EQ(now.size(), good.size());
  EXPECT_EQ(HiddenEntries(scratch.Root()), std::vector<std::string>{});
}

TEST_F(ToolRoundTrip, Help) {
  // --help prints usage to stdout and exits 0; a dump with one path instead of two exits 2 with
  // usage on stderr.
  ToolRun help = RunTool(scratch, "build --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: lantern-tool build SRC_DIR GAME_DIR"), std::string::npos);
  ToolRun wrong = RunTool(scratch, "dump onlyone");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("Usage: lantern-tool dump"), std::string::npos);
}

}  // namespace
}  // namespace lantern
