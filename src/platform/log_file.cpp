#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/kit.h"

namespace lantern {
namespace {

uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

LogFile::~LogFile() { Close(); }

uint64_t LogFile::NowMs() const { return clock_ ? clock_->Millis() : SteadyMs(); }

// The kit's clock wraps like a 32-bit timer.
uint64_t LogFile::Elapsed() const {
  return clock_ ? static_cast<uint32_t>(clock_->Millis() - static_cast<uint32_t>(startMs_)) : SteadyMs() - startMs_;
}

bool LogFile::Open(const std::filesystem::path& path, Clock* clock) {
  Close();
  clock_ = clock;
  // A link left under the log's name must not carry the writes elsewhere.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (fd >= 0 && !file_) ::close(fd);
  startMs_ = NowMs();
  return file_ != nullptr;
}

void LogFile::Write(std::string_view utf8) {
  if (!file_) return;
  // One line per event: line breaks inside the text are written as "\n".
  std::string line;
  for (char c : utf8) {
    if (c == '\n') line += "\\n";
    else if (c != '\r') line += c;
  }
  std::fprintf(file_, "%8llums: %s\n", static_cast<unsigned long long>(Elapsed()), line.c_str());
  std::fflush(file_);
}

void LogFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace lantern
