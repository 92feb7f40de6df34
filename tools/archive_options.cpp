/*
 * Turns the key options of the archive commands into an archive key and walks a pack or unpack
 * command line. A --key value is converted from UTF-8 to Shift-JIS and derived directly. Any other
 * key option's value is taken as a Game.dat path, loaded with a reporter that prints to stderr,
 * and the key string it holds is derived. ParseArchiveArgs calls this on the first key option and
 * hands every other --option to the command's own handler.
 */
#include "archive_options.h"

#include <cstdio>
#include <filesystem>

#include "data/game_info.h"
#include "platform/files.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern::tool {
namespace fs = std::filesystem;

namespace {

// Prints the Game.dat reader's messages on the terminal.
class TerminalReporter : public Reporter {
 public:
  void MessageBox(std::string_view caption, std::string_view text) override {
    // The reader's texts are Shift-JIS, so both are converted before printing.
    std::fprintf(stderr, "%s: %s\n", SjisToUtf8(caption).c_str(), SjisToUtf8(text).c_str());
  }
  void ErrorNotice(std::string_view line1, std::string_view line2) override {
    std::fprintf(stderr, "%s %s\n", SjisToUtf8(line1).c_str(), SjisToUtf8(line2).c_str());
  }
};

}  // namespace

std::optional<archive::Key> ArchiveKeyFromOption(const std::string& option, const std::string& value,
                                                 std::string* error) {
  if (option == "--key") {
    // The strict conversion returns nothing when a character has no Shift-JIS form, which ends
    // with the error below.
    auto sjis = Utf8ToSjisStrict(value);
    if (!sjis) {
      *error = "the key has characters with no Shift-JIS form";
      return std::nullopt;
    }
    return archive::DeriveKey(*sjis);
  }
  // The file layer is rooted at the Game.dat's folder, and the file is named relative to it in
  // Shift-JIS.
  fs::path gameDat = fs::absolute(value);
  TerminalReporter reporter;
  FileLayer files(gameDat.parent_path());
  GameInfo info;
  std::error_code ec;
  // The error_code overload keeps a missing path from throwing, so that case ends with the error
  // below.
  if (!fs::is_regular_file(gameDat, ec) ||
      !LoadGameInfo(info, Utf8ToSjis(gameDat.filename().string()), files, reporter).Ok()) {
    *error = "cannot read the key string from " + gameDat.string();
    return std::nullopt;
  }
  return archive::DeriveKey(info.ArchiveKey());
}

std::optional<int> ParseArchiveArgs(const char* command, const char* usage, int argc, char** argv,
                                    std::optional<archive::Key>& key, std::vector<std::string>& positional,
                                    const ExtraOption& extra) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // --help wins wherever it appears, even after other options, and ends with status 0.
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arg == "--key" || arg == "--key-from") {
      // A missing value, or a second key option, ends with status 2.
      if (i + 1 >= argc || key) {
        std::fprintf(stderr, "%s: give one value to one of --key and --key-from\n", command);
        return 2;
      }
      std::string error;
      key = ArchiveKeyFromOption(arg, argv[++i], &error);
      if (!key) {
        std::fprintf(stderr, "%s: %s\n", command, error.c_str());
        return 1;
      }
    } else if (!arg.starts_with("--")) {
      positional.push_back(arg);
    } else if (int status = extra(arg, i); status > 0) {
      return status;
    } else if (status < 0) {
      std::fprintf(stderr, "%s: unknown option %s\n%s", command, arg.c_str(), usage);
      return 2;
    }
  }
  if (positional.size() != 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  return std::nullopt;
}

}  // namespace lantern::tool
