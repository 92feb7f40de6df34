/*
 * Tests the archive reader and writer directly on bytes held in memory: trees are packed with
 * WriteArchive, opened through Archive::Open on a memory source and read back with Find and Read.
 * Patcher unscrambles a packed archive, overwrites single header or table fields, and scrambles it
 * again, so damage tests can aim at one field at a time. A damaged archive must either fail to
 * open with an error, or open and leave the named path missing or unreadable. Lookup tests cover
 * ASCII case folding, double-byte names, dot segments and directory loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/archive/archive_format.h"
#include "data/archive/archive_reader.h"
#include "data/archive/archive_writer.h"

namespace lantern::archive {
namespace {

using Node = PackNode;

// The root lists Game.txt, BasicData and Empty in that order; DamagedArchivesFailCleanly numbers
// entries by this layout, and DataBase.dat holds 5000 + 4 = 5004 bytes.
Node SampleTree() {
  return Node::Folder("", {
      Node::File("Game.txt", "top level"),
      Node::Folder("BasicData", {
          Node::File("DataBase.dat", std::string(5000, 'd') + "tail"),
          Node::File("\x83\x61.txt", "small b katakana"),  // trail byte 'a' must stay as it is
          Node::Folder("Deep", {Node::File("x.bin", "deep file")}),
      }),
      Node::Folder("Empty"),
  });
}

std::vector<uint8_t> Pack(const Node& root, PackOptions options = {}) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteArchive(root, options, bytes, &error)) << error;
  return bytes;
}

// Opens with the no-key key unless told otherwise; archives packed with default options open under
// any key, as KeysMustMatchThePacker shows.
std::unique_ptr<Archive> OpenBytes(std::vector<uint8_t> bytes, const Key& key = DeriveKey(std::nullopt),
                                   std::string* error = nullptr) {
  return Archive::Open(MakeMemorySource(std::move(bytes)), key, error);
}

// Both failures come back as text starting with '<', which DamagedArchivesFailCleanly checks, and
// neither can equal a file's real content here.
std::string ReadText(Archive& a, std::string_view path) {
  auto e = a.Find(path, false);
  if (!e) return "<missing>";
  std::vector<uint8_t> out;
  std::string error;
  if (!a.Read(*e, out, &error)) return "<unreadable: " + error + ">";
  return std::string(out.begin(), out.end());
}

TEST(ArchiveReader, EveryVersionReadsBackWhatWasPacked) {
  for (uint16_t version : {0, 1, 2, 3}) {
    PackOptions options;
    options.version = version;
    auto bytes = Pack(SampleTree(), options);
    auto a = OpenBytes(bytes);
    ASSERT_TRUE(a) << "version " << version;
    EXPECT_EQ(a->Version(), version);
    EXPECT_EQ(ReadText(*a, "Game.txt"), "top level");
    EXPECT_EQ(ReadText(*a, "BasicData\\DataBase.dat"), std::string(5000, 'd') + "tail");
    EXPECT_EQ(ReadText(*a, "BasicData/Deep/x.bin"), "deep file");
    auto db = a->Find("BasicData\\DataBase.dat", false);
    // Versions 0 and 1: 40-byte entries and never compressed.
    EXPECT_EQ(db->IsCompressed(), version >= 2) << "version " << version;
    auto root = a->Root();
    std::vector<Entry> entries;
    // The root lists three entries, and the gap between the first two offsets is one file entry,
    // which must equal FileEntrySize for the version.
    ASSERT_TRUE(a->List(*root, entries, nullptr));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].offset - entries[0].offset, FileEntrySize(version));
  }
}

TEST(ArchiveReader, LookupFoldsAsciiCaseAndKeepsDoubleByteCharacters) {
  auto a = OpenBytes(Pack(SampleTree()));
  ASSERT_TRUE(a);
  struct Row {
    const char* path;
    bool found;
  } rows[] = {
      {"basicdata\\database.DAT", true},
      {"BASICDATA\\\x83\x61.TXT", true},
      {"BasicData\\\x83\x41.txt", false},  // upper-casing the trail byte would find it
      {"BasicData\\.\\Deep\\..\\DataBase.dat", true},
      {"\\BasicData\\DataBase.dat", true},  // leading separator: from the root
      {"..\\Game.txt", true},               // the root has no parent
      {"BasicData", false},                 // a directory is not a file
      {"Game.txt\\x", false},               // a file is not a directory
      {"Empty\\x", false},
      {"BasicData\\DataBase.da", false},
  };
  // Find's second argument asks for a directory when true and a file when false; every row looks
  // for a file.
  for (const Row& r : rows) EXPECT_EQ(a->Find(r.path, false).has_value(), r.found) << r.path;
  EXPECT_TRUE(a->Find("basicdata\\DEEP", true));
  // Name gives the stored spelling, not the spelling of the query.
  EXPECT_EQ(a->Name(*a->Find("basicdata\\DEEP\\X.BIN", false)), "x.bin");
}

TEST(ArchiveReader, KeysMustMatchThePacker) {
  PackOptions options;
  options.key = DeriveKey("0123456789abXYZ");
  auto bytes = Pack(SampleTree(), options);
  std::string error;
  EXPECT_TRUE(OpenBytes(bytes, DeriveKey("0123456789ab")));  // only 12 characters count
  // Changing the case of one of the first 12 characters gives a different key, and Open reports
  // why it failed.
  EXPECT_FALSE(OpenBytes(bytes, DeriveKey("0123456789aB"), &error));
  EXPECT_FALSE(error.empty());
  // The no-key key fails too on an archive packed with a real key.
  EXPECT_FALSE(OpenBytes(bytes, DeriveKey(std::nullopt)));

  // The alternative key opens whatever key the game holds.
  auto alt = Pack(SampleTree());
  auto a = OpenBytes(alt, DeriveKey("any key"));
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadText(*a, "Game.txt"), "top level");

  // Empty and NUL-led key strings are the no-key case; short keys repeat.
  EXPECT_EQ(DeriveKey(""), DeriveKey(std::nullopt));
  EXPECT_EQ(DeriveKey(std::string_view("\0abc", 4)), DeriveKey(std::nullopt));
  // Two characters repeat six times to fill the twelve counted characters.
  EXPECT_EQ(DeriveKey("ab"), DeriveKey("abababababab"));
  EXPECT_NE(DeriveKey("ab"), DeriveKey("ba"));
}

// Rewrites plain (unscrambled) bytes of an archive packed with the no-key key.
struct Patcher {
  std::vector<uint8_t> bytes;
  Key key = DeriveKey(std::nullopt);
  Header header;
  explicit Patcher(const Node& tree, uint16_t version = 2) {
    PackOptions options;
    options.key = key;
    options.version = version;
    bytes = Pack(tree, options);
    // ApplyKey runs once here and once in Scrambled, and applying it twice gives back the original
    // bytes; in between, bytes holds the plain layout that Put32 edits.
    ApplyKey(bytes, 0, key);
    // Put32 writes these fields low byte first, the same way they are read here.
    header.headSize = LoadU32(&bytes[4]);
    header.dataStart = LoadU32(&bytes[8]);
    header.headStart = LoadU32(&bytes[12]);
    header.fileTableOffset = LoadU32(&bytes[16]);
    header.dirTableOffset = LoadU32(&bytes[20]);
  }
  void Put32(uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Offsets count from headStart plus each table's offset, 44 bytes per file entry and 16 per
  // directory entry; a Patcher built for a version with another file entry size would patch the
  // wrong bytes.
  uint64_t FileEntry(uint32_t index) const { return header.headStart + header.fileTableOffset + index * 44ull; }
  uint64_t DirEntry(uint32_t index) const { return header.headStart + header.dirTableOffset + index * 16ull; }
  std::vector<uint8_t> Scrambled() const {
    auto out = bytes;
    ApplyKey(out, 0, key);
    return out;
  }
};

TEST(ArchiveReader, DamagedArchivesFailCleanly) {
  // Entries: 0 root, 1 Game.txt, 2 BasicData, 3 Empty, 4 DataBase.dat, 5 small b, 6 Deep, 7 x.bin.
  // Directories: 0 root, 1 BasicData, 2 Empty, 3 Deep.
  struct Case {
    const char* what;
    void (*damage)(Patcher&);
    bool opens;
    const char* path;  // must then be missing or unreadable
  } cases[] = {
      {"head block past the end", [](Patcher& p) { p.Put32(4, p.header.headSize + 1); }, false, ""},
      {"head start past the end", [](Patcher& p) { p.Put32(12, 0xFFFFFFF0u); }, false, ""},
      {"directory table outside the head", [](Patcher& p) { p.Put32(20, p.header.headSize); }, false, ""},
      {"version 4", [](Patcher& p) { p.bytes[2] = 4; }, false, ""},
      {"name offset out of range", [](Patcher& p) { p.Put32(p.FileEntry(1), 0xFFFFFFFEu); }, true, "Game.txt"},
      {"directory offset out of range", [](Patcher& p) { p.Put32(p.FileEntry(2) + 32, 0x7FFFFFF0u); }, true,
       "BasicData\\DataBase.dat"},
      {"entry count past the table", [](Patcher& p) { p.Put32(p.DirEntry(1) + 8, 0x40000000u); }, true,
       "BasicData\\DataBase.dat"},
      {"data past the end", [](Patcher& p) { p.Put32(p.FileEntry(1) + 32, 0xFFFFFF00u); }, true, "Game.txt"},
      {"packed size past the end", [](Patcher& p) { p.Put32(p.FileEntry(4) + 40, 0x7FFFFFFFu); }, true,
       "BasicData\\DataBase.dat"},
      {"file size differs from the block", [](Patcher& p) { p.Put32(p.FileEntry(4) + 36, 5005); }, true,
       "BasicData\\DataBase.dat"},
      {"block lies about its decoded size",
       [](Patcher& p) { p.Put32(p.header.dataStart + LoadU32(&p.bytes[p.FileEntry(4) + 32]), 6000); }, true,
       "BasicData\\DataBase.dat"},
  };
  // Each case starts from a fresh Patcher, so damage never accumulates.
  for (const Case& c : cases) {
    Patcher p(SampleTree());
    c.damage(p);
    std::string error;
    auto a = OpenBytes(p.Scrambled(), p.key, &error);
    // Header damage must make Open fail with a message; table damage must still open and spoil
    // only the named path.
    ASSERT_EQ(a != nullptr, c.opens) << c.what;
    if (!a) {
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    // For example, "file size differs from the block" sets DataBase.dat's size to 5005 while its
    // block decodes to 5004 bytes, so ReadText must give an '<unreadable' result instead of the
    // text.
    EXPECT_EQ(ReadText(*a, c.path).substr(0, 1), "<") << c.what;
  }
}

TEST(ArchiveReader, TruncatedArchivesNeverCrash) {
  auto bytes = Pack(SampleTree(), PackOptions{DeriveKey(std::nullopt), 2, true});
  // Every seventh prefix length from 0 up is tried; when a prefix still opens, reading the large
  // file must simply return.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    auto a = OpenBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
    if (a) ReadText(*a, "BasicData\\DataBase.dat");
  }
  EXPECT_FALSE(OpenBytes(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)));  // head block is last
}

TEST(ArchiveReader, DirectoryLoopsEndLookups) {
  Patcher p(SampleTree());
  // Deep's directory entry points back at BasicData, and BasicData's parent at Deep.
  p.Put32(p.FileEntry(6) + 32, 16);
  // 48 is directory 3 (Deep), so BasicData's parent becomes Deep and ".." cannot reach the root.
  p.Put32(p.DirEntry(1) + 4, 48);
  auto a = OpenBytes(p.Scrambled(), p.key);
  ASSERT_TRUE(a);
  // Each Deep step lands in BasicData again, so the file is still found.
  EXPECT_EQ(ReadText(*a, "BasicData\\Deep\\Deep\\Deep\\DataBase.dat"), std::string(5000, 'd') + "tail");
  // Walking up cycles between the two directories; the lookup must stop and report the file
  // missing.
  EXPECT_EQ(ReadText(*a, "BasicData\\..\\..\\..\\Game.txt"), "<missing>");
}

TEST(ArchiveWriter, RefusesNamesItCannotStoreSafely) {
  struct Case {
    const char* what;
    Node tree;
  } cases[] = {
      {"empty name", Node::Folder("", {Node::File("", "x")})},
      {"dot dot", Node::Folder("", {Node::Folder("..")})},
      {"separator", Node::Folder("", {Node::File("a\\b", "x")})},
      {"names equal but for case", Node::Folder("", {Node::File("a.txt", "1"), Node::File("A.TXT", "2")})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    // Default options; each tree must be refused with a reason.
    EXPECT_FALSE(WriteArchive(c.tree, {}, out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A double-byte character whose trail byte is 0x5C is not a separator.
  std::vector<uint8_t> out;
  EXPECT_TRUE(WriteArchive(Node::Folder("", {Node::File("\x95\x5C.txt", "table")}), {}, out, nullptr));
  auto a = OpenBytes(out, DeriveKey("x"));
  ASSERT_TRUE(a);
  // Upper-casing only ASCII letters leaves 0x95 0x5C alone, so the query ending in .TXT still
  // matches.
  EXPECT_EQ(ReadText(*a, "\x95\x5C.TXT"), "table");
}

}  // namespace
}  // namespace lantern::archive
