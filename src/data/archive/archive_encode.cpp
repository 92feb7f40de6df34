#include <array>
#include <cstring>
#include <memory>

#include "data/archive/archive_codec.h"
#include "data/archive/archive_format.h"

namespace lantern::archive {
namespace {

constexpr int kHashBits = 16;
constexpr size_t kWindow = 1u << 17;        // how far back matches are sought
constexpr int kMaxChain = 24;               // candidates tried per position
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 8191 + 4;      // 5 bits in the code, 8 in the extra byte

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t Hash(uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

// A match only pays when it is shorter than the literals it replaces.
size_t MinLengthFor(size_t distance) { return distance <= 0x100 ? 4 : distance <= 0x10000 ? 5 : 6; }

// The match finder's tables, kept between blocks: filling half a megabyte
// of hash heads for every small file would cost more than encoding it.
// Every head is −1 between blocks (an encoder clears the heads it set); a
// chain entry is always written before it is read, so it needs no clearing.
struct MatchTables {
  MatchTables() { head.fill(-1); }
  std::array<int64_t, 1u << kHashBits> head;
  std::vector<int64_t> prev;
};

class Encoder {
 public:
  Encoder(std::span<const uint8_t> data, std::vector<uint8_t>& out, MatchTables& tables)
      : data_(data), out_(out), head_(tables.head), prev_(tables.prev) {
    std::array<size_t, 256> counts{};
    for (uint8_t b : data) ++counts[b];
    for (int b = 1; b < 256; ++b)
      if (counts[b] < counts[escape_]) escape_ = static_cast<uint8_t>(b);
    // Positions below the window index the chain directly.
    const size_t chain = data.size() < kWindow ? data.size() : kWindow;
    if (prev_.size() < chain) prev_.resize(chain);
  }
  ~Encoder() {
    for (size_t pos = 0; pos + kMinMatch <= data_.size(); ++pos) head_[Hash(Load32(data_.data() + pos))] = -1;
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  uint8_t Escape() const { return escape_; }

  void Run() {
    const size_t n = data_.size();
    size_t i = 0;
    while (i < n) {
      size_t bestLength = 0, bestDistance = 0;
      if (i + kMinMatch <= n) FindMatch(i, bestLength, bestDistance);
      if (bestLength >= kMinMatch && bestLength >= MinLengthFor(bestDistance)) {
        EmitMatch(bestLength, bestDistance);
        for (size_t j = i + 1; j < i + bestLength && j + kMinMatch <= n; ++j) Insert(j);
        i += bestLength;
      } else {
        EmitLiteral(data_[i]);
        ++i;
      }
    }
  }

 private:
  void Insert(size_t pos) {
    uint32_t h = Hash(Load32(data_.data() + pos));
    prev_[pos & (kWindow - 1)] = head_[h];
    head_[h] = static_cast<int64_t>(pos);
  }

  // Inserts `pos` and finds the longest earlier match within the window.
  void FindMatch(size_t pos, size_t& bestLength, size_t& bestDistance) {
    const uint8_t* d = data_.data();
    const size_t limit = data_.size() - pos < kMaxMatch ? data_.size() - pos : kMaxMatch;
    uint32_t h = Hash(Load32(d + pos));
    int64_t cand = head_[h];
    prev_[pos & (kWindow - 1)] = cand;
    head_[h] = static_cast<int64_t>(pos);
    for (int chain = 0; chain < kMaxChain && cand >= 0; ++chain) {
      size_t c = static_cast<size_t>(cand);
      if (c >= pos || pos - c >= kWindow) break;
      if (d[c + bestLength] == d[pos + bestLength] && Load32(d + c) == Load32(d + pos)) {
        size_t len = 4;
        while (len < limit && d[c + len] == d[pos + len]) ++len;
        if (len > bestLength) {
          bestLength = len;
          bestDistance = pos - c;
          if (len == limit) break;
        }
      }
      int64_t next = prev_[c & (kWindow - 1)];
      if (next >= cand) break;  // a slot reused by a newer position
      cand = next;
    }
    if (bestLength > limit) bestLength = limit;
  }

  void EmitLiteral(uint8_t b) {
    out_.push_back(b);
    if (b == escape_) out_.push_back(b);
  }

  void EmitMatch(size_t length, size_t distance) {
    size_t v = length - 4;
    size_t stored = distance - 1;
    unsigned width = stored < 0x100 ? 0 : stored < 0x10000 ? 1 : 2;
    unsigned code = static_cast<unsigned>((v & 31) << 3) | width;
    if (v > 31) code |= 4;
    out_.push_back(escape_);
    out_.push_back(static_cast<uint8_t>(code >= escape_ ? code + 1 : code));
    if (v > 31) out_.push_back(static_cast<uint8_t>(v >> 5));
    for (unsigned k = 0; k <= width; ++k) out_.push_back(static_cast<uint8_t>(stored >> (8 * k)));
  }

  std::span<const uint8_t> data_;
  std::vector<uint8_t>& out_;
  uint8_t escape_ = 0;
  std::array<int64_t, 1u << kHashBits>& head_;
  std::vector<int64_t>& prev_;
};

void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBlock(std::span<const uint8_t> data) {
  std::vector<uint8_t> out(kBlockHeaderSize);
  out.reserve(kBlockHeaderSize + data.size() + data.size() / 16 + 16);
  thread_local std::unique_ptr<MatchTables> tables = std::make_unique<MatchTables>();
  Encoder encoder(data, out, *tables);
  encoder.Run();
  StoreU32(out.data(), static_cast<uint32_t>(data.size()));
  StoreU32(out.data() + 4, static_cast<uint32_t>(out.size()));
  out[8] = encoder.Escape();
  return out;
}

}  // namespace lantern::archive
