// lantern-tool pack: packs a folder into one archive that the runtime reads
// in place of the folder (Data -> Data.zarn).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive_options.h"
#include "data/archive/archive_writer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace lantern::tool {
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: lantern-tool pack DIR ARCHIVE [--key-from GAME.dat | --key STRING] [--version N] [--no-compress]\n"
    "\n"
    "Packs the folder DIR into the archive ARCHIVE; the runtime reads the archive in\n"
    "place of a folder of the same name (Data.zarn for Data, Data/BasicData.zarn for\n"
    "Data/BasicData).\n"
    "\n"
    "  --key-from GAME.dat  scramble with the key string of this game's Game.dat\n"
    "  --key STRING         scramble with STRING (\"\" packs without a key string)\n"
    "                       without either, the archive opens with any game's key\n"
    "  --version N          archive version 0 to 3 (default 2; 0 and 1 never compress)\n"
    "  --no-compress        store every file uncompressed\n";

// Seconds since 1970 to 100-nanosecond units since 1601.
uint64_t WindowsFileTime(const fs::path& path) {
  struct stat st;
  // A failed stat, or a time before the Unix epoch, gives 0. A modification time of 1 second
  // becomes (1 + 11644473600) × 10000000 = 116444736010000000.
  if (::stat(path.c_str(), &st) != 0 || st.st_mtime < 0) return 0;
  return (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
}

bool Gather(const fs::path& dir, const fs::path& skip, archive::PackNode& node, int depth) {
  // The depth guard stops the recursion after 64 nested folders.
  if (depth > 64) {
    std::fprintf(stderr, "pack: %s: folders nested too deeply\n", dir.c_str());
    return false;
  }
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  // The listing is gathered whole and sorted by name, so the archive's order does not depend on
  // the order the file system lists entries in.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& e : entries) {
    std::string utf8 = e.path().filename().string();
    // `skip` is the output archive, so packing into a path inside DIR does not pack the archive
    // into itself.
    if (fs::equivalent(e.path(), skip, ec)) continue;
    auto status = e.symlink_status(ec);
    // Links are reported and left out rather than followed, so a link cannot pull in files from
    // outside DIR or loop.
    if (fs::is_symlink(status)) {
      std::fprintf(stderr, "pack: skipping the link %s\n", e.path().c_str());
      continue;
    }
    // Names must convert to Shift-JIS exactly. One name that does not stops the whole pack instead
    // of storing a mangled name.
    auto name = Utf8ToSjisStrict(utf8);
    if (!name) {
      std::fprintf(stderr, "pack: %s: the name has no Shift-JIS form; rename it\n", e.path().c_str());
      return false;
    }
    archive::PackNode child;
    child.name = *name;
    // Folders and files both carry their modification time into the archive.
    child.writeTime = WindowsFileTime(e.path());
    if (fs::is_directory(status)) {
      child.directory = true;
      if (!Gather(e.path(), skip, child, depth + 1)) return false;
    } else if (fs::is_regular_file(status)) {
      auto bytes = ReadWholeFile(e.path());
      if (!bytes) {
        std::fprintf(stderr, "pack: cannot read %s\n", e.path().c_str());
        return false;
      }
      child.data = std::move(*bytes);
    } else {
      std::fprintf(stderr, "pack: skipping %s (not a file or folder)\n", e.path().c_str());
      continue;
    }
    node.children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

int RunPackCommand(int argc, char** argv) {
  std::vector<std::string> positional;
  std::optional<archive::Key> key;
  archive::PackOptions options;
  // Handles the options ParseArchiveArgs does not know. It returns -1 for an argument it does not
  // take, 0 when the argument is consumed, and 2 for a bad value.
  auto extra = [&](const std::string& arg, int& i) {
    if (arg == "--no-compress") {
      options.compress = false;
      return 0;
    }
    if (arg != "--version") return -1;
    // `--version` as the last argument reads an empty value and so fails the check below. Only one
    // digit from 0 to 3 is accepted, so "02" fails too.
    std::string v = i + 1 < argc ? argv[++i] : "";
    if (v.size() != 1 || v[0] < '0' || v[0] > '3') {
      std::fprintf(stderr, "pack: --version takes 0, 1, 2 or 3\n");
      return 2;
    }
    options.version = static_cast<uint16_t>(v[0] - '0');
    return 0;
  };
  if (auto status = ParseArchiveArgs("pack", kUsage, argc, argv, key, positional, extra)) return *status;
  // Without a key option the options keep their own default key, which per the usage text opens
  // with any game's key.
  if (key) options.key = *key;
  fs::path dir = positional[0], out = positional[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "pack: %s is not a folder\n", dir.c_str());
    return 1;
  }
  archive::PackNode root;
  root.directory = true;
  root.writeTime = WindowsFileTime(dir);
  // The output path is passed as the entry to skip while gathering.
  if (!Gather(dir, out, root, 0)) return 1;
  std::vector<uint8_t> bytes;
  std::string error;
  archive::PackStats stats;
  if (!archive::WriteArchive(root, options, bytes, &error, &stats)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  WriteResult written = WriteFileAtomic(out, bytes);
  if (!written.ok) {
    std::fprintf(stderr, "pack: %s\n", written.error.c_str());
    return 1;
  }
  std::printf("packed %zu files in %zu folders (%zu compressed): %llu bytes -> %zu bytes in %s\n", stats.files,
              stats.directories, stats.compressed, static_cast<unsigned long long>(stats.bytesIn), bytes.size(),
              out.c_str());
  return 0;
}

}  // namespace lantern::tool
