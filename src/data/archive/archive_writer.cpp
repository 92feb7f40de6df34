/*
 * Packs a PackNode tree into one archive buffer. It reserves the header bytes first, then walks
 * the folders breadth first. For each folder it appends a directory record and, for each child, a
 * name record and an entry record; each file's bytes go straight into `out`, compressed when that
 * is smaller. After the walk it appends the head block (names, then the file table, then the
 * directory table) and writes the header over the reserved bytes. Last, the key is applied to the
 * whole buffer.
 */
#include "data/archive/archive_writer.h"

#include <set>

#include "data/archive/archive_codec.h"
#include "data/archive/archive_format.h"
#include "platform/text.h"

namespace lantern::archive {
namespace {

// The largest value a 32-bit size or offset field can hold; sizes are checked against it before
// the narrowing casts below.
constexpr uint64_t kLimit = 0xFFFFFFFFull;

struct EntryRecord {
  uint32_t nameOffset = 0;
  uint32_t attributes = 0;
  uint64_t writeTime = 0;
  uint32_t dataOffset = 0;
  uint32_t size = 0;
  uint32_t packedSize = kStored;
};

// A folder waiting for its directory record: `ownEntry` is the byte offset of its entry in the
// file table, and `parentDir` is the offset of its parent's directory record.
struct Pending {
  const PackNode* node;
  uint32_t ownEntry;
  uint32_t parentDir;
};

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// A name the lookup can find and unpack can write back safely.
bool ValidName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 1024) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A lead byte with a following byte skips that trail byte, so a trail byte that equals '\' or
    // '/' does not count as a separator; a lead byte in last place is checked on its own.
    if (IsSjisLeadByte(c) && i + 1 < name.size()) {
      ++i;
    } else if (c == '\\' || c == '/' || c == 0) {
      return false;
    }
  }
  return true;
}

// Name record: unit count, parity, the lookup form, then the original
// spelling padded to the same size (read only when unpacking).
uint32_t AddName(std::string& names, std::string_view name) {
  // `names` later becomes the start of the head block, so this offset is also the record's offset
  // inside the head block.
  uint32_t offset = static_cast<uint32_t>(names.size());
  NameKey key = MakeNameKey(name);
  AppendU16(names, key.units);
  AppendU16(names, key.parity);
  names.append(key.padded);
  std::string original(name);
  // The original spelling is zero-padded or cut to the lookup form's size, so both halves of the
  // record have the same length.
  original.resize(key.padded.size(), '\0');
  names.append(original);
  return offset;
}

}  // namespace

PackNode PackNode::File(std::string name, std::string_view bytes) {
  PackNode n;
  n.name = std::move(name);
  n.data.assign(bytes.begin(), bytes.end());
  return n;
}

PackNode PackNode::Folder(std::string name, std::vector<PackNode> children) {
  PackNode n;
  n.name = std::move(name);
  n.directory = true;
  n.children = std::move(children);
  return n;
}

bool WriteArchive(const PackNode& root, const PackOptions& options, std::vector<uint8_t>& out, std::string* error,
                  PackStats* stats) {
  if (options.version > kMaxVersion) return Fail(error, "archive versions are 0 to 3");
  const uint32_t entrySize = static_cast<uint32_t>(FileEntrySize(options.version));
  // Versions 0 and 1 never compress, even when `options.compress` is set.
  const bool compress = options.compress && options.version >= 2;
  PackStats local;
  PackStats& st = stats ? *stats : local;
  // Statistics start from zero even when the caller passes a filled PackStats.
  st = PackStats{};

  std::string names;
  std::vector<EntryRecord> entries;
  std::string dirTable;
  out.assign(kHeaderSize, 0);  // header written last

  EntryRecord rootEntry;
  // The root gets an empty name and is entry 0, which matches the `ownEntry` of 0 in the first
  // queue item.
  rootEntry.nameOffset = AddName(names, "");
  rootEntry.attributes = kDirectoryAttribute;
  rootEntry.writeTime = root.writeTime;
  entries.push_back(rootEntry);

  // Breadth first, so that each folder's entries are consecutive and folder
  // i's directory entry sits at 16 * i.
  std::vector<Pending> queue{{&root, 0, kNoParent}};
  // The queue grows inside the loop, so it is walked by index.
  for (size_t q = 0; q < queue.size(); ++q) {
    // Copied by value because `push_back` below may reallocate the queue.
    const Pending cur = queue[q];
    const uint32_t dirOffset = static_cast<uint32_t>(q * kDirEntrySize);
    const auto& children = cur.node->children;
    AppendU32(dirTable, cur.ownEntry);
    AppendU32(dirTable, cur.parentDir);
    AppendU32(dirTable, static_cast<uint32_t>(children.size()));
    // The folder's children are appended next, so its first entry is at the current table size;
    // for example, with 3 entries of 44 bytes it is at 132.
    AppendU32(dirTable, static_cast<uint32_t>(entries.size() * entrySize));
    std::set<std::string> seen;
    for (const PackNode& child : children) {
      if (!ValidName(child.name))
        return Fail(error, "\"" + SjisToUtf8(child.name) + "\" cannot be a name inside an archive");
      if (!seen.insert(UpperCaseName(child.name)).second)
        return Fail(error, "\"" + SjisToUtf8(child.name) + "\" differs from another name of its folder only in case");
      EntryRecord e;
      e.nameOffset = AddName(names, child.name);
      e.writeTime = child.writeTime;
      if (child.directory) {
        e.attributes = kDirectoryAttribute;
        // This child's directory record will be number `queue.size()`, because one record is
        // appended per queue item, in queue order.
        e.dataOffset = static_cast<uint32_t>((queue.size()) * kDirEntrySize);
        // The child's entry is pushed at the end of this iteration, so its offset is the current
        // entry count times `entrySize`.
        queue.push_back({&child, static_cast<uint32_t>(entries.size() * entrySize), dirOffset});
        ++st.directories;
      } else {
        if (child.data.size() > kLimit) return Fail(error, "a file is larger than an archive can hold");
        // File data offsets are counted from the end of the header.
        const uint64_t dataOffset = out.size() - kHeaderSize;
        e.attributes = 0x20;  // archive bit, as a freshly written file has
        e.dataOffset = static_cast<uint32_t>(dataOffset);
        e.size = static_cast<uint32_t>(child.data.size());
        std::vector<uint8_t> packed;
        if (compress && !child.data.empty()) packed = EncodeBlock(child.data);
        // Compressed bytes are kept only when they are strictly smaller; otherwise the file is
        // stored and keeps `packedSize` = kStored.
        if (!packed.empty() && packed.size() < child.data.size()) {
          e.packedSize = static_cast<uint32_t>(packed.size());
          out.insert(out.end(), packed.begin(), packed.end());
          ++st.compressed;
        } else {
          out.insert(out.end(), child.data.begin(), child.data.end());
        }
        if (out.size() > kLimit) return Fail(error, "the archive would be larger than 4 GiB");
        ++st.files;
        st.bytesIn += child.data.size();
      }
      entries.push_back(e);
    }
  }

  std::string head = names;
  const uint32_t fileTableOffset = static_cast<uint32_t>(head.size());
  for (const EntryRecord& e : entries) {
    AppendU32(head, e.nameOffset);
    AppendU32(head, e.attributes);
    // The same write time fills all three time fields.
    for (int t = 0; t < 3; ++t) AppendU64(head, e.writeTime);  // creation, last access, last write
    AppendU32(head, e.dataOffset);
    AppendU32(head, e.size);
    // The packed-size field is written only for entries of 44 bytes or more.
    if (entrySize >= 44) AppendU32(head, e.packedSize);
  }
  const uint32_t dirTableOffset = static_cast<uint32_t>(head.size());
  head.append(dirTable);
  const uint64_t headStart = out.size();
  if (headStart + head.size() > kLimit) return Fail(error, "the archive would be larger than 4 GiB");
  out.insert(out.end(), head.begin(), head.end());

  std::string header;
  AppendU16(header, kMagic);
  AppendU16(header, options.version);
  AppendU32(header, static_cast<uint32_t>(head.size()));
  AppendU32(header, static_cast<uint32_t>(kHeaderSize));
  AppendU32(header, static_cast<uint32_t>(headStart));
  AppendU32(header, fileTableOffset);
  AppendU32(header, dirTableOffset);
  // The finished header is copied over the zero bytes reserved at the start.
  std::copy(header.begin(), header.end(), out.begin());
  ApplyKey(out, 0, options.key);
  return true;
}

}  // namespace lantern::archive
