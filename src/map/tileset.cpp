/*
 * Reads and writes the tileset file: a ten-byte head followed by a scrambled body holding a
 * version byte, a tileset count, the tilesets and an end marker. ParseTilesets descrambles the
 * body in place, reads each tileset with ReadTileset and, when any seed byte is nonzero, verifies
 * the checksum. WriteTilesets emits the same layout and scrambles it with a stored checksum.
 * LoadTilesets reads the file through the file layer and turns the parse result into message
 * boxes.
 */
#include "map/tileset.h"

#include <algorithm>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "data/scramble.h"
#include "platform/text.h"
#include "platform/files.h"
#include "platform/reporter.h"

namespace lantern {
namespace {

constexpr int32_t kMaxString = 1024;
constexpr uint8_t kEndMarker = 0xCF;

bool ReadTileset(ByteReader& in, Tileset& t, int attributeWidth) {
  if (!in.StringInto(kMaxString, t.name) || !in.StringInto(kMaxString, t.baseImage)) return false;
  for (auto& a : t.autotiles)
    if (!in.StringInto(kMaxString, a)) return false;
  t.separator = in.U8();
  // Tag and attribute counts are bounded by 1 << 24 and checked against the element width before
  // anything is sized.
  int32_t tags = in.Count(1 << 24, 1);
  auto bytes = in.Take(static_cast<size_t>(tags));
  t.tags.assign(bytes.begin(), bytes.end());
  t.secondSeparator = in.U8();
  int32_t count = in.Count(1 << 24, attributeWidth == 1 ? 1 : 4);
  t.attributes.resize(static_cast<size_t>(count));
  for (auto& a : t.attributes) a = attributeWidth == 1 ? in.U8() : in.U32();
  // Reads after a failure are not checked one by one; the final state decides, so any short read
  // in between makes the tileset fail.
  return in.Good();
}

}  // namespace

TilesetParse ParseTilesets(std::span<uint8_t> file, TilesetFile& out, int& badSeparators, Reporter* reporter) {
  badSeparators = 0;
  // Ten head bytes plus at least the version byte.
  if (file.size() < 11) return TilesetParse::Damaged;
  std::copy_n(file.begin(), out.head.size(), out.head.begin());
  const uint8_t seeds[3] = {file[0], file[3], file[9]};
  uint8_t checksum = file[2];
  // Descrambling happens in place from offset 10, so the caller's `file` holds the plain body
  // afterwards.
  ScrambleBlock(kTilesetFile, file, 10, file.size(), seeds, ChecksumMode::None, checksum, nullptr);
  ByteReader in(file, 10);
  out.version = in.U8();
  if (out.version != 0xCF && out.version != 0xD0) return TilesetParse::BadVersion;
  // 0xCF stores one-byte attributes; 0xD0 stores four-byte words.
  int width = out.version == 0xCF ? 1 : 2;
  int32_t n = in.Count(1 << 16, 40);
  out.tilesets.assign(static_cast<size_t>(n), Tileset{});
  for (Tileset& t : out.tilesets) {
    if (!ReadTileset(in, t, width)) return TilesetParse::Damaged;
    // A wrong separator is only counted; the tileset is kept and reading goes on.
    if (t.separator != 0xFF) ++badSeparators;
  }
  uint8_t end = in.U8();
  if (in.Failed()) return TilesetParse::Damaged;
  if (end != kEndMarker) return TilesetParse::BadEnd;
  if (seeds[0] || seeds[1] || seeds[2]) {
    uint8_t stored = out.head[2];
    // The checksum covers the body from offset 10 up to and including the end marker, so bytes
    // after the marker do not count.
    if (!ScrambleBlock(kTilesetFile, file, 10, in.Position(), {}, ChecksumMode::Verify, stored,
                       reporter))
      return TilesetParse::Tampered;
  }
  return TilesetParse::Ok;
}

std::vector<uint8_t> WriteTilesets(const TilesetFile& f) {
  ByteWriter w;
  w.Raw(std::span<const uint8_t>(f.head.data(), f.head.size()));
  w.U8(f.version);
  w.I32(static_cast<int32_t>(f.tilesets.size()));
  for (const Tileset& t : f.tilesets) {
    w.String(t.name);
    w.String(t.baseImage);
    for (auto& a : t.autotiles) w.String(a);
    w.U8(t.separator);
    w.I32(static_cast<int32_t>(t.tags.size()));
    w.Raw(std::span<const uint8_t>(t.tags.data(), t.tags.size()));
    w.U8(t.secondSeparator);
    w.I32(static_cast<int32_t>(t.attributes.size()));
    // Version 0xCF keeps only the low byte of each attribute word, matching what ParseTilesets
    // reads back.
    for (uint32_t a : t.attributes) f.version == 0xCF ? w.U8(static_cast<uint8_t>(a)) : w.U32(a);
  }
  w.U8(kEndMarker);
  std::vector<uint8_t> bytes = w.Take();
  const uint8_t seeds[3] = {f.head[0], f.head[3], f.head[9]};
  if (seeds[0] || seeds[1] || seeds[2]) {
    uint8_t checksum = 0;
    // Store mode fills `checksum`, which is then written into head byte 2; with all seeds zero the
    // body is written plain and byte 2 keeps the head's value.
    ScrambleBlock(kTilesetFile, bytes, 10, bytes.size(), seeds, ChecksumMode::Store, checksum, nullptr);
    bytes[2] = checksum;
  }
  return bytes;
}

bool LoadTilesets(const FileLayer& files, Reporter& reporter, TilesetFile& out, bool& fatalExit) {
  auto bytes = files.Read("Data\\" + std::string(kTilesetFile));
  // A missing file returns false without any message box.
  if (!bytes) return false;
  int badSeparators = 0;
  TilesetParse r = ParseTilesets(*bytes, out, badSeparators, &reporter);
  // One box per bad separator, shown before the parse result is handled, even when parsing later
  // succeeds.
  for (int i = 0; i < badSeparators; ++i)
    reporter.MessageBox("", SystemText("タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
  switch (r) {
    case TilesetParse::Ok: return true;
    case TilesetParse::BadVersion: return false;
    // No box here; the caller is expected to end the program through `fatalExit`.
    case TilesetParse::Tampered: fatalExit = true; return false;
    case TilesetParse::BadEnd:
    case TilesetParse::Damaged:
      reporter.MessageBox(SystemText("ファイル読み込みエラー"), SystemText("タイルセットデータの読み込みに失敗しました"));
      return false;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

}  // namespace lantern
