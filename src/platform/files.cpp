#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/text.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {

// Finds `name` (UTF-8) in `dir`: exact first, then ignoring ASCII case. Every
// read also probes for archives that most games do not have, so the listing
// compares the names the system hands over, without making a path of each.
// `isLink`, when given, tells whether the entry found is a symbolic link.
std::optional<fs::path> MatchInDir(const fs::path& dir, const std::string& nameUtf8, bool* isLink = nullptr) {
  fs::path exact = dir / nameUtf8;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) {
    if (isLink) *isLink = S_ISLNK(st.st_mode);
    return exact;
  }
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return std::nullopt;
  std::optional<fs::path> found;
  while (const dirent* entry = ::readdir(listing)) {
    if (!EqualsIgnoringAsciiCase(entry->d_name, nameUtf8)) continue;
    found = dir / entry->d_name;
    if (isLink) {
      // Some file systems leave the kind to a stat.
      *isLink = entry->d_type == DT_LNK ||
                (entry->d_type == DT_UNKNOWN && ::lstat(found->c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    }
    break;
  }
  ::closedir(listing);
  return found;
}

// Whether `path`, with every link in it followed, lies in `root` (itself
// resolved). Links inside the game folder that stay inside it are fine; a
// link that a game ships pointing elsewhere must not carry reads or writes
// out of the folder.
bool RealPathInside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto r = realRoot.begin(), p = real.begin();
  for (; r != realRoot.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == real.end() || *r != *p) return false;
  }
  return true;
}

// The file or folder `parts` name below `root`, matched case-insensitively;
// nothing when absent or when a link carries it outside `root`.
std::optional<fs::path> ResolvePartsIn(const fs::path& root, const std::vector<std::string>& parts) {
  fs::path cur = root;
  // Components come from the folder's own entries ("." and ".." are gone),
  // so only a link among them can lead outside.
  bool throughLink = false;
  for (const std::string& part : parts) {
    bool isLink = false;
    auto next = MatchInDir(cur, SjisToUtf8(part), &isLink);
    if (!next) return std::nullopt;
    throughLink |= isLink;
    cur = *next;
  }
  if (throughLink && !RealPathInside(root, cur)) return std::nullopt;
  return cur;
}

}  // namespace

FileLayer::FileLayer(fs::path root) : root_(std::move(root)) {}

std::optional<std::vector<std::string>> FileLayer::SplitPath(std::string_view gamePath) {
  std::vector<std::string> parts;
  if (gamePath.empty()) return parts;
  if (gamePath[0] == '\\' || gamePath[0] == '/') return std::nullopt;
  if (gamePath.size() >= 2 && gamePath[1] == ':') return std::nullopt;  // drive letter
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(cur);
    }
    cur.clear();
    return true;
  };
  for (size_t i = 0; i < gamePath.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(gamePath[i]);
    if (IsSjisLeadByte(c) && i + 1 < gamePath.size()) {
      // A trail byte may be 0x5C ('\'), which is not a separator.
      cur.push_back(static_cast<char>(c));
      cur.push_back(gamePath[++i]);
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!flush()) return std::nullopt;
    } else if (c == 0) {
      break;
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  if (!flush()) return std::nullopt;
  return parts;
}

std::optional<fs::path> FileLayer::ResolveParts(const std::vector<std::string>& parts) const {
  if (!saveRoot_.empty()) {
    if (auto saved = ResolvePartsIn(saveRoot_, parts)) return saved;
  }
  return ResolvePartsIn(root_, parts);
}

std::optional<fs::path> FileLayer::ResolveLoose(std::string_view gamePath) const {
  auto parts = SplitPath(gamePath);
  if (!parts) return std::nullopt;
  return ResolveParts(*parts);
}

std::optional<std::vector<uint8_t>> FileLayer::Read(std::string_view gamePath) const {
  auto parts = SplitPath(gamePath);
  if (!parts) return std::nullopt;
  if (archives_) {
    std::vector<uint8_t> out;
    switch (archives_->Read(*parts, out)) {
      case ArchiveLayer::Lookup::Found: return out;
      case ArchiveLayer::Lookup::Missing: return std::nullopt;
      case ArchiveLayer::Lookup::NotCovered: break;
    }
  }
  auto path = ResolveParts(*parts);
  if (!path) return std::nullopt;
  return ReadWholeFile(*path);
}

bool FileLayer::Exists(std::string_view gamePath) const {
  auto parts = SplitPath(gamePath);
  if (!parts) return false;
  if (archives_) {
    switch (archives_->Exists(*parts)) {
      case ArchiveLayer::Lookup::Found: return true;
      case ArchiveLayer::Lookup::Missing: return false;
      case ArchiveLayer::Lookup::NotCovered: break;
    }
  }
  return ResolveParts(*parts).has_value();
}

std::vector<std::string> FileLayer::List(std::string_view gameDirPath) const {
  std::vector<std::string> names;
  auto parts = SplitPath(gameDirPath);
  if (!parts) return names;
  if (archives_ && archives_->List(*parts, names) != ArchiveLayer::Lookup::NotCovered) return names;
  // The save folder's entries first, then those of the game folder that it
  // does not hold under the same name.
  for (const fs::path* root : {&saveRoot_, &root_}) {
    if (root->empty()) continue;
    auto dir = ResolvePartsIn(*root, *parts);
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) continue;
    const size_t fromSave = names.size();
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = Utf8ToSjis(it->path().filename().string());
      const bool shadowed = std::any_of(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(fromSave),
                                        [&](const std::string& n) { return EqualsIgnoringAsciiCase(n, name); });
      if (!shadowed) names.push_back(std::move(name));
    }
  }
  return names;
}

std::optional<fs::path> FileLayer::WritePath(std::string_view gamePath, std::string* error) const {
  auto parts = SplitPath(gamePath);
  if (!parts || parts->empty()) {
    if (error)
      *error = "refused to write \"" + SjisToUtf8(gamePath) +
               "\": the path is absolute or leaves the game folder; games may only write inside their folder";
    return std::nullopt;
  }
  const fs::path& root = WriteRoot();
  fs::path cur = root;
  bool existing = true;
  for (const std::string& part : *parts) {
    std::string name = SjisToUtf8(part);
    if (existing) {
      if (auto next = MatchInDir(cur, name)) {
        cur = *next;
        continue;
      }
      existing = false;
    }
    cur /= name;
  }
  // Writes check the real path whatever the components are: a link made
  // between the lookup and the write must not carry it outside.
  if (!RealPathInside(root, cur)) {
    if (error)
      *error = "refused to write \"" + SjisToUtf8(gamePath) +
               "\": a link in the game folder leads it outside; games may only write inside their folder";
    return std::nullopt;
  }
  return cur;
}

WriteResult FileLayer::WriteAtomic(std::string_view gamePath, std::span<const uint8_t> bytes) const {
  std::string error;
  auto path = WritePath(gamePath, &error);
  if (!path) return {false, error};
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  return WriteFileAtomic(*path, bytes);
}

WriteResult FileLayer::CreateFolder(std::string_view gamePath) const {
  std::string error;
  auto path = WritePath(gamePath, &error);
  if (!path) return {false, error};
  std::error_code ec;
  fs::create_directories(*path, ec);
  if (ec || !fs::is_directory(*path, ec)) return {false, "cannot create the folder " + path->string()};
  // A link created in the meantime must not carry later writes outside.
  if (!RealPathInside(WriteRoot(), *path)) return {false, "the folder " + path->string() + " leads outside the game folder"};
  return {true, {}};
}

size_t FileLayer::RemoveStaleTemporaryFiles(std::string_view gameFolderPath) const {
  auto folder = ResolveLoose(gameFolderPath);
  return folder ? lantern::RemoveStaleTemporaryFiles(*folder) : 0;
}

bool FileLayer::RemoveFile(std::string_view gamePath) const {
  auto path = WritePath(gamePath);
  std::error_code ec;
  return path && fs::is_regular_file(fs::symlink_status(*path, ec)) && fs::remove(*path, ec);
}

std::optional<uintmax_t> FileLayer::FreeSpace() const {
  std::error_code ec;
  fs::space_info info = fs::space(WriteRoot(), ec);
  if (ec) return std::nullopt;
  return info.available;
}

int OpenRegularFile(const fs::path& path, uint64_t& size) {
  // The kind and the size come from the file opened, so a path swapped for a
  // folder in between is not read. Not blocking: opening a named pipe a game
  // folder carries would otherwise wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

bool FolderWritable(const fs::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path) {
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size()) return std::nullopt;  // short: the file changed while read
  return bytes;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// The process id in a name of the form `<name>.tmp-<pid>` that our atomic
// writes give their temporary files; 0 for any other name.
pid_t TemporaryFileWriter(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view digits = name.substr(mark + kTemporaryMark.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  pid_t pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Whether a process of that id runs (ours or another user's).
bool ProcessRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes `name` in the open folder unless a writer holds its lock; only the
// file that was locked is removed, not one created under the name since.
bool RemoveUnlocked(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {}, named {};
  const bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
                       ::unlinkat(folder, name, 0) == 0;
  ::close(fd);
  return removed;
}

// Makes a rename in `folder` last through a power loss.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#ifdef __EMSCRIPTEN__
  // In a page, a write lasts once it reaches the browser's storage: the page
  // stores its save folder (lantern-tool web's lanternPersist).
  EM_ASM({
    if (typeof Module !== "undefined" && Module.lanternPersist) Module.lanternPersist();
  });
#endif
}

}  // namespace

size_t RemoveStaleTemporaryFiles(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return 0;
  size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t writer = TemporaryFileWriter(entry->d_name);
    if (writer == 0 || ProcessRuns(writer)) continue;
    removed += RemoveUnlocked(::dirfd(listing), entry->d_name);
  }
  ::closedir(listing);
  return removed;
}

WriteResult WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::path tmp = path;
  tmp += std::string(kTemporaryMark) + std::to_string(::getpid());
  // A link left under the temporary name must not redirect the write: remove
  // whatever is there and create the file afresh, never following a link.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return {false, "cannot create " + tmp.string() + ": " + std::strerror(errno)};
  // The lock tells the clean-up of another instance (which may not see our
  // process, in another process namespace) that the file is being written.
  ::flock(fd, LOCK_EX);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return {false, "cannot write " + path.string() + ": " + why};
    }
    done += static_cast<size_t>(n);
  }
  // A full disk may only show at the flush or the close.
  if (::fsync(fd) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    ::close(fd);
    return {false, "cannot write " + path.string() + ": " + why};
  }
  // Renamed while still open and locked; the folder is synced after, so a
  // power loss keeps either the old file or the new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    ::close(fd);
    return {false, "cannot replace " + path.string() + ": " + why};
  }
  ::close(fd);  // the bytes are on the disk since the flush
  SyncFolder(path.parent_path());
  return {true, {}};
}

}  // namespace lantern
