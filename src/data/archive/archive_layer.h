// The archive layer of the file layer: a game path whose directory prefix
// names an archive (Data -> Data.zarn, Data\BasicData -> Data\BasicData.zarn)
// is answered from that archive alone. Keeps the open-archive and open-file
// tables with their limits and logs to a sink (stderr by default, UTF-8).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive/archive_reader.h"
#include "platform/files.h"

namespace lantern {

struct ArchiveLimits {
  size_t archives = 512;  // open archives at once
  size_t files = 512;     // files open through the layer at once
};

class PackedArchives : public ArchiveLayer {
 public:
  // Receives each log line (UTF-8, ending in a newline).
  using Log = std::function<void(std::string_view)>;
  // Handles of files inside archives carry these top bits.
  static constexpr uint32_t kHandleBits = 0xF0000000u;

  // `files` gives the game folder and finds archive files on disk; it must
  // outlive the layer.
  explicit PackedArchives(const FileLayer& files, ArchiveLimits limits = {});
  ~PackedArchives() override;

  // The archive extension without its dot; "DXA" until set.
  void SetExtension(std::string_view extension);
  // The key string (Shift-JIS bytes); nothing runs without a key string. An
  // empty string counts as none. Archives already open keep their key.
  void SetKeyString(std::optional<std::string_view> keyString);
  void SetLog(Log log) { log_ = std::move(log); }

  // ArchiveLayer: `parts` are normalised game-path components.
  Lookup Read(const std::vector<std::string>& parts, std::vector<uint8_t>& out) override;
  Lookup List(const std::vector<std::string>& parts, std::vector<std::string>& names) override;
  Lookup Exists(const std::vector<std::string>& parts) override;

  // Opens a file an archive covers: a handle (kHandleBits | slot), or
  // nothing with `lookup` saying whether the path was covered at all.
  std::optional<uint32_t> OpenFile(const std::vector<std::string>& parts, Lookup* lookup = nullptr);
  // Size of an open file; 0 for an unknown handle.
  uint64_t FileSize(uint32_t handle) const;
  // Reads from the file's position onwards; returns the bytes read.
  size_t ReadFile(uint32_t handle, std::span<uint8_t> out);
  bool SeekFile(uint32_t handle, uint64_t pos);
  void CloseFile(uint32_t handle);

  size_t OpenArchiveCount() const;
  size_t OpenFileCount() const;

 private:
  struct OpenArchive;
  struct OpenedFile;
  struct Mapping {
    size_t slot = 0;     // in the archive table
    size_t prefix = 0;   // path components the archive stands for
  };

  std::optional<Mapping> Map(const std::vector<std::string>& parts, size_t dirComponents);
  std::optional<size_t> OpenArchiveFor(const std::vector<std::string>& parts, size_t count);
  void CloseUnusedArchives();
  OpenedFile* FileAt(uint32_t handle) const;
  void Emit(std::string_view line) const;

  const FileLayer& files_;
  ArchiveLimits limits_;
  std::string extension_ = "DXA";
  std::optional<std::string> keyString_;
  Log log_;
  std::vector<std::unique_ptr<OpenArchive>> archives_;
  std::vector<std::unique_ptr<OpenedFile>> openFiles_;
  // The directory prefix (upper-cased components) the last lookup resolved
  // to an archive, and that archive's slot.
  std::vector<std::string> rememberedPrefix_;
  std::optional<size_t> rememberedSlot_;
  std::set<std::filesystem::path> damaged_;  // archives already reported as unreadable
};

// Start-up: plugs a new archive layer into `files` with the archive
// extension and the game's key string; the caller keeps the returned layer
// alive as long as `files` is used (Runtime::archives).
std::unique_ptr<PackedArchives> UseArchives(FileLayer& files, std::string_view extension,
                                            std::optional<std::string_view> keyString);

}  // namespace lantern
