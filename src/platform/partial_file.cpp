/*
 * Writes a file under a name made by mkstemps beside its destination, and renames it into place
 * only after fsync succeeds. Open first discards any temporary file still held. Append writes
 * every byte, retrying on EINTR. Commit and Discard both close the descriptor, and afterwards fd_
 * is -1 and temp_ is empty, so the destructor's Discard does nothing.
 */
#include "platform/partial_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lantern {

WriteResult PartialFile::Open(const std::filesystem::path& finalPath) {
  Discard();
  // A unique name of our own: mkstemps creates it exclusively, so neither a
  // file of the game nor a link left under a guessable name is touched.
  std::string pattern = finalPath.string() + ".XXXXXX" + std::string(kSuffix);
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(kSuffix.size()));
  if (fd < 0) return {false, "cannot create a file beside " + finalPath.string() + ": " + std::strerror(errno)};
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fchmod(fd, 0644);
  fd_ = fd;
  temp_ = pattern;
  final_ = finalPath;
  return {true, {}};
}

bool PartialFile::Append(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-length write counts as failure so the loop cannot spin; the file stays open until
    // Commit or Discard.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

WriteResult PartialFile::Commit() {
  if (fd_ < 0) return {false, "no file is being received"};
  std::string error;
  if (::fsync(fd_) != 0) error = "cannot write " + temp_.string() + ": " + std::strerror(errno);
  ::close(fd_);
  fd_ = -1;
  // The rename is skipped when fsync failed, so an unsynced file never replaces the final one.
  if (error.empty() && ::rename(temp_.c_str(), final_.c_str()) != 0)
    error = "cannot put " + final_.string() + " in place: " + std::strerror(errno);
  if (!error.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return {false, error};
  }
  temp_.clear();
  return {true, {}};
}

void PartialFile::Discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace lantern
