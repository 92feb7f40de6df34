// The log file of test play (`Log.txt` in the game folder): one line per
// event worth keeping, with the milliseconds since the log was opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace lantern {

class Clock;

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Starts a new log at `path` (an old one is replaced); false when it
  /// cannot be written. Times come from `clock` when one is given (the
  /// virtual clock of a headless run, so identical runs write identical
  /// logs), otherwise from the steady clock.
  bool Open(const std::filesystem::path& path, Clock* clock = nullptr);
  bool IsOpen() const { return file_ != nullptr; }
  /// Appends one line (UTF-8; line breaks become "\n") and flushes it, so a
  /// crash keeps what came before.
  void Write(std::string_view utf8);
  void Close();

 private:
  uint64_t NowMs() const;
  uint64_t Elapsed() const;

  std::FILE* file_ = nullptr;
  Clock* clock_ = nullptr;
  uint64_t startMs_ = 0;
};

}  // namespace lantern
