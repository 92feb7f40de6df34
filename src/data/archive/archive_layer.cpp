/*
 * Maps game paths onto packed archives and serves reads from them. Map turns a path into an
 * archive slot and the count of leading components that archive stands for, opening the archive
 * through OpenArchiveFor when needed and remembering the last prefix so later paths below it skip
 * the search. OpenFile resolves the rest of the path inside that archive and fills an open-file
 * slot. Compressed files are decoded whole at open, while stored files are read on demand through
 * ReadFile. Each open file holds a reference on its archive, and archives with no references are
 * closed only once the archive limit is reached.
 */
#include "data/archive/archive_layer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/text.h"

namespace lantern {
namespace {

// Emitted as they stand where a file is not found in its archive, the open-file table is full and
// an allocation fails; unlike the other log lines they carry no archive or path.
constexpr std::string_view kFileNotInArchive = "ＤＸＡファイルの中に指定のファイルは見つかりませんでした\n";
constexpr std::string_view kTooManyFiles = "同時に開けるファイルの数が限界を超えました\n";
constexpr std::string_view kNoMemoryForFile = "ファイルの情報を格納するメモリの確保に失敗しました\n";

// Joins components [begin, end) with backslashes; begin == end gives an empty string. Example:
// {"Data","BasicData","a.txt"} with 0, 2 gives Data\BasicData.
std::string JoinGamePath(const std::vector<std::string>& parts, size_t begin, size_t end) {
  std::string path;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) path.push_back('\\');
    path.append(parts[i]);
  }
  return path;
}

}  // namespace

// One slot of the archive table; a null slot is free and is reused by the next archive opened.
struct PackedArchives::OpenArchive {
  std::string name;  // upper-cased game path of the archive file
  std::filesystem::path native;
  std::unique_ptr<archive::Archive> archive;
  // The directory that lookups in this archive start from; it is set to the root when the archive
  // opens.
  archive::Entry currentDirectory;
  // The number of files opened through this archive and not yet closed; CloseUnusedArchives drops
  // an archive only at zero.
  size_t references = 0;
};

// One slot of the open-file table; its index is the low bits of the file's handle.
struct PackedArchives::OpenedFile {
  size_t archiveSlot = 0;
  archive::Entry entry;
  std::vector<uint8_t> decoded;  // compressed files only
  // Read position, from 0 up to entry.size inclusive.
  uint64_t pos = 0;
};

PackedArchives::PackedArchives(const FileLayer& files, ArchiveLimits limits) : files_(files), limits_(limits) {
  // The default sink writes each line to stderr and flushes after it.
  log_ = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  };
}

PackedArchives::~PackedArchives() = default;

void PackedArchives::SetExtension(std::string_view extension) { extension_ = std::string(extension); }

void PackedArchives::SetKeyString(std::optional<std::string_view> keyString) {
  if (keyString)
    keyString_ = std::string(*keyString);
  else
    keyString_.reset();
}

void PackedArchives::Emit(std::string_view line) const {
  if (log_) log_(line);
}

size_t PackedArchives::OpenArchiveCount() const {
  size_t n = 0;
  for (const auto& a : archives_) n += a != nullptr;
  return n;
}

size_t PackedArchives::OpenFileCount() const {
  size_t n = 0;
  for (const auto& f : openFiles_) n += f != nullptr;
  return n;
}

// Frees every archive with no open files. The remembered prefix is forgotten when its slot goes,
// because the slot may later hold a different archive and Map would then answer with that one.
void PackedArchives::CloseUnusedArchives() {
  for (size_t i = 0; i < archives_.size(); ++i) {
    if (archives_[i] && archives_[i]->references == 0) {
      archives_[i].reset();
      if (rememberedSlot_ == i) {
        rememberedSlot_.reset();
        rememberedPrefix_.clear();
      }
    }
  }
}

std::optional<size_t> PackedArchives::OpenArchiveFor(const std::vector<std::string>& parts, size_t count) {
  // The candidate archive is the first count components plus the extension, e.g.
  // Data\BasicData.DXA for count 2; it is compared upper-cased, so open archives match regardless
  // of case.
  std::string gamePath = JoinGamePath(parts, 0, count) + "." + extension_;
  std::string name = archive::UpperCaseName(gamePath);
  for (size_t i = 0; i < archives_.size(); ++i)
    if (archives_[i] && archives_[i]->name == name) return i;

  auto native = files_.ResolveLoose(gamePath);
  std::error_code ec;
  // Only an existing regular file can be an archive; a path that resolves to nothing or to a
  // directory is simply not covered.
  if (!native || !std::filesystem::is_regular_file(*native, ec)) return std::nullopt;
  // An archive that failed once is neither retried nor reported again, so the path stays uncovered
  // without repeating the log line.
  if (damaged_.count(*native)) return std::nullopt;

  auto report = [&](const std::string& why) {
    damaged_.insert(*native);
    Emit("archive " + SjisToUtf8(gamePath) + ": " + why + "; treated as absent\n");
  };
  // At the limit, unused archives are closed first. If every open archive still has open files,
  // the new one is refused without being marked damaged, so it can be tried again later.
  if (OpenArchiveCount() >= limits_.archives) CloseUnusedArchives();
  if (OpenArchiveCount() >= limits_.archives) {
    Emit("archive " + SjisToUtf8(gamePath) + ": too many archives open at once\n");
    return std::nullopt;
  }
  auto source = archive::OpenDiskSource(*native);
  if (!source) {
    report("cannot be opened");
    return std::nullopt;
  }
  std::string why;
  // The key comes from the key string set at this moment; a later SetKeyString does not change
  // this archive's key.
  auto opened = archive::Archive::Open(std::move(source), archive::DeriveKey(keyString_), &why);
  if (!opened) {
    report(why);
    return std::nullopt;
  }
  auto slot = std::make_unique<OpenArchive>();
  slot->name = std::move(name);
  slot->native = *native;
  slot->currentDirectory = *opened->Root();
  slot->archive = std::move(opened);
  // The first free slot is reused before the table grows.
  for (size_t i = 0; i < archives_.size(); ++i) {
    if (!archives_[i]) {
      archives_[i] = std::move(slot);
      return i;
    }
  }
  archives_.push_back(std::move(slot));
  return archives_.size() - 1;
}

// Returns the archive slot and how many leading components it replaces, looking only at the first
// dirComponents components. Example: for {"Data","a.txt"} with dirComponents 1, Data.DXA is tried
// and, if present, gives prefix 1 and the inner path {"a.txt"}.
std::optional<PackedArchives::Mapping> PackedArchives::Map(const std::vector<std::string>& parts,
                                                           size_t dirComponents) {
  // The archive found last time answers again for paths below its prefix.
  if (rememberedSlot_ && archives_[*rememberedSlot_] && rememberedPrefix_.size() <= dirComponents) {
    // Components are compared upper-cased, the form in which the prefix was stored.
    bool same = true;
    for (size_t i = 0; i < rememberedPrefix_.size() && same; ++i)
      same = archive::UpperCaseName(parts[i]) == rememberedPrefix_[i];
    if (same) return Mapping{*rememberedSlot_, rememberedPrefix_.size()};
  }
  // Otherwise the shortest prefix that names an archive decides.
  for (size_t k = 1; k <= dirComponents; ++k) {
    if (auto slot = OpenArchiveFor(parts, k)) {
      rememberedPrefix_.clear();
      for (size_t i = 0; i < k; ++i) rememberedPrefix_.push_back(archive::UpperCaseName(parts[i]));
      rememberedSlot_ = *slot;
      return Mapping{*slot, k};
    }
  }
  return std::nullopt;
}

// lookup moves from NotCovered to Missing once an archive covers the path, and to Found only on
// success, so a caller can tell an absent file from a path that no archive covers.
std::optional<uint32_t> PackedArchives::OpenFile(const std::vector<std::string>& parts, Lookup* lookup) {
  if (lookup) *lookup = Lookup::NotCovered;
  if (parts.empty()) return std::nullopt;
  // The last component is the file itself, so only the directory components may name the archive.
  auto map = Map(parts, parts.size() - 1);
  if (!map) return std::nullopt;
  if (lookup) *lookup = Lookup::Missing;
  OpenArchive& arc = *archives_[map->slot];
  // The components after the archive prefix form the path inside the archive.
  std::vector<std::string> inner(parts.begin() + static_cast<std::ptrdiff_t>(map->prefix), parts.end());
  auto entry = arc.archive->Find(inner, false, arc.currentDirectory);
  if (!entry) {
    Emit(kFileNotInArchive);
    return std::nullopt;
  }
  // This takes the lowest free slot, so every slot below it is in use and the check compares the
  // number of open files with the limit.
  size_t slot = 0;
  while (slot < openFiles_.size() && openFiles_[slot]) ++slot;
  if (slot >= limits_.files) {
    Emit(kTooManyFiles);
    return std::nullopt;
  }
  std::unique_ptr<OpenedFile> file;
  try {
    file = std::make_unique<OpenedFile>();
    file->archiveSlot = map->slot;
    file->entry = *entry;
    std::string why;
    // Compressed files are decoded completely now and served from memory. Stored files only have
    // their data range checked here and are read from the archive on each ReadFile.
    if (entry->IsCompressed() ? !arc.archive->Read(*entry, file->decoded, &why)
                              : !arc.archive->DataInFile(*entry, &why)) {
      Emit("archive " + SjisToUtf8(arc.name) + ": " + SjisToUtf8(JoinGamePath(parts, 0, parts.size())) +
           " cannot be read: " + why + "\n");
      return std::nullopt;
    }
    // The table grows only after the read succeeds, so a failure leaves the table as it was.
    if (slot == openFiles_.size()) openFiles_.emplace_back();
  } catch (const std::bad_alloc&) {
    Emit(kNoMemoryForFile);
    return std::nullopt;
  }
  openFiles_[slot] = std::move(file);
  // This reference keeps CloseUnusedArchives from closing the archive while the file is open.
  ++arc.references;
  if (lookup) *lookup = Lookup::Found;
  return kHandleBits | static_cast<uint32_t>(slot);
}

// A handle needs all four top bits set, and the remaining bits are the slot. Example: 0xF0000003
// gives slot 3, while a bare 3 gives null.
PackedArchives::OpenedFile* PackedArchives::FileAt(uint32_t handle) const {
  if ((handle & kHandleBits) != kHandleBits) return nullptr;
  size_t slot = handle & ~kHandleBits;
  return slot < openFiles_.size() ? openFiles_[slot].get() : nullptr;
}

uint64_t PackedArchives::FileSize(uint32_t handle) const {
  OpenedFile* f = FileAt(handle);
  return f ? f->entry.size : 0;
}

bool PackedArchives::SeekFile(uint32_t handle, uint64_t pos) {
  OpenedFile* f = FileAt(handle);
  // Seeking to exactly the end is allowed; a later read then returns 0.
  if (!f || pos > f->entry.size) return false;
  f->pos = pos;
  return true;
}

size_t PackedArchives::ReadFile(uint32_t handle, std::span<uint8_t> out) {
  OpenedFile* f = FileAt(handle);
  if (!f) return 0;
  // SeekFile and ReadFile keep pos at or below size, so this subtraction does not wrap; the read
  // is clipped to the bytes left.
  uint64_t left = f->entry.size - f->pos;
  size_t n = out.size() < left ? out.size() : static_cast<size_t>(left);
  if (n == 0) return 0;
  if (f->entry.IsCompressed()) {
    std::memcpy(out.data(), f->decoded.data() + f->pos, n);
  } else if (!archives_[f->archiveSlot]->archive->ReadStored(f->entry, f->pos, out.first(n))) {
    return 0;
  }
  f->pos += n;
  return n;
}

void PackedArchives::CloseFile(uint32_t handle) {
  OpenedFile* f = FileAt(handle);
  if (!f) return;
  OpenArchive* arc = archives_[f->archiveSlot].get();
  // The archive stays open at zero references until CloseUnusedArchives runs at the archive limit.
  if (arc && arc->references > 0) --arc->references;
  openFiles_[handle & ~kHandleBits].reset();
}

// Reads a whole file through a temporary handle, which is closed on every path once it has been
// opened.
ArchiveLayer::Lookup PackedArchives::Read(const std::vector<std::string>& parts, std::vector<uint8_t>& out) {
  Lookup lookup;
  auto handle = OpenFile(parts, &lookup);
  if (!handle) return lookup;
  std::optional<std::string> failure;
  try {
    out.resize(FileSize(*handle));
  } catch (const std::bad_alloc&) {
    failure = std::string(kNoMemoryForFile);
  }
  // A short read means the stored data could not be read in full; the file then counts as missing
  // and out is emptied.
  if (!failure && ReadFile(*handle, out) != out.size()) {
    failure = "archive: " + SjisToUtf8(JoinGamePath(parts, 0, parts.size())) +
              " cannot be read: its data lies outside the archive\n";
  }
  CloseFile(*handle);
  if (failure) {
    out.clear();
    Emit(*failure);
    return Lookup::Missing;
  }
  return Lookup::Found;
}

ArchiveLayer::Lookup PackedArchives::Exists(const std::vector<std::string>& parts) {
  if (parts.empty()) return Lookup::NotCovered;
  auto map = Map(parts, parts.size() - 1);
  if (!map) return Lookup::NotCovered;
  OpenArchive& arc = *archives_[map->slot];
  std::vector<std::string> inner(parts.begin() + static_cast<std::ptrdiff_t>(map->prefix), parts.end());
  // A path counts as present if it names either a file or a directory.
  if (arc.archive->Find(inner, false, arc.currentDirectory) || arc.archive->Find(inner, true, arc.currentDirectory))
    return Lookup::Found;
  return Lookup::Missing;
}

ArchiveLayer::Lookup PackedArchives::List(const std::vector<std::string>& parts, std::vector<std::string>& names) {
  names.clear();
  // Unlike Exists, every component may belong to the prefix, so listing the archive's own path
  // lists its root: the inner path is empty and Find returns the starting directory.
  auto map = Map(parts, parts.size());
  if (!map) return Lookup::NotCovered;
  OpenArchive& arc = *archives_[map->slot];
  std::vector<std::string> inner(parts.begin() + static_cast<std::ptrdiff_t>(map->prefix), parts.end());
  auto dir = arc.archive->Find(inner, true, arc.currentDirectory);
  std::vector<archive::Entry> entries;
  std::string why;
  if (!dir || !arc.archive->List(*dir, entries, &why)) return Lookup::Missing;
  for (const archive::Entry& e : entries)
    if (auto name = arc.archive->Name(e)) names.push_back(std::move(*name));
  return Lookup::Found;
}

// Uses the default limits. files keeps only a pointer to the layer, so the returned layer must
// outlive its use through files.
std::unique_ptr<PackedArchives> UseArchives(FileLayer& files, std::string_view extension,
                                            std::optional<std::string_view> keyString) {
  auto layer = std::make_unique<PackedArchives>(files);
  layer->SetExtension(extension);
  layer->SetKeyString(keyString);
  files.SetArchiveLayer(layer.get());
  return layer;
}

}  // namespace lantern
