// The variable block of save files: little-endian, the random generator
// state first, then the areas of the store, each count before its elements.
#include <cstring>

#include "data/byte_reader.h"
#include "platform/text.h"
#include "variables/variable_space.h"

namespace lantern {
namespace {

void PutI32(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
  out.append(b, 4);
}
void PutI16(std::string& out, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  out.push_back(static_cast<char>(u));
  out.push_back(static_cast<char>(u >> 8));
}
void PutU8(std::string& out, size_t v) { out.push_back(static_cast<char>(static_cast<uint8_t>(v))); }

// Longest text a 16-bit length (which counts the closing NUL) can hold.
constexpr size_t kMaxSavedText = 32766;

// Stored string: i16 length counting the NUL, the bytes, the NUL. A longer
// text is cut at the last whole character that fits, so the length never
// wraps into a negative number that would ruin the rest of the file.
void PutString(std::string& out, const std::string& s) {
  const std::string_view text = SjisPrefix(s, kMaxSavedText);
  PutI16(out, static_cast<int16_t>(text.size() + 1));
  out.append(text);
  out.push_back('\0');
}

void PutInts(std::string& out, const std::vector<int32_t>& v) {
  for (int32_t x : v) PutI32(out, x);
}

// A count of elements of at least `minBytes` each: negative, or more than
// the rest of the data can hold, fails.
bool ReadCount(ByteReader& in, size_t minBytes, int32_t& count) {
  count = in.I32();
  if (in.Failed() || count < 0) return false;
  if (static_cast<uint64_t>(count) * minBytes > in.Remaining()) {
    in.Fail();
    return false;
  }
  return true;
}

bool ReadInts(ByteReader& in, size_t n, std::vector<int32_t>& out) {
  if (!in.Has(n * 4)) {
    in.Fail();
    return false;
  }
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = in.I32();
  return true;
}

bool ReadText(ByteReader& in, std::string& out) {
  int16_t length = in.I16();
  if (in.Failed() || length < 0) return false;
  auto bytes = in.Take(static_cast<size_t>(length));
  if (in.Failed()) return false;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  out.assign(p, strnlen(p, bytes.size()));
  return true;
}

uint32_t ClockMillis(VariableSpace& vs) { return vs.Hooks().ClockMillis(); }

}  // namespace

void ClearStore(VariableStore& store) { store = VariableStore{}; }

void SaveStore(VariableSpace& vs, const VariableStore& s, std::string& out) {
  PutI32(out, static_cast<int32_t>(vs.random(GameRandom::kRead, 0, ClockMillis(vs))));
  PutI32(out, static_cast<int32_t>(s.mapSelf.size()));
  for (const auto& events : s.mapSelf) {
    PutI32(out, static_cast<int32_t>(events.size()));
    for (const auto& slots : events) {
      PutU8(out, slots.size());  // at most 10 slots are addressable
      PutInts(out, slots);
    }
  }
  PutI32(out, static_cast<int32_t>(s.sets.size()));
  for (const auto& set : s.sets) {
    PutI32(out, static_cast<int32_t>(set.size()));
    PutInts(out, set);
  }
  PutI32(out, static_cast<int32_t>(s.strings.size()));
  for (const auto& text : s.strings) PutString(out, text);
  PutI32(out, static_cast<int32_t>(s.commonSelfInts.size()));
  for (const auto& slots : s.commonSelfInts) {
    PutU8(out, slots.size());  // at most 100 slots are addressable
    PutInts(out, slots);
  }
  PutI32(out, static_cast<int32_t>(s.commonSelfStrings.size()));
  for (const auto& slots : s.commonSelfStrings) {
    PutU8(out, slots.size());
    for (const auto& text : slots) PutString(out, text);
  }
}

bool LoadStore(VariableSpace& vs, VariableStore& store, ByteReader& in, bool restoreRandom) {
  VariableStore s;
  uint32_t randomState = in.U32();
  if (in.Failed()) return false;
  int32_t count = 0;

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
    if (in.Failed() || !in.Has(size_t{n} * 2)) return in.Fail(), false;
    slots.resize(n);
    for (auto& text : slots)
      if (!ReadText(in, text)) return false;
  }

  store = std::move(s);
  if (restoreRandom) vs.random(GameRandom::kSet, randomState, ClockMillis(vs));
  return true;
}

}  // namespace lantern
