// lantern-tool build / dump: JSON sources ⇄ a game's binary files, through
// the format registry in formats/. Files no format claims are copied as they
// are, so a source folder can carry images, sounds and the like.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "formats/format_registry.h"
#include "platform/files.h"
#include "platform/text.h"
#include "staging_folder.h"
#include "tool_commands.h"

namespace lantern::tool {

namespace fs = std::filesystem;

namespace {

// A source file is its game file's path plus this suffix, matched ignoring case.
constexpr std::string_view kJsonSuffix = ".json";

bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
  return false;
}

// generic_string gives '/' separators, so relative names look the same on every platform.
std::string Relative(const fs::path& file, const fs::path& root) { return file.lexically_relative(root).generic_string(); }

// Every regular file under `root`, by relative path, in a stable order.
std::vector<std::string> ListFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(Relative(e.path(), root));
  // Sorting makes the processing and error order independent of directory iteration order.
  std::sort(files.begin(), files.end());
  return files;
}

bool WriteOut(const fs::path& root, const std::string& relative, std::span<const uint8_t> bytes) {
  fs::path path = root / fs::path(relative);
  std::error_code ec;
  // A failure to create the folders is not reported here; the write that follows fails and reports
  // it.
  fs::create_directories(path.parent_path(), ec);
  WriteResult r = WriteFileAtomic(path, bytes);
  if (!r.ok) std::fprintf(stderr, "lantern-tool: cannot write %s: %s\n", path.c_str(), r.error.c_str());
  return r.ok;
}

// The file among `all` whose path equals `wanted` ignoring ASCII case.
const std::string* FindIgnoringCase(const std::vector<std::string>& all, const std::string& wanted) {
  // An exact match is preferred, so a case-insensitive twin is taken only when no exact name
  // exists.
  for (const auto& p : all)
    if (p == wanted) return &p;
  for (const auto& p : all)
    if (EqualsIgnoringAsciiCase(p, wanted)) return &p;
  return nullptr;
}

// "LINE:COLUMN: REASON" for a JSON parse error in `text`. The library's
// message counts columns from the last token read, so the place is taken
// from the byte offset: lines from 1, columns in characters from 1.
std::string DescribeParseError(std::span<const uint8_t> text, const Json::parse_error& e) {
  // e.byte counts from 1 and points at the failing byte, so byte − 1 counts the bytes before it,
  // with 0 meaning none; for "{\n  x" failing at byte 5 the loop sees '{', a newline and two
  // spaces and gives 2:3.
  size_t end = std::min<size_t>(e.byte ? e.byte - 1 : 0, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((text[i] & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
      ++column;
    }
  }
  std::string what = e.what();
  // The reason follows the first ": " after "parse error"; without that marker the whole message
  // is kept.
  size_t at = what.find("parse error");
  size_t colon = what.find(": ", at == std::string::npos ? 0 : at);
  std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
  return std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
}

// Checks the two folder arguments of `command`: an exit status when the
// command should stop (help shown, wrong use, missing input folder).
std::optional<int> CheckFolderArgs(int argc, char** argv, const char* command, const char* usage) {
  bool help = WantsHelp(argc, argv);
  // argv[1] and argv[2] are the two folders, so argc must be exactly 3.
  if (help || argc != 3) {
    std::fputs(usage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  if (!fs::is_directory(argv[1])) {
    std::fprintf(stderr, "lantern-tool %s: %s is not a folder\n", command, argv[1]);
    return 1;
  }
  return std::nullopt;
}

int RunBuild(int argc, char** argv) {
  if (auto status = CheckFolderArgs(argc, argv, "build",
                                    "Usage: lantern-tool build SRC_DIR GAME_DIR\n\n"
                                    "Turns the JSON sources of SRC_DIR into a game's binary files in GAME_DIR.\n"
                                    "A source is named after its game file plus \".json\" (Game.dat.json,\n"
                                    "Data/BasicData/DataBase.dat.json, ...); every other file is copied as it is.\n"
                                    "The game is built in a hidden folder beside GAME_DIR and moved into place\n"
                                    "only when every file was written, so a failed build changes nothing. Files\n"
                                    "of an existing GAME_DIR that the build does not make (saves, Game.ini) stay.\n"
                                    "The JSON forms are described in docs/tool-json.md.\n"))
    return *status;
  fs::path src = argv[1];
  StagingFolder out;
  std::string error;
  std::error_code ec;
  // The error_code overload returns false instead of throwing when GAME_DIR does not exist yet.
  if (fs::equivalent(src, argv[2], ec)) error = "the game folder must not be the source folder";
  if (!error.empty() || !out.Create(argv[2], error)) {
    std::fprintf(stderr, "lantern-tool build: %s\n", error.c_str());
    return 1;
  }
  int failures = 0, built = 0, copied = 0;
  for (const std::string& rel : ListFiles(src)) {
    const FileFormat* format = nullptr;
    std::string mainPath;
    // The size check keeps a file named just ".json" from giving an empty game path; a .json file
    // whose stripped name no format claims is copied as is.
    if (rel.size() > kJsonSuffix.size() && EndsWithIgnoringCase(rel, kJsonSuffix)) {
      mainPath = rel.substr(0, rel.size() - kJsonSuffix.size());
      format = FormatForGameFile(mainPath);
    }
    auto bytes = ReadWholeFile(src / fs::path(rel));
    if (!bytes) {
      std::fprintf(stderr, "lantern-tool build: cannot read %s\n", rel.c_str());
      ++failures;
      continue;
    }
    if (!format) {
      // Copies are counted even when the write fails; the failure count then stops the commit.
      failures += !WriteOut(out.Path(), rel, *bytes);
      ++copied;
      continue;
    }
    FileBytes files;
    try {
      Json source = Json::parse(bytes->begin(), bytes->end());
      BuildSource(*format, source, mainPath, files, error);
      // BuildSource reports through error, which gets the source path as a prefix so the failing
      // file is named.
      if (!error.empty()) error = rel + ": " + error;
    } catch (const Json::parse_error& e) {
      error = (src / fs::path(rel)).string() + ":" + DescribeParseError(*bytes, e);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "lantern-tool build: %s\n", error.c_str());
      // error is shared by all files, so it is cleared before the next one.
      error.clear();
      ++failures;
      continue;
    }
    // One source can produce several game files, each written under its own path.
    for (auto& [path, content] : files) failures += !WriteOut(out.Path(), path, content);
    ++built;
  }
  // Every file is tried before this check, so one run reports all errors; after any failure the
  // staging folder is not committed.
  if (failures) {
    std::fprintf(stderr, "lantern-tool build: %d error(s); nothing was written to %s\n", failures, argv[2]);
    return 1;
  }
  if (!out.Commit(error)) {
    std::fprintf(stderr, "lantern-tool build: %s\n", error.c_str());
    return 1;
  }
  std::printf("built %d source(s), copied %d file(s) into %s\n", built, copied, argv[2]);
  return 0;
}

int RunDump(int argc, char** argv) {
  if (auto status = CheckFolderArgs(argc, argv, "dump",
                                    "Usage: lantern-tool dump GAME_DIR OUT_DIR\n\n"
                                    "Turns a game's binary files into JSON sources in OUT_DIR (the form that\n"
                                    "'lantern-tool build' reads) and copies every other file as it is, so that\n"
                                    "building OUT_DIR gives the same files byte for byte.\n"))
    return *status;
  fs::path game = argv[1], out = argv[2];
  std::vector<std::string> all = ListFiles(game);
  std::set<std::string> consumed;
  int failures = 0, dumped = 0, copied = 0;
  for (const std::string& rel : all) {
    // Files no format claims are left for the copy pass.
    const FileFormat* format = FormatForGameFile(rel);
    if (!format) continue;
    FileBytes files;
    std::vector<std::string> wanted{rel};
    // Companions are the further files a format reads alongside the main one.
    if (format->companions)
      for (auto& c : format->companions(rel)) wanted.push_back(c);
    std::string error, note;
    for (const std::string& path : wanted) {
      // Lookup ignores case, but the bytes are stored under the name the format asked for, while
      // the real name is marked consumed so the copy pass skips it.
      const std::string* found = FindIgnoringCase(all, path);
      auto bytes = found ? ReadWholeFile(game / fs::path(*found)) : std::nullopt;
      // A missing main or companion file fails the whole set.
      if (!bytes) {
        error = "cannot read " + path;
        break;
      }
      files[path] = std::move(*bytes);
      consumed.insert(*found);
    }
    Json source;
    // A note is only a warning: it is printed but not counted as a failure.
    if (error.empty()) DumpSource(*format, files, rel, source, error, note);
    if (!error.empty()) {
      std::fprintf(stderr, "lantern-tool dump: %s: %s\n", rel.c_str(), error.c_str());
      ++failures;
      continue;
    }
    if (!note.empty()) std::fprintf(stderr, "lantern-tool dump: %s: %s\n", rel.c_str(), note.c_str());
    std::string text = PrettyJson(source);
    // The JSON is written at the game file's relative path plus ".json", the name that build
    // strips again.
    failures += !WriteOut(out, rel + std::string(kJsonSuffix),
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ++dumped;
  }
  // Files of a set whose DumpSource failed were already marked consumed, so they are neither
  // dumped nor copied; the failure count reports it.
  for (const std::string& rel : all) {
    if (consumed.count(rel)) continue;
    auto bytes = ReadWholeFile(game / fs::path(rel));
    if (!bytes || !WriteOut(out, rel, *bytes)) {
      std::fprintf(stderr, "lantern-tool dump: cannot copy %s\n", rel.c_str());
      ++failures;
      continue;
    }
    ++copied;
  }
  std::printf("dumped %d file set(s), copied %d file(s) into %s\n", dumped, copied, out.c_str());
  // Dump writes straight into OUT_DIR, so files written before a failure stay; the status only
  // signals that something failed.
  return failures ? 1 : 0;
}

}  // namespace

// Public entry points that forward to the file-local runners.
int RunBuildCommand(int argc, char** argv) { return RunBuild(argc, argv); }
int RunDumpCommand(int argc, char** argv) { return RunDump(argc, argv); }

}  // namespace lantern::tool
