// Reader and writer of the save file, block by block in file order. Both
// sides follow the version rules so that a file of any version the reader
// accepts is written back byte for byte.
#include "persistence/save_format.h"

#include <algorithm>
#include <cstring>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "data/database_io.h"
#include "data/scramble.h"
#include "data/command_codec.h"

namespace lantern {
namespace {

// ---- smallest encodings, for checking counts before sizing -----------------
constexpr size_t kMinRouteBytes = 10;                 // six bytes and a step count
// Smallest encoding of a character as Reader::Character reads it: the four position ints, erased,
// tile number, the name's two-byte length, four i16, two flags, two routes, six i16, three flags
// and the kept-list count.
constexpr size_t kMinCharacterBytes = 4 * 4 + 1 + 4 + 2 + 8 + 2 + 2 * kMinRouteBytes + 12 + 3 + 4;
// Fixed fields of one picture plus the two-byte name length; used only to reject picture counts
// the remaining bytes cannot hold.
constexpr size_t kMinPictureBytes = 4 + 2 + 2 + 2 + 2 + 4 * 16;
constexpr size_t kMinTypeBytes = 8;

// Save equality compares only these members of the store.
bool SameStore(const VariableStore& a, const VariableStore& b) {
  return a.mapSelf == b.mapSelf && a.sets == b.sets && a.strings == b.strings &&
         a.commonSelfInts == b.commonSelfInts && a.commonSelfStrings == b.commonSelfStrings;
}

bool SameType(const TypeData& a, const TypeData& b) {
  // `layoutMarker` counts only when the head is not FieldCount.
  return a.fieldCodes == b.fieldCodes && a.entryCount == b.entryCount && a.numbers == b.numbers &&
         a.texts == b.texts && a.head == b.head && a.entryNameMode == b.entryNameMode &&
         (a.head == DatHead::FieldCount || a.layoutMarker == b.layoutMarker);
}

// ---- reading ---------------------------------------------------------------

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes, size_t position) : in(bytes, position) {}

  // Text up to its first zero byte from `length` stored bytes.
  void Bytes(size_t length, std::string& out) {
    // Exactly `length` bytes are consumed, but the text stops at the first zero, e.g. length 6
    // with "abc" and three zeros gives "abc".
    auto bytes = in.Take(length);
    // An empty or refused read has no bytes to scan (and may have no pointer).
    if (bytes.empty()) {
      out.clear();
      return;
    }
    const char* p = reinterpret_cast<const char*>(bytes.data());
    out.assign(p, strnlen(p, bytes.size()));
  }
  // Short strings carry a u16 length and long ones a u32 length; both lengths include the stored
  // terminator.
  void ShortString(std::string& out) { Bytes(in.U16(), out); }
  void LongString(std::string& out) { Bytes(in.U32(), out); }
  // Read the same way as LongString; the writer stores these texts without a terminator, and the
  // text then runs to the stated length.
  void BareString(std::string& out) { Bytes(in.U32(), out); }

  // A u32 count whose elements take at least `minBytes` each: more than the
  // rest of the file could hold fails before anything is sized.
  size_t Count(size_t minBytes) {
    uint32_t n = in.U32();
    if (in.Failed()) return 0;
    // The product is taken in 64 bits so that a huge count cannot wrap, e.g. n = 1000 with
    // four-byte elements needs 4000 remaining bytes.
    if (static_cast<uint64_t>(n) * minBytes > in.Remaining()) {
      in.Fail();
      return 0;
    }
    return n;
  }
  void IntList(std::vector<int32_t>& out) {
    size_t n = Count(4);
    out.resize(n);
    for (int32_t& v : out) v = in.I32();
  }
  template <size_t N>
  void I32s(std::array<int32_t, N>& out) {
    for (int32_t& v : out) v = in.I32();
  }
  template <size_t N>
  void I16s(std::array<int16_t, N>& out) {
    for (int16_t& v : out) v = in.I16();
  }

  // Field order must match Writer::Character exactly; a change on one side alone shifts every
  // later block.
  void Character(SaveCharacter& c) {
    c.eventNumber = in.I32();
    c.cellX = in.I32();
    c.cellY = in.I32();
    c.drawOffsetY = in.I32();
    c.erased = in.U8();
    c.tileNumber = in.I32();
    ShortString(c.graphic);
    c.opacity = in.I16();
    c.blendMode = in.I16();
    c.direction = in.I16();
    c.pattern = in.I16();
    c.forcedRoute = in.U8();
    c.passThrough = in.U8();
    // Route reading is skipped once the reader has failed, and a bad route fails the whole reader.
    if (in.Failed() || !ReadMoveRoute(in, c.route) || !ReadMoveRoute(in, c.savedRoute)) return in.Fail();
    for (int16_t* v : {&c.moveType, &c.moveSpeed, &c.moveFrequency, &c.animationSpeed, &c.routeIndex,
                       &c.savedRouteIndex})
      *v = in.I16();
    c.directionFix = in.U8();
    c.aboveAll = in.U8();
    c.talking = in.U8();
    IntList(c.kept);
  }
  void Characters(std::vector<SaveCharacter>& out) {
    out.resize(Count(kMinCharacterBytes));
    for (SaveCharacter& c : out) {
      // Characters left after a failure keep their default values.
      if (in.Failed()) return;
      Character(c);
    }
  }

  void Map(SaveMapBlock& m, uint16_t version) {
    m.mapNumber = in.I32();
    m.cameraX = in.I32();
    m.cameraY = in.I32();
    LongString(m.baseTileImage);
    for (std::string& name : m.autotileImages) LongString(name);
    // From version 100 attributes are four-byte ints; before it they are one byte each, widened
    // into the int list.
    if (version >= 100) {
      IntList(m.attributes);
    } else {
      m.attributes.resize(Count(1));
      for (int32_t& v : m.attributes) v = in.U8();
    }
    Characters(m.characters);
    IntList(m.kept);
  }

  // Several fields depend on the version, e.g. version 97 has neither `legacyExtra` (only up to
  // 96) nor `textShadow` and `mouseOperation` (only above 97).
  void Interpreter(SaveInterpreterBlock& b, uint16_t version) {
    b.reservedBytes[0] = in.U8();
    b.reservedBytes[1] = in.U8();
    b.playTime = in.I32();
    b.reservedValue = in.I32();
    b.music = in.I32();
    b.backgroundSound = in.I32();
    uint32_t ratio = in.U32();
    // The four bytes are copied as bits into `drawRatio` without conversion, so the writer
    // restores the same bytes.
    std::memcpy(&b.drawRatio, &ratio, 4);
    b.frameSkipWritten = in.I32();
    I32s(b.windowValues);
    I16s(b.tint);
    b.tintRemaining = in.I16();
    b.tintDuration = in.I16();
    I16s(b.flashColor);
    b.flashRemaining = in.I16();
    b.flashDuration = in.I16();
    I32s(b.sceneValues);
    b.ownMovement = in.U8();
    b.playerShadow = in.I16();
    b.keyRepeatDelay = in.I32();
    b.keyRepeatInterval = in.I32();
    I16s(b.messageLayout);
    I16s(b.textEntryPosition);
    I32s(b.messageValues);
    b.choicePlacement = in.U8();
    if (version <= 96) b.legacyExtra = in.I32();
    b.cameraLock = in.I32();
    if (version > 97) {
      b.textShadow = in.I32();
      b.mouseOperation = in.I32();
    }
    if (version >= 100) {
      I32s(b.transitionNumbers);
      b.transitionFlag = in.U8();
      // Each party graphic needs at least its four-byte length, which bounds the count.
      b.partyGraphics.resize(Count(4));
      for (std::string& text : b.partyGraphics) BareString(text);
      IntList(b.followerSettings);
      b.choiceCursorBlend = in.I32();
      b.panoramaDivisor = in.I32();
      b.fogDivisor = in.I32();
      b.confirmRepeat = in.I32();
      b.cancelRepeat = in.I32();
    }
    if (version >= 101) I32s(b.keyConfig);
  }

  void Party(SavePartyBlock& p) {
    Character(p.player);
    Characters(p.followers);
    p.reserved = in.U8();
    p.playerStepped = in.U8();
    IntList(p.stepHistory);
  }

  void Pictures(std::vector<SavePicture>& out) {
    size_t n = in.U16();
    // The count is at most 65535, so this product cannot overflow.
    if (n * kMinPictureBytes > in.Remaining()) return in.Fail();
    out.resize(n);
    for (SavePicture& p : out) {
      p.number = in.I32();
      p.erasing = in.U8();
      p.removed = in.U8();
      p.anchor = in.I16();
      p.text = in.U8();
      p.window = in.U8();
      ShortString(p.name);
      for (int32_t* v : {&p.x, &p.y, &p.splitAcross, &p.splitDown, &p.pattern, &p.opacity, &p.blendMode,
                         &p.remaining, &p.duration, &p.zoomX, &p.zoomY, &p.angle})
        *v = in.I32();
      I32s(p.tint);
      I32s(p.tintStart);
      if (in.Failed()) return;
    }
  }

  void Changeable(SaveChangeableBlock& c) {
    c.lead = in.U8();
    // Type sections use ByteReader's own count check, with eight bytes as the smallest section.
    int32_t n = in.Count(INT32_MAX, kMinTypeBytes);
    c.types.resize(static_cast<size_t>(n));
    for (TypeData& type : c.types)
      if (!ReadTypeSection(in, type, INT32_MAX)) return in.Fail();
  }

  void Replay(SaveFile& f) {
    f.replayLead = in.U8();
    const size_t count = Count(2);
    if (in.Failed()) return;
    // ReplayEntries::Read parses from the current position and reports how many bytes the entries
    // took; Take then moves the reader past them.
    const auto taken = f.replay.Read(in.Bytes().subspan(in.Position()), count);
    if (!taken) return in.Fail();
    in.Take(*taken);
  }

  ByteReader in;
};

// ---- writing ---------------------------------------------------------------

class Writer {
 public:
  bool Fail(std::string what) {
    // Only the first message is kept; later failures just keep `ok` false.
    if (ok && error) *error = std::move(what);
    ok = false;
    return false;
  }
  bool Fits(size_t value, size_t limit, const char* what) {
    return value <= limit || Fail(std::string(what) + " (" + std::to_string(value) + ") is more than a save can hold (" +
                                  std::to_string(limit) + ")");
  }
  void ShortString(const std::string& s) {
    // The stored length includes the terminator, so 0xFFFE characters is the most a u16 length can
    // describe. For example, "abc" is written as 4 followed by a, b, c and 0.
    if (!Fits(s.size(), 0xFFFE, "a name or picture text")) return;
    out.U16(static_cast<uint16_t>(s.size() + 1));
    out.Raw(s);
    out.U8(0);
  }
  void LongString(const std::string& s) {
    if (!Fits(s.size(), INT32_MAX - 1, "a tile image name")) return;
    out.U32(static_cast<uint32_t>(s.size() + 1));
    out.Raw(s);
    out.U8(0);
  }
  void Count(size_t n) {
    // An oversized count writes nothing; writing goes on but WriteSaveFile returns an empty
    // result.
    if (Fits(n, INT32_MAX, "a list")) out.U32(static_cast<uint32_t>(n));
  }
  void IntList(const std::vector<int32_t>& v) {
    Count(v.size());
    for (int32_t x : v) out.I32(x);
  }
  template <typename T, size_t N>
  void Ints(const std::array<T, N>& v) {
    for (T x : v) {
      // Element width picks the encoding: two-byte elements are written as i16, all others as i32.
      if constexpr (sizeof(T) == 2) out.I16(x);
      else out.I32(x);
    }
  }

  // Mirrors Reader::Character field for field.
  void Character(const SaveCharacter& c) {
    out.I32(c.eventNumber);
    out.I32(c.cellX);
    out.I32(c.cellY);
    out.I32(c.drawOffsetY);
    out.U8(c.erased);
    out.I32(c.tileNumber);
    ShortString(c.graphic);
    for (int16_t v : {c.opacity, c.blendMode, c.direction, c.pattern}) out.I16(v);
    out.U8(c.forcedRoute);
    out.U8(c.passThrough);
    WriteMoveRoute(out, c.route);
    WriteMoveRoute(out, c.savedRoute);
    for (int16_t v : {c.moveType, c.moveSpeed, c.moveFrequency, c.animationSpeed, c.routeIndex, c.savedRouteIndex})
      out.I16(v);
    for (uint8_t v : {c.directionFix, c.aboveAll, c.talking}) out.U8(v);
    IntList(c.kept);
  }
  void Characters(const std::vector<SaveCharacter>& list) {
    Count(list.size());
    for (const SaveCharacter& c : list) Character(c);
  }

  void Map(const SaveMapBlock& m, uint16_t version) {
    out.I32(m.mapNumber);
    out.I32(m.cameraX);
    out.I32(m.cameraY);
    LongString(m.baseTileImage);
    for (const std::string& name : m.autotileImages) LongString(name);
    if (version >= 100) {
      IntList(m.attributes);
    } else {
      Count(m.attributes.size());
      // Before version 100 only the low byte of each attribute is stored.
      for (int32_t v : m.attributes) out.U8(static_cast<uint8_t>(v));
    }
    Characters(m.characters);
    IntList(m.kept);
  }

  void Interpreter(const SaveInterpreterBlock& b, uint16_t version) {
    out.U8(b.reservedBytes[0]);
    out.U8(b.reservedBytes[1]);
    out.I32(b.playTime);
    out.I32(b.reservedValue);
    out.I32(b.music);
    out.I32(b.backgroundSound);
    uint32_t ratio = 0;
    std::memcpy(&ratio, &b.drawRatio, 4);
    out.U32(ratio);
    out.I32(b.frameSkipWritten);
    Ints(b.windowValues);
    Ints(b.tint);
    out.I16(b.tintRemaining);
    out.I16(b.tintDuration);
    Ints(b.flashColor);
    out.I16(b.flashRemaining);
    out.I16(b.flashDuration);
    Ints(b.sceneValues);
    out.U8(b.ownMovement);
    out.I16(b.playerShadow);
    out.I32(b.keyRepeatDelay);
    out.I32(b.keyRepeatInterval);
    Ints(b.messageLayout);
    Ints(b.textEntryPosition);
    Ints(b.messageValues);
    out.U8(b.choicePlacement);
    if (version <= 96) out.I32(b.legacyExtra);
    out.I32(b.cameraLock);
    if (version > 97) {
      out.I32(b.textShadow);
      out.I32(b.mouseOperation);
    }
    if (version >= 100) {
      Ints(b.transitionNumbers);
      out.U8(b.transitionFlag);
      Count(b.partyGraphics.size());
      for (const std::string& text : b.partyGraphics) {
        // Party graphics get a bare u32 length and their raw bytes with no terminator, which
        // Reader::BareString reads back.
        Count(text.size());
        out.Raw(text);
      }
      IntList(b.followerSettings);
      for (int32_t v : {b.choiceCursorBlend, b.panoramaDivisor, b.fogDivisor, b.confirmRepeat, b.cancelRepeat})
        out.I32(v);
    }
    if (version >= 101) Ints(b.keyConfig);
  }

  void Party(const SavePartyBlock& p) {
    Character(p.player);
    Characters(p.followers);
    out.U8(p.reserved);
    out.U8(p.playerStepped);
    IntList(p.stepHistory);
  }

  void Pictures(const std::vector<SavePicture>& list) {
    // The picture count is stored as u16, so 65535 is the limit.
    if (!Fits(list.size(), 0xFFFF, "the number of pictures")) return;
    out.U16(static_cast<uint16_t>(list.size()));
    for (const SavePicture& p : list) {
      out.I32(p.number);
      out.U8(p.erasing);
      out.U8(p.removed);
      out.I16(p.anchor);
      out.U8(p.text);
      out.U8(p.window);
      ShortString(p.name);
      for (int32_t v : {p.x, p.y, p.splitAcross, p.splitDown, p.pattern, p.opacity, p.blendMode, p.remaining,
                        p.duration, p.zoomX, p.zoomY, p.angle})
        out.I32(v);
      Ints(p.tint);
      Ints(p.tintStart);
    }
  }

  void Changeable(const SaveChangeableBlock& c) {
    out.U8(c.lead);
    Count(c.types.size());
    for (const TypeData& type : c.types) WriteTypeSection(out, type);
  }

  void Replay(const SaveFile& f) {
    out.U8(f.replayLead);
    Count(f.replay.size());
    // The log is written in its stored byte encoding, which ReplayEntries::Read parses back.
    out.Raw(f.replay.Bytes());
  }

  ByteWriter out;
  std::string* error = nullptr;
  bool ok = true;
};

// The save generator: 15-bit outputs of a 32-bit linear congruential
// generator (docs/formats/save.md).
class SaveGenerator {
 public:
  explicit SaveGenerator(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    // Each call steps the 32-bit state; the value returned is bits 17 to 31, a number from 0 to
    // 32767.
    state_ = state_ * 0x0019660Du + 0x3C6EF35Fu;
    return (state_ >> 17) & 0x7FFF;
  }

 private:
  uint32_t state_;
};

}  // namespace

void ReplayEntries::push_back(ReplayEntry e) {
  // `last_` keeps the start offset of the newest entry.
  last_ = bytes_.size();
  bytes_.push_back(e.code);
  // Run entries take two bytes (code and input byte) and add `code` frames. Any other code takes
  // four more bytes, low byte first, e.g. 0x01020304 is stored as 04 03 02 01.
  if (e.code < kReplayStartSeed) {
    bytes_.push_back(static_cast<uint8_t>(e.value));
    frames_ += e.code;
  } else {
    const auto v = static_cast<uint32_t>(e.value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
  }
  ++count_;
}

ReplayEntry ReplayEntries::At(size_t at) const {
  const uint8_t code = bytes_[at];
  // `at` must be the start offset of an entry; the entry's code decides whether one or four value
  // bytes follow.
  if (code < kReplayStartSeed) return {code, bytes_[at + 1]};
  return {code, static_cast<int32_t>(LoadLe32(bytes_.data() + at + 1))};
}

std::vector<ReplayEntry> ReplayEntries::ToVector() const {
  std::vector<ReplayEntry> out;
  out.reserve(count_);
  // Walks `count_` entries from offset 0 using each entry's size.
  for (size_t at = 0; out.size() < count_; at = Next(at)) out.push_back(At(at));
  return out;
}

std::optional<size_t> ReplayEntries::Read(std::span<const uint8_t> bytes, size_t count) {
  if (count > kReplayMaxEntries) return std::nullopt;
  size_t at = 0, last = 0;
  int64_t frames = 0;
  // Validation runs before any member changes, so a refused read leaves the entries as they were.
  for (size_t i = 0; i < count; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const uint8_t code = bytes[at];
    if (code < kReplayStartSeed) frames += code;
    last = at;
    at += EntryBytes(code);
  }
  // `at` can pass the end when the last entry's value bytes are cut off, which is caught here
  // after the loop.
  if (at > bytes.size() || frames > kReplayMaxFrames) return std::nullopt;
  bytes_.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(at));
  count_ = count;
  last_ = last;
  frames_ = frames;
  // Returns the bytes consumed so the caller can move past the log.
  return at;
}

bool SaveVariableBlock::operator==(const SaveVariableBlock& o) const {
  return randomState == o.randomState && SameStore(store, o.store);
}

bool SaveChangeableBlock::operator==(const SaveChangeableBlock& o) const {
  if (lead != o.lead || types.size() != o.types.size()) return false;
  for (size_t i = 0; i < types.size(); ++i)
    if (!SameType(types[i], o.types[i])) return false;
  return true;
}

// Descrambles a copy and reads only the start marker, title and version, leaving the rest of the
// file unparsed.
bool ReadSaveTitle(std::span<const uint8_t> bytes, std::string& title, uint16_t& version) {
  std::vector<uint8_t> plain(bytes.begin(), bytes.end());
  if (plain.size() <= kSaveHeaderSize) return false;
  uint8_t seeds[3] = {plain[0], plain[3], plain[9]};
  uint8_t unused = 0;
  ScrambleBlock({}, plain, kSaveHeaderSize, plain.size(), seeds, ChecksumMode::None, unused, nullptr);
  Reader r(plain, kSaveHeaderSize);
  if (r.in.U8() != kSaveMarker) return false;
  r.ShortString(title);
  version = r.in.U16();
  return r.in.Good();
}

SaveReadResult ReadSaveFile(std::span<const uint8_t> bytes, SaveFile& f) {
  return ReadSaveFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), f);
}

// `f` is reset first, so after a failure it holds whatever blocks were read before it. The second
// field of the result tells whether the title was read.
SaveReadResult ReadSaveFile(std::vector<uint8_t>&& plain, SaveFile& f) {
  SaveReadResult result;
  f = SaveFile{};
  if (plain.size() <= kSaveHeaderSize) return {SaveReadStatus::Short, false};
  std::copy_n(plain.begin(), kSaveHeaderSize, f.header.begin());
  const auto seeds = f.Seeds();
  uint8_t unused = 0;
  ScrambleBlock({}, plain, kSaveHeaderSize, plain.size(), seeds, ChecksumMode::None, unused, nullptr);

  Reader r(plain, kSaveHeaderSize);
  f.startMarker = r.in.U8();
  if (f.startMarker != kSaveMarker) return {SaveReadStatus::BadStartMarker, false};
  r.ShortString(f.title);
  f.version = r.in.U16();
  if (r.in.Failed()) return {SaveReadStatus::Short, false};
  result.titleRead = true;

  // Blocks are read in file order, and each is read only while the previous ones succeeded.
  r.Map(f.map, f.version);
  if (r.in.Good()) r.Interpreter(f.interpreter, f.version);
  if (r.in.Good() && !ReadStoreBlock(r.in, f.variables.store, f.variables.randomState)) r.in.Fail();
  if (r.in.Good()) r.Party(f.party);
  if (r.in.Good()) r.Pictures(f.pictures);
  if (r.in.Good()) r.Changeable(f.changeable);
  if (r.in.Good()) r.Replay(f);
  if (r.in.Failed()) return {SaveReadStatus::Damaged, true};

  // `Remaining` still includes the end marker here, so at most kSaveTrailingSlack − 1 bytes may
  // follow it; these are kept so the file is written back whole.
  if (r.in.Remaining() > kSaveTrailingSlack || !r.in.Has(1)) return {SaveReadStatus::BadEndMarker, true};
  f.endMarker = r.in.U8();
  if (f.endMarker != kSaveMarker) return {SaveReadStatus::BadEndMarker, true};
  const size_t end = r.in.Position();
  f.trailing.assign(plain.begin() + static_cast<ptrdiff_t>(end), plain.end());

  // With all three seeds zero, no checksum is checked. Otherwise the byte sum of the body, from
  // the header up to and including the end marker, must equal the header's checksum byte.
  const bool plainFile = seeds[0] == 0 && seeds[1] == 0 && seeds[2] == 0;
  if (!plainFile) {
    auto body = std::span<const uint8_t>(plain).subspan(kSaveHeaderSize, end - kSaveHeaderSize);
    if (ByteSum(body) != f.header[kSaveChecksumOffset]) return {SaveReadStatus::ChecksumFailed, true};
  }
  return result;
}

// Writes the blocks in the reader's order. Any block that cannot be encoded makes the result empty
// and leaves the first message in `*error`.
std::vector<uint8_t> WriteSaveFile(const SaveFile& f, std::string* error) {
  Writer w;
  w.error = error;
  w.out.Bytes().reserve(1 << 16);
  for (size_t i = 0; i < kSaveHeaderSize; ++i) w.out.U8(f.header[i]);
  w.out.U8(f.startMarker);
  w.ShortString(f.title);
  w.out.U16(f.version);
  w.Map(f.map, f.version);
  w.Interpreter(f.interpreter, f.version);
  std::string storeError;
  if (!WriteStoreBlock(w.out, f.variables.store, f.variables.randomState, &storeError)) w.Fail(storeError);
  w.Party(f.party);
  w.Pictures(f.pictures);
  w.Changeable(f.changeable);
  w.Replay(f);
  w.out.U8(f.endMarker);
  w.out.Raw(f.trailing);
  if (!w.ok) return {};

  std::vector<uint8_t> bytes = w.out.Take();
  const auto seeds = f.Seeds();
  // The sum covers the plain body up to the end marker and excludes the trailing bytes, as in
  // ReadSaveFile.
  const size_t checked = bytes.size() - f.trailing.size();
  uint8_t sum = ByteSum(std::span<const uint8_t>(bytes).subspan(kSaveHeaderSize, checked - kSaveHeaderSize));
  // Only a scrambled file gets the fresh sum; a plain file keeps the header byte it was given.
  if (seeds[0] || seeds[1] || seeds[2]) bytes[kSaveChecksumOffset] = sum;
  uint8_t unused = 0;
  // Scrambling starts after the header, so the seeds and checksum stay readable.
  ScrambleBlock({}, bytes, kSaveHeaderSize, bytes.size(), seeds, ChecksumMode::None, unused, nullptr);
  return bytes;
}

std::array<uint8_t, kSaveHeaderSize> MakeSaveHeader(uint32_t seconds) {
  SaveGenerator gen(seconds);
  uint8_t seeds[3];
  // Each seed is bits 4 to 11 of a 15-bit output; if all three come out zero, three more are drawn
  // once.
  for (uint8_t& s : seeds) s = static_cast<uint8_t>(gen.Next() >> 4);
  if (!seeds[0] && !seeds[1] && !seeds[2])
    for (uint8_t& s : seeds) s = static_cast<uint8_t>(gen.Next() >> 4);
  std::array<uint8_t, kSaveHeaderSize> header{};
  // Filler bytes are drawn after the seeds, so a redraw changes the whole header. Each filler byte
  // is the top seven bits of an output (0 to 127).
  for (uint8_t& b : header) b = static_cast<uint8_t>(gen.Next() >> 8);
  for (int k = 0; k < 3; ++k) header[kSaveSeedOffsets[k]] = seeds[k];
  header[kSaveChecksumOffset] = 0;
  // The checksum byte and bytes 6 and 8 are set to zero after the seeds are placed.
  header[6] = header[8] = 0;
  return header;
}

}  // namespace lantern
