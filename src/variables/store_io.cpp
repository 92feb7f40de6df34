// The variable block of save files: little-endian, the random generator
// state first, then the areas of the store, each count before its elements.
#include <cstring>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "variables/variable_store.h"

namespace lantern {
namespace {

// Stored string: 16-bit length counting the NUL, the bytes, the NUL.
bool PutText(ByteWriter& out, const std::string& text, std::string* error) {
  // The check runs before this string's length is written, so a failure adds no bytes for it;
  // earlier parts of the block are already in `out`.
  if (text.size() > kMaxSavedText) {
    if (error) *error = "a string of " + std::to_string(text.size()) + " bytes is longer than a save can hold (" +
                        std::to_string(kMaxSavedText) + ")";
    return false;
  }
  // The length counts the terminating NUL: "abc" is written as 4, then 'a', 'b', 'c', 0.
  out.U16(static_cast<uint16_t>(text.size() + 1));
  out.Raw(text);
  out.U8(0);
  return true;
}

bool PutSlots(ByteWriter& out, const std::vector<int32_t>& slots, std::string* error) {
  // The slot count is stored in a single byte, which caps it at 255.
  if (slots.size() > 255) {
    if (error) *error = "more than 255 self variables in one event";
    return false;
  }
  out.U8(static_cast<uint8_t>(slots.size()));
  for (int32_t v : slots) out.I32(v);
  return true;
}

bool PutCount(ByteWriter& out, size_t count, std::string* error) {
  // Counts are stored as signed 32-bit values, and ReadCount rejects negative ones.
  if (count > INT32_MAX) {
    if (error) *error = "a list is longer than a save can count";
    return false;
  }
  out.I32(static_cast<int32_t>(count));
  return true;
}

// A count of elements of at least `minBytes` each: negative, or more than
// the rest of the data can hold, fails.
bool ReadCount(ByteReader& in, size_t minBytes, int32_t& count) {
  count = in.I32();
  if (in.Failed() || count < 0) return false;
  // The product is formed in 64 bits and checked before any resize, so a corrupt count cannot
  // request a huge allocation. For example, count 1000 with minBytes 4 needs at least 4000 bytes
  // left.
  if (static_cast<uint64_t>(count) * minBytes > in.Remaining()) {
    in.Fail();
    return false;
  }
  return true;
}

bool ReadInts(ByteReader& in, size_t n, std::vector<int32_t>& out) {
  // All n·4 bytes are checked up front, so `out` is never left partly filled.
  if (!in.Has(n * 4)) {
    in.Fail();
    return false;
  }
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = in.I32();
  return true;
}

bool ReadText(ByteReader& in, std::string& out) {
  uint16_t length = in.U16();
  // A short read is detected through in.Failed() right after Take, before the bytes are used.
  auto bytes = in.Take(length);
  if (in.Failed()) return false;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  // strnlen stops at the first NUL or at the end of the bytes, so an embedded NUL cuts the text
  // and a missing terminator is still accepted.
  out.assign(p, strnlen(p, bytes.size()));
  return true;
}

}  // namespace

void ClearStore(VariableStore& store) { store = VariableStore{}; }

// The field order here must match ReadStoreBlock exactly: random state, map self variables, sets,
// strings, common self ints, then common self strings.
bool WriteStoreBlock(ByteWriter& out, const VariableStore& s, uint32_t randomState, std::string* error) {
  out.U32(randomState);
  if (!PutCount(out, s.mapSelf.size(), error)) return false;
  for (const auto& events : s.mapSelf) {
    if (!PutCount(out, events.size(), error)) return false;
    for (const auto& slots : events)
      if (!PutSlots(out, slots, error)) return false;
  }
  if (!PutCount(out, s.sets.size(), error)) return false;
  for (const auto& set : s.sets) {
    if (!PutCount(out, set.size(), error)) return false;
    for (int32_t v : set) out.I32(v);
  }
  if (!PutCount(out, s.strings.size(), error)) return false;
  for (const auto& text : s.strings)
    if (!PutText(out, text, error)) return false;
  if (!PutCount(out, s.commonSelfInts.size(), error)) return false;
  for (const auto& slots : s.commonSelfInts)
    if (!PutSlots(out, slots, error)) return false;
  if (!PutCount(out, s.commonSelfStrings.size(), error)) return false;
  for (const auto& slots : s.commonSelfStrings) {
    // The limit is checked inline because these slots hold strings, which PutSlots cannot write.
    if (slots.size() > 255) {
      if (error) *error = "more than 255 self strings in one common event";
      return false;
    }
    out.U8(static_cast<uint8_t>(slots.size()));
    for (const auto& text : slots)
      if (!PutText(out, text, error)) return false;
  }
  return true;
}

bool ReadStoreBlock(ByteReader& in, VariableStore& store, uint32_t& randomState) {
  // Everything is parsed into a local store, and `store` and `randomState` are assigned only after
  // every part has read, so a failure leaves the caller's values unchanged.
  VariableStore s;
  uint32_t random = in.U32();
  if (in.Failed()) return false;
  int32_t count = 0;

  // Each map entry needs at least its own 4-byte event count, each event its 1-byte slot count,
  // and each string its 2-byte length; these are the minBytes figures passed below.
  if (!ReadCount(in, 4, count)) return false;
  s.mapSelf.resize(count);
  for (auto& events : s.mapSelf) {
    int32_t eventCount = 0;
    if (!ReadCount(in, 1, eventCount)) return false;
    events.resize(eventCount);
    for (auto& slots : events) {
      uint8_t n = in.U8();
      if (in.Failed() || !ReadInts(in, n, slots)) return false;
    }
  }

  if (!ReadCount(in, 4, count)) return false;
  s.sets.resize(count);
  for (auto& set : s.sets) {
    int32_t n = 0;
    if (!ReadCount(in, 4, n) || !ReadInts(in, n, set)) return false;
  }

  if (!ReadCount(in, 2, count)) return false;
  s.strings.resize(count);
  for (auto& text : s.strings)
    if (!ReadText(in, text)) return false;

  if (!ReadCount(in, 1, count)) return false;
  s.commonSelfInts.resize(count);
  for (auto& slots : s.commonSelfInts) {
    uint8_t n = in.U8();
    if (in.Failed() || !ReadInts(in, n, slots)) return false;
  }

  if (!ReadCount(in, 1, count)) return false;
  s.commonSelfStrings.resize(count);
  for (auto& slots : s.commonSelfStrings) {
    uint8_t n = in.U8();
    // Every self string needs at least its 2-byte length. The comma expression marks the reader
    // failed and then returns false.
    if (in.Failed() || !in.Has(size_t{n} * 2)) return in.Fail(), false;
    slots.resize(n);
    for (auto& text : slots)
      if (!ReadText(in, text)) return false;
  }

  store = std::move(s);
  randomState = random;
  return true;
}

}  // namespace lantern
