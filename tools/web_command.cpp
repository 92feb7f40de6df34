// lantern-tool web: a folder that plays a game in a browser. It holds our
// page (index.html), the browser runtime (lantern.js and lantern.wasm from
// the WebAssembly build) and the game with the fonts it falls back on, packed
// by emscripten's file packager (game.data and game.js).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/game_info_io.h"
#include "platform/files.h"
#include "platform/fonts/font_catalog.h"
#include "platform/text.h"
#include "staging_folder.h"
#include "web_page.h"

// Passed to posix_spawn so the packager inherits this process's environment.
extern char** environ;

namespace lantern::tool {
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: lantern-tool web GAME OUT [--runtime DIR] [--packager PROGRAM]\n"
    "\n"
    "Writes into the folder OUT a page that plays the game in the folder GAME in a\n"
    "browser: index.html, the browser runtime (lantern.js, lantern.wasm) and the game\n"
    "with the fonts it falls back on, packed into game.data and game.js. Serve OUT\n"
    "over HTTP; saves stay in the browser's storage for the page's address.\n"
    "\n"
    "  --runtime DIR       where lantern.js and lantern.wasm are (default: beside\n"
    "                      lantern-tool, then build-wasm beside its build folder)\n"
    "  --packager PROGRAM  emscripten's file packager (default:\n"
    "                      /usr/share/emscripten/tools/file_packager)\n";

constexpr const char* kDefaultPackager = "/usr/share/emscripten/tools/file_packager";
constexpr const char* kRuntimeFiles[] = {"lantern.js", "lantern.wasm"};

// Reads the running executable's path through /proc/self/exe and returns its folder, or an empty
// path when the link cannot be read.
fs::path OwnFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

// Both runtime files must be regular files, and any filesystem error counts as missing.
bool HasRuntime(const fs::path& dir) {
  std::error_code ec;
  for (const char* name : kRuntimeFiles)
    if (!fs::is_regular_file(dir / name, ec)) return false;
  return true;
}

// A folder given with --runtime is the only one tried. Otherwise the search is the executable's
// folder, then build-wasm beside it, then share/lantern/web under its parent. For
// /usr/bin/lantern-tool that is /usr/bin, then /usr/build-wasm, then /usr/share/lantern/web.
std::optional<fs::path> FindRuntime(const std::string& asked) {
  if (!asked.empty()) return HasRuntime(asked) ? std::optional<fs::path>(asked) : std::nullopt;
  const fs::path own = OwnFolder();
  if (own.empty()) return std::nullopt;
  for (const fs::path& dir : {own, own.parent_path() / "build-wasm", own.parent_path() / "share/lantern/web"})
    if (HasRuntime(dir)) return dir;
  return std::nullopt;
}

// The packager reads SOURCE@DESTINATION; an @ of either side is written @@.
std::string PackSpec(const fs::path& source, const std::string& destination) {
  std::string out;
  // For example, source /a@b with destination /game gives "/a@@b@/game".
  for (char c : source.string()) out += c == '@' ? std::string("@@") : std::string(1, c);
  return out + "@" + destination;
}

// The game's title from Game.dat (UTF-8), empty when it cannot be read.
std::string GameTitle(const fs::path& game) {
  auto bytes = ReadWholeFile(game / "Game.dat");
  GameInfoFile info;
  // The first string is used as the title. A missing or unreadable Game.dat, or one with no
  // strings, gives an empty title, which WebPage replaces with "Lantern".
  if (!bytes || !ReadGameInfoFile(*bytes, info) || info.strings.empty()) return {};
  return SjisToUtf8(info.strings[0]);
}

// The fonts the runtime falls back on and stands in for the Windows fonts
// games name, as this machine has them; the browser has none of its own.
std::vector<fs::path> FallbackFonts() {
  font_detail::FontCatalog catalog;
  std::vector<fs::path> files;
  std::set<std::string> seen;
  // Names that link to one file (fonts-japanese-gothic.ttf) pack it once.
  auto add = [&](const std::optional<font_detail::FontLocation>& loc) {
    std::error_code ec;
    // canonical resolves links, so different font names that reach one file produce one path and
    // the set packs it once. A location that cannot be resolved is skipped.
    const fs::path file = loc ? fs::canonical(loc->file, ec) : fs::path();
    if (loc && !ec && seen.insert(file.string()).second) files.push_back(file);
  };
  add(catalog.Fallback());
  for (const auto& alias : font_detail::FontAliases()) add(catalog.Find(alias.family));
  return files;
}

// Runs the program with these arguments, no shell between; its exit status,
// or -1 when it could not start.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The const_cast only matches posix_spawn's parameter type. The strings live in args, which
  // outlives the child's start.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv[0] is used as a path as given, with no PATH search.
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // Retries the wait when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by a signal also yields -1, so the caller reports it as "could not be started".
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WriteText(const fs::path& path, const std::string& text) {
  return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())).ok;
}

}  // namespace

int RunWebCommand(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string runtimeDir, packager = kDefaultPackager;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option given as the last argument, with no value after it, falls to the unknown-option
    // branch and exits with 2.
    if ((a == "--runtime" || a == "--packager") && i + 1 < argc) {
      (a == "--runtime" ? runtimeDir : packager) = argv[++i];
    } else if (a.starts_with("-")) {
      std::fprintf(stderr, "web: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Made absolute so both the packager spec and the inside-the-game check use a full path.
  const fs::path game = fs::absolute(positional[0]);
  std::error_code ec;
  if (!fs::is_regular_file(game / "Game.dat", ec)) {
    std::fprintf(stderr, "web: %s holds no Game.dat\n", game.c_str());
    return 1;
  }
  const auto runtime = FindRuntime(runtimeDir);
  if (!runtime) {
    std::fprintf(stderr, "web: the browser runtime (lantern.js, lantern.wasm) is %s; build it with `make web`%s\n",
                 runtimeDir.empty() ? "not built" : ("not in " + runtimeDir).c_str(),
                 runtimeDir.empty() ? " or name its folder with --runtime" : "");
    return 1;
  }
  // Only checks that the packager path exists and is executable before any output is staged.
  if (::access(packager.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "web: emscripten's file packager %s is missing; `make web-deps` installs it\n",
                 packager.c_str());
    return 1;
  }

  // The page must not pack itself along with the game.
  const fs::path target = fs::weakly_canonical(fs::absolute(positional[1]), ec);
  const fs::path gameReal = fs::weakly_canonical(game, ec);
  // The trailing slashes stop /games/foo2 from counting as inside /games/foo, while still catching
  // OUT equal to GAME itself.
  if ((target.string() + "/").starts_with(gameReal.string() + "/")) {
    std::fprintf(stderr, "web: %s lies inside the game folder; choose a folder outside it\n", positional[1].c_str());
    return 1;
  }
  // Everything is written into out.Path() and becomes the folder OUT only when Commit succeeds, so
  // each early return below leaves OUT without a half-built page.
  StagingFolder out;
  std::string error;
  if (!out.Create(positional[1], error)) {
    std::fprintf(stderr, "web: %s\n", error.c_str());
    return 1;
  }
  const fs::path staged = out.Path();
  for (const char* name : kRuntimeFiles) {
    fs::copy_file(*runtime / name, staged / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "web: cannot copy %s: %s\n", (*runtime / name).c_str(), ec.message().c_str());
      return 1;
    }
  }
  // The game folder appears as /game in the packed file system, matching the "/game" argument that
  // the page passes to the runtime. Each font goes under /fonts/ with its file name.
  std::vector<std::string> args = {packager, (staged / "game.data").string(), "--preload", PackSpec(game, "/game")};
  for (const fs::path& font : FallbackFonts()) args.push_back(PackSpec(font, "/fonts/" + font.filename().string()));
  args.push_back("--js-output=" + (staged / "game.js").string());
  const int status = Run(args);
  if (status != 0) {
    std::fprintf(stderr, "web: the file packager %s\n",
                 status < 0 ? "could not be started" : ("failed with status " + std::to_string(status)).c_str());
    return 1;
  }
  // The title comes from Game.dat and is HTML-escaped inside WebPage.
  if (!WriteText(staged / "index.html", WebPage(GameTitle(game)))) {
    std::fprintf(stderr, "web: cannot write index.html\n");
    return 1;
  }
  if (!out.Commit(error)) {
    std::fprintf(stderr, "web: %s\n", error.c_str());
    return 1;
  }
  std::printf("web: %s is ready; serve it over HTTP and open index.html\n", out.Target().c_str());
  return 0;
}

}  // namespace lantern::tool
