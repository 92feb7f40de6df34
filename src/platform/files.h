// The file layer: every read of a game file by path goes through it.
//
// Game paths are Shift-JIS text relative to the game folder, with `\` (or `/`)
// separators, as the game's data names them. A path is looked up in the
// archive layer first (when one is plugged in), then as a loose file matched
// case-insensitively component by component, Shift-JIS names compared with
// the UTF-8 names on disk. Writes stay inside the game folder and are atomic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

// Hook for packed archives. A path an archive covers is answered by the
// archive alone: no fallback to loose files below it.
class ArchiveLayer {
 public:
  enum class Lookup { NotCovered, Found, Missing };
  virtual ~ArchiveLayer() = default;
  // `parts` are the path's components (Shift-JIS), already normalised.
  virtual Lookup Read(const std::vector<std::string>& parts, std::vector<uint8_t>& out) = 0;
  // Names (Shift-JIS) of the entries of a directory an archive covers.
  virtual Lookup List(const std::vector<std::string>& parts, std::vector<std::string>& names) {
    return Lookup::NotCovered;
  }
  // Whether a file or directory is there, without reading it.
  virtual Lookup Exists(const std::vector<std::string>& parts) {
    std::vector<uint8_t> out;
    return Read(parts, out);
  }
};

struct WriteResult {
  bool ok = false;
  std::string error;  // UTF-8, says what went wrong and what to do
};

class FileLayer {
 public:
  explicit FileLayer(std::filesystem::path root = std::filesystem::current_path());

  const std::filesystem::path& Root() const { return root_; }
  // The folder that takes every write instead of the game folder (a game
  // installed where the player cannot write); loose files are read from it
  // first and from the game folder second. Empty: writes go to the game
  // folder. Paths stay inside whichever of the two they resolve in.
  void SetSaveRoot(std::filesystem::path saveRoot) { saveRoot_ = std::move(saveRoot); }
  const std::filesystem::path& SaveRoot() const { return saveRoot_; }
  const std::filesystem::path& WriteRoot() const { return saveRoot_.empty() ? root_ : saveRoot_; }
  void SetArchiveLayer(ArchiveLayer* archives) { archives_ = archives; }
  ArchiveLayer* Archives() const { return archives_; }

  // Splits a game path into components: `\` and `/` separate, "." and empty
  // components vanish, ".." removes the previous one. Nothing when the path is
  // absolute or leaves the game folder.
  static std::optional<std::vector<std::string>> SplitPath(std::string_view gamePath);

  // The whole file, or nothing when it cannot be found or read.
  std::optional<std::vector<uint8_t>> Read(std::string_view gamePath) const;
  bool Exists(std::string_view gamePath) const;

  // The loose file or directory on disk that a game path names, matched
  // case-insensitively; nothing when absent or outside the game folder.
  std::optional<std::filesystem::path> ResolveLoose(std::string_view gamePath) const;

  // Where a write to `gamePath` would go: existing components matched
  // case-insensitively, new ones converted to UTF-8. Nothing (with `error`
  // filled) when the path is absolute or leaves the game folder.
  std::optional<std::filesystem::path> WritePath(std::string_view gamePath, std::string* error = nullptr) const;

  // Writes the file through a temporary file renamed into place, creating
  // missing folders; refused outside the game folder.
  WriteResult WriteAtomic(std::string_view gamePath, std::span<const uint8_t> bytes) const;
  WriteResult WriteAtomic(std::string_view gamePath, std::string_view bytes) const {
    return WriteAtomic(gamePath, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }

  // Removes the temporary files a killed write left in a game folder (see
  // RemoveStaleTemporaryFiles below); nothing when the folder is absent.
  size_t RemoveStaleTemporaryFiles(std::string_view gameFolderPath) const;

  // Creates a folder and those above it; refused outside the game folder.
  WriteResult CreateFolder(std::string_view gamePath) const;
  // Removes a file; false when it is not there, is outside the game folder or
  // cannot be removed.
  bool RemoveFile(std::string_view gamePath) const;

  // Free bytes on the drive writes go to; nothing when unknown.
  std::optional<uintmax_t> FreeSpace() const;

  // Names (Shift-JIS) in a game directory: from the archive covering it, or
  // from disk. Empty when absent.
  std::vector<std::string> List(std::string_view gameDirPath) const;

 private:
  std::optional<std::filesystem::path> ResolveParts(const std::vector<std::string>& parts) const;

  std::filesystem::path root_;
  std::filesystem::path saveRoot_;
  ArchiveLayer* archives_ = nullptr;
};

// Opens a regular file for reading by a native path and gives its size; -1 for
// a folder, a pipe or a device (none of which the open waits on) or a file
// that cannot be opened. The caller closes the descriptor.
int OpenRegularFile(const std::filesystem::path& path, uint64_t& size);
// Whether this process may create files in `folder` (its effective user and
// groups, a read-only mount included).
bool FolderWritable(const std::filesystem::path& folder);
// Reads a whole regular file from disk by a native path; nothing for a folder,
// a device or a file that cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// Atomic write by a native path: a temporary file `<name>.tmp-<pid>` in the
// same folder, locked while written, flushed, renamed over the file, and the
// folder flushed too.
WriteResult WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// Removes from `folder` the temporary files of atomic writes that a killed
// process left: names of exactly that form whose process no longer runs and
// whose lock no writer holds (another instance's write in progress stays).
// Returns how many it removed.
size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace lantern
