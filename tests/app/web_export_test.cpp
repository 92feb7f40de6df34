// lantern-tool web: the folder it writes, the packager it runs (with the
// game's path as one argument, never through a shell) and the one line it
// prints when the browser runtime has not been built.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/game_folder.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(LANTERN_BINARY_DIR) / "lantern-tool";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Runs lantern-tool web with `args` (already quoted); exit status and
// standard error.
std::pair<int, std::string> Web(const std::string& args, const fs::path& scratch) {
  const fs::path err = scratch / "err.txt";
  const std::string cmd = "'" + kTool.string() + "' web " + args + " >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(err)};
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

class WebExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "lantern-tool has not been built";
    // A game folder whose name a shell would take apart.
    gameDir = scratch.Root() / "my game $(touch pwned) @home";
    fs::create_directories(gameDir);
    TempGame made;
    GameSpec spec;
    spec.title = "Fox & <Lantern>";
    WriteGame(made, spec);
    fs::copy(made.Root(), gameDir, fs::copy_options::recursive);
    runtime = scratch.Root() / "runtime";
    fs::create_directories(runtime);
    WriteFile(runtime / "lantern.js", "// runtime\n");
    WriteFile(runtime / "lantern.wasm", "\0asm");
  }

  // A stand-in packager that writes down its arguments, one a line, and the
  // two files the real one writes.
  fs::path FakePackager() {
    const fs::path script = scratch.Root() / "packager";
    WriteFile(script,
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (scratch.Root() / "args.txt").string() + "'\n"
              ": > \"$1\"\n"
              "for a in \"$@\"; do case \"$a\" in --js-output=*) : > \"${a#--js-output=}\";; esac; done\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  TempGame scratch;
  fs::path gameDir, runtime;
};

TEST_F(WebExport, WritesThePageTheRuntimeAndThePackedGame) {
  const fs::path out = scratch.Root() / "site";
  auto [status, err] = Web(Q(gameDir) + " " + Q(out) + " --runtime " + Q(runtime) + " --packager " + Q(FakePackager()),
                           scratch.Root());
  ASSERT_EQ(status, 0) << err;
  for (const char* name : {"index.html", "lantern.js", "lantern.wasm", "game.data", "game.js"})
    EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
  EXPECT_EQ(Read(out / "lantern.js"), "// runtime\n");
  const std::string page = Read(out / "index.html");
  EXPECT_NE(page.find("<title>Fox &amp; &lt;Lantern&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("image-rendering: pixelated"), std::string::npos);
  EXPECT_NE(page.find("IDBFS"), std::string::npos);

  // The game's path reaches the packager whole, its @ doubled; nothing ran it.
  std::stringstream lines(Read(scratch.Root() / "args.txt"));
  std::vector<std::string> args;
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(fs::path(args[0]).filename(), "game.data");
  EXPECT_EQ(args[1], "--preload");
  std::string spec = gameDir.string();
  spec.replace(spec.find('@'), 1, "@@");
  EXPECT_EQ(args[2], spec + "@/game");
  EXPECT_FALSE(fs::exists(gameDir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(WebExport, RefusesWhatItCannotBuild) {
  const fs::path out = scratch.Root() / "site";
  const fs::path empty = scratch.Root() / "empty";
  fs::create_directories(empty);
  // No runtime: one line that names make web, and nothing written.
  auto [status, err] = Web(Q(gameDir) + " " + Q(out) + " --runtime " + Q(empty), scratch.Root());
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("make web"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(out));
  // No game, and a page inside the game it packs.
  EXPECT_EQ(Web(Q(empty) + " " + Q(out) + " --runtime " + Q(runtime), scratch.Root()).first, 1);
  EXPECT_EQ(Web(Q(gameDir) + " " + Q(gameDir / "site") + " --runtime " + Q(runtime), scratch.Root()).first, 1);
  EXPECT_FALSE(fs::exists(gameDir / "site"));
}

// With emscripten's own packager, the package holds the game's files.
TEST_F(WebExport, TheRealPackagerPacksTheGame) {
  if (!fs::exists("/usr/share/emscripten/tools/file_packager")) GTEST_SKIP() << "emscripten is not installed";
  const fs::path out = scratch.Root() / "site";
  auto [status, err] = Web(Q(gameDir) + " " + Q(out) + " --runtime " + Q(runtime), scratch.Root());
  ASSERT_EQ(status, 0) << err;
  const std::string data = Read(out / "game.data"), script = Read(out / "game.js");
  EXPECT_NE(data.find(Read(gameDir / "Game.dat")), std::string::npos);
  EXPECT_NE(script.find("/game/Game.dat"), std::string::npos);
}

}  // namespace
}  // namespace lantern::testing
