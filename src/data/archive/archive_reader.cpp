/*
 * Reads packed archives from a byte source. A Source gives bounded random access to bytes, either
 * held in memory or read through an open file descriptor. Archive::Open finds the key that yields
 * a valid header, checks the header's offsets and loads the whole head block, unscrambled, into
 * memory. Entries, directory records and names are then parsed from that block on demand, each
 * access bounds-checked through Head. Find walks path components through per-directory name
 * indexes that are built on first use and cached, and the read methods locate file data at
 * dataStart plus the entry's offset and unscramble it at that absolute position.
 */
#include "data/archive/archive_reader.h"

#include <unistd.h>

#include <cstring>

#include "data/archive/archive_codec.h"
#include "platform/files.h"
#include "platform/text.h"

namespace lantern::archive {
namespace {

// Serves reads from a byte vector it owns.
class MemorySource : public Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t pos, std::span<uint8_t> out) const override {
    // pos is checked first and then the remaining length, so a large pos or size cannot wrap a
    // sum; an empty read at pos == size succeeds.
    if (pos > bytes_.size() || out.size() > bytes_.size() - pos) return false;
    // memcpy is skipped for an empty span, whose data pointer may be null.
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + pos, out.size());
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Owns the descriptor and closes it on destruction; the size is taken once at open and bounds
// every read.
class DiskSource : public Source {
 public:
  DiskSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~DiskSource() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t pos, std::span<uint8_t> out) const override {
    if (pos > size_ || out.size() > size_ - pos) return false;
    size_t done = 0;
    while (done < out.size()) {
      // pread may return fewer bytes than asked. The loop continues at the new offset, retries
      // calls interrupted by a signal, and fails on an error or an early end of file (n == 0).
      ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(pos + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

// Index key: parity, unit count and padded name, so that a record whose
// stored parity or length disagrees with its name matches nothing, as a
// field-by-field comparison would.
std::string IndexKey(uint16_t parity, uint16_t units, std::string_view padded) {
  // Both 16-bit fields go little-endian ahead of the name, so keys with equal names but a
  // different parity or length already differ in their first four bytes.
  std::string k;
  k.reserve(4 + padded.size());
  AppendU16(k, parity);
  AppendU16(k, units);
  k.append(padded);
  return k;
}

// Reads the seven little-endian header fields from the 24 unscrambled bytes at the start of the
// archive.
Header ParseHeader(const uint8_t* p) {
  Header h;
  h.magic = LoadU16(p);
  h.version = LoadU16(p + 2);
  h.headSize = LoadU32(p + 4);
  h.dataStart = LoadU32(p + 8);
  h.headStart = LoadU32(p + 12);
  h.fileTableOffset = LoadU32(p + 16);
  h.dirTableOffset = LoadU32(p + 20);
  return h;
}

// Always returns false so that callers can fail with return SetError(...); a null error simply
// discards the reason.
bool SetError(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::unique_ptr<Source> MakeMemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

// Returns null when OpenRegularFile gives a negative descriptor.
std::unique_ptr<Source> OpenDiskSource(const std::filesystem::path& path) {
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return nullptr;
  return std::make_unique<DiskSource>(fd, size);
}

std::unique_ptr<Archive> Archive::Open(std::unique_ptr<Source> source, const Key& key, std::string* error) {
  uint8_t raw[kHeaderSize];
  if (!source || !source->ReadAt(0, raw)) {
    SetError(error, "shorter than an archive header");
    return nullptr;
  }
  std::unique_ptr<Archive> a(new Archive());
  // The header is unscrambled with the game's key first and then with the alternative key, and the
  // first result that starts with the magic keeps its key. If neither does, key_ ends as the
  // alternative key and Open fails below.
  for (const Key& k : {key, AlternativeKey()}) {
    uint8_t plain[kHeaderSize];
    std::memcpy(plain, raw, kHeaderSize);
    ApplyKey(plain, 0, k);
    a->header_ = ParseHeader(plain);
    a->key_ = k;
    if (a->header_.magic == kMagic) break;
  }
  const Header& h = a->header_;
  if (h.magic != kMagic) {
    SetError(error, "not an archive, or packed with another key");
    return nullptr;
  }
  if (h.version > kMaxVersion) {
    SetError(error, "archive version " + std::to_string(h.version) + " is not supported (0 to 3 are)");
    return nullptr;
  }
  const uint64_t size = source->Size();
  // The sum is taken in 64 bits so that two large 32-bit fields cannot wrap past the check.
  if (static_cast<uint64_t>(h.headStart) + h.headSize > size) {
    SetError(error, "head block lies outside the file");
    return nullptr;
  }
  // The directory table must hold at least the root record. The file table only has to start
  // inside the head block, because each entry is checked as it is read.
  if (h.dataStart > size || h.fileTableOffset > h.headSize ||
      static_cast<uint64_t>(h.dirTableOffset) + kDirEntrySize > h.headSize) {
    SetError(error, "header offsets lie outside the head block or the file");
    return nullptr;
  }
  a->entrySize_ = FileEntrySize(h.version);
  try {
    // headSize comes from the file and can be up to 4 GiB, so an allocation failure is reported as
    // an error instead of propagating.
    a->head_.resize(h.headSize);
  } catch (const std::bad_alloc&) {
    SetError(error, "out of memory for the head block");
    return nullptr;
  }
  if (!source->ReadAt(h.headStart, a->head_)) {
    SetError(error, "head block cannot be read");
    return nullptr;
  }
  // The key phase depends on the absolute offset, so the head block is unscrambled at headStart,
  // not at 0.
  ApplyKey(a->head_, h.headStart, a->key_);
  a->source_ = std::move(source);
  // Root reads directory record 0 and its own entry, so an archive whose root is unreadable is
  // refused at open.
  if (!a->Root()) {
    SetError(error, "root directory lies outside the head block");
    return nullptr;
  }
  return a;
}

// Returns the address of size bytes at offset in the head block, or null when any of them falls
// outside; offset is checked first, so offset + size is never formed.
const uint8_t* Archive::Head(uint64_t offset, uint64_t size) const {
  if (offset > head_.size() || size > head_.size() - offset) return nullptr;
  return head_.data() + offset;
}

std::optional<Entry> Archive::EntryAt(uint32_t offset) const {
  // offset is relative to the file table. The fields are the name offset at 0, attributes at 4,
  // write time as two 32-bit halves at 24 and 28, data offset at 32, size at 36 and, for versions
  // 2 and later, packed size at 40; older entries count as stored.
  const uint8_t* p = Head(static_cast<uint64_t>(header_.fileTableOffset) + offset, entrySize_);
  if (!p) return std::nullopt;
  Entry e;
  e.offset = offset;
  e.nameOffset = LoadU32(p);
  e.attributes = LoadU32(p + 4);
  e.writeTime = LoadU32(p + 24) | static_cast<uint64_t>(LoadU32(p + 28)) << 32;
  e.dataOffset = LoadU32(p + 32);
  e.size = LoadU32(p + 36);
  e.packedSize = entrySize_ >= 44 ? LoadU32(p + 40) : kStored;
  return e;
}

std::optional<Archive::DirectoryRecord> Archive::DirectoryAt(uint32_t offset) const {
  // offset is relative to the directory table; the record is four 32-bit values.
  const uint8_t* p = Head(static_cast<uint64_t>(header_.dirTableOffset) + offset, kDirEntrySize);
  if (!p) return std::nullopt;
  DirectoryRecord d{LoadU32(p), LoadU32(p + 4), LoadU32(p + 8), LoadU32(p + 12)};
  // The entry range must lie in the head block, which also bounds the count.
  if (!Head(static_cast<uint64_t>(header_.fileTableOffset) + d.first, static_cast<uint64_t>(d.count) * entrySize_))
    return std::nullopt;
  return d;
}

// Only a directory's dataOffset points into the directory table; a file entry gives nothing.
std::optional<Archive::DirectoryRecord> Archive::DirectoryOf(const Entry& entry) const {
  if (!entry.IsDirectory()) return std::nullopt;
  return DirectoryAt(entry.dataOffset);
}

std::optional<Entry> Archive::Root() const {
  auto dir = DirectoryAt(0);
  if (!dir) return std::nullopt;
  auto own = EntryAt(dir->own);
  if (!own) return std::nullopt;
  // The root is found through the directory table; its own entry need not
  // say so, but lookups below it go through offset 0.
  own->attributes |= kDirectoryAttribute;
  // Directory record 0 belongs to the root, and Find and IndexOf use dataOffset as the directory's
  // identity.
  own->dataOffset = 0;
  return own;
}

// Built once per directory offset and then cached. Each name record is a 16-bit unit count, a
// 16-bit parity, then units × 4 bytes of the padded upper-case name, and the map keys on all
// three. A file and a directory with the same name get separate slots, and when a name repeats,
// the first entry of each kind wins.
const Archive::Index* Archive::IndexOf(uint32_t dirOffset, const DirectoryRecord& dir) {
  if (auto it = indexes_.find(dirOffset); it != indexes_.end()) return &it->second;
  Index index;
  index.reserve(dir.count);
  for (uint32_t i = 0; i < dir.count; ++i) {
    uint32_t offset = dir.first + i * static_cast<uint32_t>(entrySize_);
    auto e = EntryAt(offset);
    // An unreadable entry ends the scan, leaving the index with the entries before it.
    if (!e) break;
    const uint8_t* rec = Head(e->nameOffset, 4);
    if (!rec) continue;  // a damaged name matches nothing
    uint16_t units = LoadU16(rec);
    const uint8_t* name = Head(static_cast<uint64_t>(e->nameOffset) + 4, static_cast<uint64_t>(units) * 4);
    if (!name) continue;
    Slots& slots = index[IndexKey(LoadU16(rec + 2), units, std::string_view(reinterpret_cast<const char*>(name), units * 4u))];
    std::optional<uint32_t>& slot = e->IsDirectory() ? slots.directory : slots.file;
    if (!slot) slot = offset;
  }
  return &indexes_.emplace(dirOffset, std::move(index)).first->second;
}

std::optional<Entry> Archive::Find(const std::vector<std::string>& parts, bool wantDirectory,
                                   std::optional<Entry> from) {
  // Without a starting entry, the walk starts at the root.
  std::optional<Entry> cur = from ? from : Root();
  if (!cur) return std::nullopt;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    auto dir = DirectoryOf(*cur);
    if (!dir) return std::nullopt;
    // An empty first component, as a leading separator gives, restarts at the root; empty or .
    // components elsewhere leave the position unchanged.
    if (part.empty() && i == 0) {
      cur = Root();
    } else if (part.empty() || part == ".") {
    } else if (part == "..") {
      // At the root, which has no parent, .. stays where it is.
      if (dir->parent != kNoParent) {
        auto parent = DirectoryAt(dir->parent);
        if (!parent) return std::nullopt;
        cur = dir->parent == 0 ? Root() : EntryAt(parent->own);
        // Setting dataOffset to the parent's record offset makes the next step read that record,
        // whatever the parent's own entry holds.
        if (cur) cur->dataOffset = dir->parent;
      }
    } else {
      NameKey key = MakeNameKey(part);
      // units 0 marks a name too long for the format, which no entry can match.
      if (key.units == 0) return std::nullopt;
      const Index* index = IndexOf(cur->dataOffset, *dir);
      auto it = index->find(IndexKey(key.parity, key.units, key.padded));
      if (it == index->end()) return std::nullopt;
      // Components before the last must be directories, while the last takes the kind the caller
      // asked for. Example: Find({"sub","a.txt"}, false) uses sub's directory slot and a.txt's
      // file slot.
      bool needDirectory = !last || wantDirectory;
      const std::optional<uint32_t>& slot = needDirectory ? it->second.directory : it->second.file;
      if (!slot) return std::nullopt;
      cur = EntryAt(*slot);
    }
    if (!cur) return std::nullopt;
    // This also covers the . and .. steps, which can end on a directory when a file was wanted.
    if (last && cur->IsDirectory() != wantDirectory) return std::nullopt;
  }
  // An empty path names the starting directory, so it can only be found as a directory.
  if (parts.empty() && !wantDirectory) return std::nullopt;
  return cur;
}

// Splits the path at backslash or slash. A Shift-JIS lead byte keeps its trail byte with it, so a
// trail byte equal to a separator does not split the name. A leading separator leaves an empty
// first component, which Find takes as the root.
std::optional<Entry> Archive::Find(std::string_view path, bool wantDirectory) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsSjisLeadByte(c) && i + 1 < path.size()) {
      parts.back().append(path.substr(i, 2));
      ++i;
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(c));
    }
  }
  // An empty path becomes no components instead of one empty component.
  if (parts.size() == 1 && parts[0].empty()) parts.clear();
  return Find(parts, wantDirectory);
}

bool Archive::List(const Entry& directory, std::vector<Entry>& out, std::string* error) const {
  out.clear();
  auto dir = DirectoryOf(directory);
  if (!dir) return SetError(error, "directory entry lies outside the head block");
  out.reserve(dir->count);
  // Fails on the first entry outside the head block, leaving out with the entries read so far.
  for (uint32_t i = 0; i < dir->count; ++i) {
    auto e = EntryAt(dir->first + i * static_cast<uint32_t>(entrySize_));
    if (!e) return SetError(error, "file entry lies outside the head block");
    out.push_back(*e);
  }
  return true;
}

std::optional<std::string> Archive::Name(const Entry& entry) const {
  const uint8_t* rec = Head(entry.nameOffset, 4);
  if (!rec) return std::nullopt;
  uint64_t bytes = static_cast<uint64_t>(LoadU16(rec)) * 4;
  const uint8_t* upper = Head(static_cast<uint64_t>(entry.nameOffset) + 4, bytes);
  if (!upper) return std::nullopt;
  std::string_view upperName(reinterpret_cast<const char*>(upper), bytes);
  // The padded lookup form is cut at its first NUL.
  upperName = upperName.substr(0, upperName.find('\0'));
  // Our packer stores the original spelling right after the lookup form.
  if (const uint8_t* original = Head(static_cast<uint64_t>(entry.nameOffset) + 4 + bytes, bytes)) {
    std::string_view name(reinterpret_cast<const char*>(original), bytes);
    name = name.substr(0, name.find('\0'));
    // The stored spelling is used only when it upper-cases to the lookup form; otherwise, or when
    // it lies outside the head block, the upper-case form is returned.
    if (UpperCaseName(name) == upperName) return std::string(name);
  }
  return std::string(upperName);
}

bool Archive::ReadStored(const Entry& file, uint64_t pos, std::span<uint8_t> out) const {
  // Only stored files can be read piecewise, and the range [pos, pos + out.size()) must lie within
  // the file.
  if (file.IsDirectory() || file.IsCompressed() || pos > file.size || out.size() > file.size - pos) return false;
  uint64_t at = static_cast<uint64_t>(header_.dataStart) + file.dataOffset + pos;
  if (!source_->ReadAt(at, out)) return false;
  // Unscrambled at its absolute archive offset so the key phase matches the one used when the
  // bytes were written.
  ApplyKey(out, at, key_);
  return true;
}

bool Archive::DataInFile(const Entry& file, std::string* error) const {
  if (file.IsDirectory()) return SetError(error, "is a directory");
  uint64_t at = static_cast<uint64_t>(header_.dataStart) + file.dataOffset;
  // A compressed file occupies packedSize bytes in the archive and a stored one occupies size
  // bytes.
  uint64_t stored = file.IsCompressed() ? file.packedSize : file.size;
  if (at > source_->Size() || stored > source_->Size() - at)
    return SetError(error, "file data lies outside the archive");
  return true;
}

bool Archive::Read(const Entry& file, std::vector<uint8_t>& out, std::string* error) const {
  out.clear();
  if (!DataInFile(file, error)) return false;
  uint64_t at = static_cast<uint64_t>(header_.dataStart) + file.dataOffset;
  if (!file.IsCompressed()) {
    out.resize(file.size);
    if (!ReadStored(file, 0, out)) return SetError(error, "file data cannot be read");
    return true;
  }
  // A compressed file is read whole, unscrambled, then decoded as one block.
  std::vector<uint8_t> packed(file.packedSize);
  if (!source_->ReadAt(at, packed)) return SetError(error, "file data cannot be read");
  ApplyKey(packed, at, key_);
  std::string why;
  if (!DecodeBlock(packed, out, &why)) return SetError(error, why);
  // The decoded length must equal the entry's size; otherwise out is emptied so callers never see
  // a partial file.
  if (out.size() != file.size) {
    out.clear();
    return SetError(error, "compressed block's decoded size differs from the file size");
  }
  return true;
}

}  // namespace lantern::archive
