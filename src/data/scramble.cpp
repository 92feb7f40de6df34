// The block scrambler. The design (documented in docs/formats/scramble.md):
// pass k (1..3) starts a 32-bit linear congruential generator at
// seed × 0x01010101 XOR the pass's salt, visits every s_k-th byte of the block
// (strides 1, 3, 7) and XORs it with bits 16..23 of the generator's next state.
#include "data/scramble.h"

#include <algorithm>
#include <cstring>

#include "data/game_text_format.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
constexpr uint32_t kPassSalt[3] = {0x6C616E74u, 0x65726E21u, 0x5343524Du};
constexpr size_t kPassStride[3] = {1, 3, 7};

// The generator advanced by n steps at once: state·a + c.
struct Jump {
  uint32_t a, c;
};
constexpr Jump JumpOf(int n) {
  Jump j{1, 0};
  for (int i = 0; i < n; ++i) j = {j.a * kMultiplier, j.c * kMultiplier + kIncrement};
  return j;
}

// Eight lanes hold eight consecutive generator states and each jumps eight
// steps at a time, so the loop has no long dependency chain and runs on
// vector registers. The output is exactly that of stepping the generator one
// by one.
typedef uint32_t Lanes __attribute__((vector_size(32)));
typedef uint8_t LaneBytes __attribute__((vector_size(8)));

void ScramblePass(uint8_t* bytes, size_t size, int pass, uint8_t seed) {
  constexpr int kLanes = 8;
  constexpr Jump kJump = JumpOf(kLanes);
  const size_t stride = kPassStride[pass];
  const size_t visits = (size + stride - 1) / stride;
  Lanes lane;
  uint32_t state = seed * 0x01010101u ^ kPassSalt[pass];
  for (int j = 0; j < kLanes; ++j) lane[j] = state = state * kMultiplier + kIncrement;
  size_t i = 0;
  if (stride == 1) {
    for (; i + kLanes <= visits; i += kLanes) {
      LaneBytes x = __builtin_convertvector(lane >> 16, LaneBytes);
      uint64_t block, mask;
      std::memcpy(&block, bytes + i, 8);
      std::memcpy(&mask, &x, 8);
      block ^= mask;
      std::memcpy(bytes + i, &block, 8);
      lane = lane * kJump.a + kJump.c;
    }
  } else {
    for (; i + kLanes <= visits; i += kLanes) {
      LaneBytes x = __builtin_convertvector(lane >> 16, LaneBytes);
      uint8_t* at = bytes + i * stride;
      for (int j = 0; j < kLanes; ++j) at[j * stride] ^= x[j];
      lane = lane * kJump.a + kJump.c;
    }
  }
  for (int j = 0; i + j < visits; ++j) bytes[(i + j) * stride] ^= static_cast<uint8_t>(lane[j] >> 16);
}

}  // namespace

uint8_t ByteSum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

bool ScrambleBlock(std::string_view displayName, std::span<uint8_t> buffer, size_t start, size_t end,
                   std::span<const uint8_t> seeds, ChecksumMode mode, uint8_t& checksum, Reporter* reporter) {
  if (seeds.size() > 3) seeds = seeds.first(3);
  if (!seeds.empty() && std::all_of(seeds.begin(), seeds.end(), [](uint8_t s) { return s == 0; })) return true;
  end = std::min(end, buffer.size());
  start = std::min(start, end);
  std::span<uint8_t> block = buffer.subspan(start, end - start);
  if (mode == ChecksumMode::Store) checksum = ByteSum(block);
  for (size_t k = 0; k < seeds.size(); ++k) ScramblePass(block.data(), block.size(), static_cast<int>(k), seeds[k]);
  if (mode == ChecksumMode::Verify && ByteSum(block) != checksum) {
    if (reporter) {
      reporter->ErrorNotice(
          FormatGameText(LANTERN_SJIS("ファイル %s が改竄されたか、破損している可能性があります。\nロードを中止します。"),
                         std::string(displayName).c_str()),
          {});
    }
    return false;
  }
  return true;
}

}  // namespace lantern
