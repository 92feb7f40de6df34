/*
 * Reads and writes map file images. Each has a 20-byte head with three scramble seeds (bytes 0, 3
 * and 9) and a checksum (byte 2), then a body: an int32, a format mark, the header string,
 * tileset, size, event count, three layers of width × height int32 tiles, and the events with
 * their pages. ParseMapFile unscrambles the body in place and builds a separate record, moving it
 * into `out` only on success. WriteMapFile emits the same layout in the original event order and
 * rescrambles when a seed is nonzero. LoadMapFile reads from Data and shows message boxes.
 */
#include "map/map_data.h"

#include <algorithm>

#include "data/byte_reader.h"
#include "data/scramble.h"
#include "data/command_codec.h"
#include "platform/text.h"
#include "platform/files.h"
#include "platform/reporter.h"

namespace lantern {
namespace {

constexpr uint8_t kFormatMark = 0x65;
constexpr size_t kBodyStart = 20;

MapData EmptyMap() {
  MapData m;
  m.header = SystemText("なし");
  return m;
}

// The field order mirrors WritePage. The leading and trailing marker bytes are read but not
// checked, and any short read makes in.Good() false.
bool ReadPage(ByteReader& in, EventPage& p) {
  in.U8();
  p.tile = in.I32();
  if (!in.StringInto(kMaxMapString, p.graphic)) return false;
  p.direction = in.U8();
  p.pattern = in.U8();
  p.opacity = in.U8();
  p.blend = in.U8();
  p.trigger = in.U8();
  for (auto& c : p.conditions) c.op = in.U8();
  for (auto& c : p.conditions) c.left = in.I32();
  for (auto& c : p.conditions) c.right = in.I32();
  MoveRoute& r = p.route;
  r.animationSpeed = in.U8();
  r.moveSpeed = in.U8();
  r.moveFrequency = in.U8();
  r.moveType = in.U8();
  r.optionBits = in.U8();
  r.routeFlags = in.U8();
  int32_t steps = in.Count(kMaxRouteSteps, 3);
  r.steps.resize(static_cast<size_t>(steps));
  for (auto& step : r.steps)
    if (!ReadMoveStep(in, step)) return false;
  if (!ReadCommandList(in, p.commands)) return false;
  // Kept byte for byte, so the writer returns even the trailer bytes nobody interprets.
  int32_t trailer = in.Count(1 << 20, 1);
  auto bytes = in.Take(static_cast<size_t>(trailer));
  p.trailer.assign(bytes.begin(), bytes.end());
  in.U8();
  return in.Good();
}

bool ReadEvent(ByteReader& in, MapEvent& e) {
  in.U8();
  e.reserved = in.I32();
  e.number = in.I32();
  if (!in.StringInto(kMaxMapString, e.name)) return false;
  e.x = in.I32();
  e.y = in.I32();
  int32_t pages = in.Count(1 << 16, 40);
  int32_t extra = in.Count(1 << 20, 1);
  auto bytes = in.Take(static_cast<size_t>(extra));
  e.extra.assign(bytes.begin(), bytes.end());
  // At least one page, so page 0 always exists; with a count of 0 the loop reads nothing and page
  // 0 keeps its defaults.
  e.pages.resize(static_cast<size_t>(std::max(pages, 1)));
  for (int32_t i = 0; i < pages; ++i)
    if (!ReadPage(in, e.pages[static_cast<size_t>(i)])) return false;
  in.U8();
  return in.Good();
}

void WritePage(ByteWriter& w, const EventPage& p) {
  w.U8(0x79);
  w.I32(p.tile);
  w.String(p.graphic);
  for (uint8_t b : {p.direction, p.pattern, p.opacity, p.blend, p.trigger}) w.U8(b);
  for (auto& c : p.conditions) w.U8(c.op);
  for (auto& c : p.conditions) w.I32(c.left);
  for (auto& c : p.conditions) w.I32(c.right);
  const MoveRoute& r = p.route;
  for (uint8_t b : {r.animationSpeed, r.moveSpeed, r.moveFrequency, r.moveType, r.optionBits, r.routeFlags}) w.U8(b);
  w.I32(static_cast<int32_t>(r.steps.size()));
  for (auto& step : r.steps) WriteMoveStep(w, step);
  WriteCommandList(w, p.commands);
  w.I32(static_cast<int32_t>(p.trailer.size()));
  w.Bytes().insert(w.Bytes().end(), p.trailer.begin(), p.trailer.end());
  w.U8(0x7A);
}

}  // namespace

MapParse ParseMapFile(std::span<uint8_t> file, std::string_view displayName, MapData& out, Reporter* reporter) {
  out = EmptyMap();
  // 25 bytes: the head, the int32 and the format mark.
  if (file.size() < kBodyStart + 5) return MapParse::Damaged;
  std::copy_n(file.begin(), out.head.size(), out.head.begin());
  const uint8_t seeds[3] = {file[0], file[3], file[9]};
  uint8_t checksum = file[2];
  // Unscrambles the body in place without checking; the checksum is verified later, over only the
  // bytes actually read.
  ScrambleBlock(displayName, file, kBodyStart, file.size(), seeds, ChecksumMode::None, checksum, nullptr);
  ByteReader in(file, kBodyStart);
  out.reserved = in.I32();
  if (in.U8() != kFormatMark) return MapParse::BadMark;
  // Built apart from `out`, which on any failure stays an empty map with only head and reserved
  // filled.
  MapData m = EmptyMap();
  m.head = out.head;
  m.reserved = out.reserved;
  if (!in.StringInto(kMaxMapString, m.header)) return MapParse::Damaged;
  m.tileset = in.I32();
  m.width = in.I32();
  m.height = in.I32();
  int32_t events = in.I32();
  // Counts are checked against the bytes left before anything is allocated. A 20 × 15 map needs 3
  // × 4 × 300 = 3600 bytes of layers, and each event needs at least 8 bytes, so a lying count
  // cannot reserve more than the file could hold.
  if (in.Failed() || m.width < 0 || m.height < 0 || m.width > kMaxMapSide || m.height > kMaxMapSide ||
      int64_t{m.width} * m.height > kMaxMapTiles ||
      !in.Has(size_t{3} * 4 * static_cast<size_t>(m.width) * static_cast<size_t>(m.height)) || events < 0 ||
      static_cast<size_t>(events) > in.Remaining() / 8) {
    return MapParse::Damaged;
  }
  // Cells are read in storage order, which Tile addresses as x * height + y.
  for (auto& layer : m.layers) {
    layer.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    for (auto& cell : layer) cell = in.I32();
  }
  m.events.reserve(static_cast<size_t>(events));
  for (int32_t i = 0; i < events; ++i) {
    MapEvent e;
    e.fileIndex = i;
    if (!ReadEvent(in, e)) return MapParse::Damaged;
    // Sorted by number; among equal numbers the file order is kept.
    auto at = std::upper_bound(m.events.begin(), m.events.end(), e.number,
                               [](int32_t n, const MapEvent& x) { return n < x.number; });
    // upper_bound keeps equal numbers in file order: numbers 5, 3, 5 end up as 3, 5 (index 0), 5
    // (index 2).
    m.events.insert(at, std::move(e));
  }
  in.U8();
  if (in.Failed()) return MapParse::Damaged;
  // All-zero seeds mean a plain file with no checksum. Otherwise head byte 2 is checked over the
  // body read, and a mismatch gives Tampered rather than Damaged.
  if (seeds[0] || seeds[1] || seeds[2]) {
    uint8_t stored = out.head[2];
    if (!ScrambleBlock(displayName, file, kBodyStart, in.Position(), {}, ChecksumMode::Verify, stored,
                       reporter)) {
      return MapParse::Tampered;
    }
  }
  out = std::move(m);
  return MapParse::Ok;
}

std::vector<uint8_t> WriteMapFile(const MapData& m) {
  ByteWriter w;
  // The stored head is written back unchanged; its seeds decide below whether the body is
  // scrambled.
  w.Bytes().assign(m.head.begin(), m.head.end());
  w.I32(m.reserved);
  w.U8(kFormatMark);
  w.String(m.header);
  w.I32(m.tileset);
  w.I32(m.width);
  w.I32(m.height);
  w.I32(static_cast<int32_t>(m.events.size()));
  // Layers shorter than the map are padded with 100000, the value Tile returns for an empty layer.
  for (const auto& layer : m.layers) {
    for (size_t i = 0; i < static_cast<size_t>(m.width) * static_cast<size_t>(m.height); ++i)
      w.I32(i < layer.size() ? layer[i] : 100000);
  }
  // Events go back in the order they were read (equal indexes: list order).
  std::vector<const MapEvent*> order;
  order.reserve(m.events.size());
  for (const MapEvent& e : m.events) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const MapEvent* a, const MapEvent* b) { return a->fileIndex < b->fileIndex; });
  for (const MapEvent* event : order) {
    const MapEvent& e = *event;
    w.U8(0x6F);
    w.I32(e.reserved);
    w.I32(e.number);
    w.String(e.name);
    w.I32(e.x);
    w.I32(e.y);
    w.I32(static_cast<int32_t>(e.pages.size()));
    w.I32(static_cast<int32_t>(e.extra.size()));
    w.Bytes().insert(w.Bytes().end(), e.extra.begin(), e.extra.end());
    for (const EventPage& p : e.pages) WritePage(w, p);
    w.U8(0x70);
  }
  w.U8(0x66);
  const uint8_t seeds[3] = {m.head[0], m.head[3], m.head[9]};
  if (seeds[0] || seeds[1] || seeds[2]) {
    // The checksum is computed while scrambling and stored in head byte 2, where ParseMapFile
    // verifies it.
    uint8_t checksum = 0;
    ScrambleBlock("", w.Bytes(), kBodyStart, w.Bytes().size(), seeds, ChecksumMode::Store, checksum, nullptr);
    w.Bytes()[2] = checksum;
  }
  return w.Bytes();
}

bool LoadMapFile(const FileLayer& files, Reporter& reporter, MapData& out, std::string_view fileName, bool& fatalExit) {
  out = EmptyMap();
  std::string path = "Data\\" + std::string(fileName);
  auto bytes = files.Read(path);
  if (!bytes) {
    // The full path as tried: the game folder, then the game path with '/'.
    std::string full = files.Root().string() + "/" + SjisToUtf8(path);
    std::replace(full.begin(), full.end(), '\\', '/');
    std::string text = SystemText("マップファイル %s がありません");
    text.replace(text.find("%s"), 2, Utf8ToSjis(full));
    reporter.MessageBox(SystemText("読み込みエラー"), text);
    return false;
  }
  MapParse r = ParseMapFile(*bytes, fileName, out, &reporter);
  // No message box here; the caller ends the program through fatalExit.
  if (r == MapParse::Tampered) {
    fatalExit = true;
    return false;
  }
  // BadMark and Damaged share one message box that names the file.
  if (r != MapParse::Ok) {
    std::string text = SystemText("エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。");
    text.replace(text.find("%s"), 2, std::string(fileName));
    reporter.MessageBox(SystemText("マップ移動エラー"), text);
    return false;
  }
  return true;
}

}  // namespace lantern
