// Reading packed data archives: header and head block, name lookup,
// directory listing, stored and compressed files. Every offset and count
// read from the archive is checked against the head block or the file, so a
// damaged archive fails with a message instead of crashing or allocating
// hugely.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/archive/archive_format.h"
#include "data/archive/archive_key.h"

namespace lantern::archive {

// Random access to the (still scrambled) bytes of an archive file.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // False when the range is not wholly inside the file or cannot be read.
  virtual bool ReadAt(uint64_t pos, std::span<uint8_t> out) const = 0;
};

std::unique_ptr<Source> MakeMemorySource(std::vector<uint8_t> bytes);
// Reads the file on demand; nothing when it cannot be opened.
std::unique_ptr<Source> OpenDiskSource(const std::filesystem::path& path);

// A file or directory entry of the file table.
struct Entry {
  uint32_t offset = 0;  // of the entry in the file table
  uint32_t nameOffset = 0;
  uint32_t attributes = 0;
  uint64_t writeTime = 0;  // Windows file time
  uint32_t dataOffset = 0;  // file: from data start; directory: its directory entry
  uint32_t size = 0;
  uint32_t packedSize = kStored;
  bool IsDirectory() const { return (attributes & kDirectoryAttribute) != 0; }
  bool IsCompressed() const { return packedSize != kStored; }
};

class Archive {
 public:
  // Reads the header with `key`, then with the alternative key, and loads
  // the head block. Nothing (with `error`) for a damaged archive.
  static std::unique_ptr<Archive> Open(std::unique_ptr<Source> source, const Key& key, std::string* error);

  uint16_t Version() const { return header_.version; }
  const Key& UsedKey() const { return key_; }
  const Header& GetHeader() const { return header_; }

  // The root directory's own entry.
  std::optional<Entry> Root() const;

  // Looks up a path of components from `from` (the root when nothing): "."
  // is ignored, ".." moves to the parent, an empty first component moves to
  // the root. Names compare with ASCII case folded and double-byte
  // characters exactly; the first match in table order wins. Intermediate
  // components must be directories; the last is a file unless
  // `wantDirectory`.
  std::optional<Entry> Find(const std::vector<std::string>& parts, bool wantDirectory,
                            std::optional<Entry> from = std::nullopt);
  // Same for a `\`- or `/`-separated path (separators inside double-byte
  // characters do not split it).
  std::optional<Entry> Find(std::string_view path, bool wantDirectory);

  // The entries of a directory in table order; false (with `error`) when its
  // directory entry or entry range lies outside the head block.
  bool List(const Entry& directory, std::vector<Entry>& out, std::string* error) const;

  // The name as packed (original spelling when the record carries it,
  // otherwise the upper-cased lookup form without its padding).
  std::optional<std::string> Name(const Entry& entry) const;

  // A whole file, decompressed when needed.
  bool Read(const Entry& file, std::vector<uint8_t>& out, std::string* error) const;
  // True when the file's stored bytes lie inside the archive file.
  bool DataInFile(const Entry& file, std::string* error) const;
  // Part of a stored (uncompressed) file, unscrambled.
  bool ReadStored(const Entry& file, uint64_t pos, std::span<uint8_t> out) const;

 private:
  struct DirectoryRecord {
    uint32_t own = 0, parent = 0, count = 0, first = 0;
  };
  // First file and first directory of each name in one directory.
  struct Slots {
    std::optional<uint32_t> file, directory;
  };
  using Index = std::unordered_map<std::string, Slots>;

  Archive() = default;
  std::optional<Entry> EntryAt(uint32_t offset) const;
  std::optional<DirectoryRecord> DirectoryAt(uint32_t offset) const;
  std::optional<DirectoryRecord> DirectoryOf(const Entry& entry) const;
  const Index* IndexOf(uint32_t dirOffset, const DirectoryRecord& dir);
  // Bytes of the head block, or nothing when the range is outside it.
  const uint8_t* Head(uint64_t offset, uint64_t size) const;

  std::unique_ptr<Source> source_;
  Header header_;
  Key key_{};
  std::vector<uint8_t> head_;
  size_t entrySize_ = 44;
  std::unordered_map<uint32_t, Index> indexes_;  // by directory entry offset, built on first use
};

}  // namespace lantern::archive
