// lantern-tool unpack: writes the files of an archive back into a folder.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "archive_options.h"
#include "data/archive/archive_reader.h"
#include "platform/files.h"
#include "platform/text.h"

namespace lantern::tool {
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: lantern-tool unpack ARCHIVE DIR [--key-from GAME.dat | --key STRING]\n"
    "\n"
    "Writes every file of ARCHIVE into the folder DIR (created when missing).\n"
    "Without a key option the archive must have been packed without one, or with\n"
    "the key that opens for every game (the packer's default).\n";

// A name that stays inside the folder it is written to.
bool SafeName(const std::string& utf8) {
  // Rejects empty names, "." and "..", and any name holding '/', '\\' or NUL. The length 3 is
  // needed so the NUL is part of the set, since a plain C string would end before it. For example,
  // "../x" fails on its slash.
  return !utf8.empty() && utf8 != "." && utf8 != ".." && utf8.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Walks one opened archive depth-first, counting written files and failures. visited keeps the
// dataOffset of each folder already listed, so a folder reached a second time is reported and
// skipped instead of being recursed into forever.
struct Unpacker {
  archive::Archive& archive;
  size_t files = 0;
  int failures = 0;
  std::set<uint32_t> visited;  // directory entries, against loops

  void Folder(const archive::Entry& dir, const fs::path& to, int depth) {
    // Nesting deeper than 64, or an offset already in visited (insert's second is false), is
    // treated as a loop.
    if (depth > 64 || !visited.insert(dir.dataOffset).second) {
      std::fprintf(stderr, "unpack: %s: the archive's folders loop; skipped\n", to.c_str());
      ++failures;
      return;
    }
    std::vector<archive::Entry> entries;
    std::string error;
    if (!archive.List(dir, entries, &error)) {
      std::fprintf(stderr, "unpack: %s: %s\n", to.c_str(), error.c_str());
      ++failures;
      return;
    }
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const archive::Entry& e : entries) {
      auto name = archive.Name(e);
      // A missing name becomes an empty string, and SafeName then rejects it.
      std::string utf8 = name ? SjisToUtf8(*name) : std::string();
      if (!SafeName(utf8)) {
        std::fprintf(stderr, "unpack: %s: an entry with the name \"%s\" cannot be written; skipped\n", to.c_str(),
                     utf8.c_str());
        ++failures;
        continue;
      }
      fs::path target = to / utf8;
      if (e.IsDirectory()) {
        // A failure inside a subfolder only adds to failures; the remaining siblings are still
        // written.
        Folder(e, target, depth + 1);
        continue;
      }
      std::vector<uint8_t> bytes;
      if (!archive.Read(e, bytes, &error)) {
        std::fprintf(stderr, "unpack: %s: %s\n", target.c_str(), error.c_str());
        ++failures;
        continue;
      }
      WriteResult written = WriteFileAtomic(target, bytes);
      if (!written.ok) {
        std::fprintf(stderr, "unpack: %s\n", written.error.c_str());
        ++failures;
        continue;
      }
      ++files;
    }
  }
};

}  // namespace

int RunUnpackCommand(int argc, char** argv) {
  std::vector<std::string> positional;
  std::optional<archive::Key> key;
  auto noExtra = [](const std::string&, int&) { return -1; };
  // When ParseArchiveArgs yields a status, the command returns it unchanged; otherwise
  // positional[0] is read as ARCHIVE and positional[1] as DIR.
  if (auto status = ParseArchiveArgs("unpack", kUsage, argc, argv, key, positional, noExtra)) return *status;
  auto source = archive::OpenDiskSource(positional[0]);
  if (!source) {
    std::fprintf(stderr, "unpack: cannot open %s\n", positional[0].c_str());
    return 1;
  }
  std::string error;
  // Without a key option, the key derived from no game is used, which is what the usage text calls
  // the packer's default.
  auto opened = archive::Archive::Open(std::move(source), key.value_or(archive::DeriveKey(std::nullopt)), &error);
  if (!opened) {
    std::fprintf(stderr, "unpack: %s: %s\n", positional[0].c_str(), error.c_str());
    return 1;
  }
  // Binds the opened archive and starts with zero counts and an empty visited set.
  Unpacker unpacker{*opened, 0, 0, {}};
  unpacker.Folder(*opened->Root(), positional[1], 0);
  std::printf("unpacked %zu files (archive version %d) into %s\n", unpacker.files, opened->Version(),
              positional[1].c_str());
  // Exits with 1 if any entry failed, even though the other files were written.
  return unpacker.failures ? 1 : 0;
}

}  // namespace lantern::tool
