// A file that arrives piece by piece: it is written under a temporary name in
// the folder of its final name, put in place by a rename only when complete,
// and removed when it is not, so a file under the final name is always whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/files.h"

namespace lantern {

class PartialFile {
 public:
  /// The suffix of the temporary name ("<name>.XXXXXX.part").
  static constexpr std::string_view kSuffix = ".part";

  PartialFile() = default;
  ~PartialFile() { Discard(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  /// Creates a fresh temporary file beside `finalPath` (discarding any file
  /// this object still holds). The folder must exist.
  WriteResult Open(const std::filesystem::path& finalPath);
  /// Appends to the temporary file; false when it cannot be written.
  bool Append(std::span<const uint8_t> bytes);
  /// Flushes the file to disk and renames it to the final name, replacing a
  /// file there. On failure the temporary file is removed.
  WriteResult Commit();
  /// Removes the temporary file; nothing when none is open.
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& TemporaryPath() const { return temp_; }

 private:
  int fd_ = -1;
  std::filesystem::path temp_, final_;
};

}  // namespace lantern
