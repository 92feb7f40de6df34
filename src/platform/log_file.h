// The log file of test play (`Log.txt` in the game folder): one line per
// event worth keeping, with the milliseconds since the log was opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace lantern {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Starts a new log at `path` (an old one is replaced); false when it
  /// cannot be written.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return file_ != nullptr; }
  /// Appends one line (UTF-8; line breaks become "\n") and flushes it, so a
  /// crash keeps what came before.
  void Write(std::string_view utf8);
  void Close();

 private:
  std::FILE* file_ = nullptr;
  uint64_t startMs_ = 0;
};

}  // namespace lantern
