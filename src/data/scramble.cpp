// The block scrambler. The design (documented in docs/formats/scramble.md):
// pass k (1..3) starts a 32-bit linear congruential generator at
// seed × 0x01010101 XOR the pass's salt, visits every s_k-th byte of the block
// (strides 1, 3, 7) and XORs it with bits 16..23 of the generator's next state.
#include "data/scramble.h"

#include <algorithm>
#include <cstring>

#include "data/game_text_format.h"
#include "platform/cpu_features.h"
#include "platform/reporter.h"
#include "platform/text.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define LANTERN_SCRAMBLE_AVX2 1
#include <immintrin.h>
#endif

namespace lantern {

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
constexpr uint32_t kPassSalt[3] = {0x6C616E74u, 0x65726E21u, 0x5343524Du};
constexpr size_t kPassStride[3] = {1, 3, 7};

// The generator's state before pass `pass`'s first step.
constexpr uint32_t PassStart(uint8_t seed, size_t pass) { return seed * 0x01010101u ^ kPassSalt[pass]; }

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

void ScramblePassPortable(uint8_t* bytes, size_t size, int pass, uint8_t seed) {
  constexpr int kLanes = 8;
  constexpr Jump kJump = JumpOf(kLanes);
  const size_t stride = kPassStride[pass];
  const size_t visits = (size + stride - 1) / stride;
  Lanes lane;
  uint32_t state = PassStart(seed, static_cast<size_t>(pass));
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

#ifdef LANTERN_SCRAMBLE_AVX2
#define LANTERN_AVX2 __attribute__((target("avx2")))

// The byte shuffles that spread 16 generator bytes over the 16·stride block
// bytes they fall on: register r of the group takes byte p/stride at each
// position p = 16r + b that is a multiple of the stride, and zero elsewhere.
template <size_t kStride>
struct Spread {
  alignas(16) uint8_t mask[kStride][16];
  constexpr Spread() : mask() {
    for (size_t r = 0; r < kStride; ++r)
      for (size_t b = 0; b < 16; ++b) {
        const size_t p = 16 * r + b;
        mask[r][b] = p % kStride == 0 ? static_cast<uint8_t>(p / kStride) : 0x80;
      }
  }
};

// Thirty-two consecutive generator states in four vectors, placed so that
// the packs below put their bytes in order; each lane jumps 32 steps at once.
struct Generator32 {
  __m256i lanes[4];

  LANTERN_AVX2 explicit Generator32(uint32_t state) {
    uint32_t steps[32];
    for (uint32_t& s : steps) s = state = state * kMultiplier + kIncrement;
    alignas(32) uint32_t placed[4][8];
    // The packs interleave the four vectors by four-lane halves.
    for (int q = 0; q < 4; ++q)
      for (int j = 0; j < 8; ++j) placed[q][j] = steps[(j < 4 ? 0 : 16) + 4 * q + j % 4];
    for (int q = 0; q < 4; ++q) lanes[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(placed[q]));
  }

  // The next 32 output bytes (bits 16..23 of each state), in step order.
  LANTERN_AVX2 __m256i Next() {
    constexpr Jump kJump = JumpOf(32);
    const __m256i a = _mm256_set1_epi32(static_cast<int>(kJump.a)), c = _mm256_set1_epi32(static_cast<int>(kJump.c));
    const __m256i low = _mm256_set1_epi32(0xFF);
    __m256i t[4];
    for (int q = 0; q < 4; ++q) {
      t[q] = _mm256_and_si256(_mm256_srli_epi32(lanes[q], 16), low);
      lanes[q] = _mm256_add_epi32(_mm256_mullo_epi32(lanes[q], a), c);
    }
    return _mm256_packus_epi16(_mm256_packus_epi32(t[0], t[1]), _mm256_packus_epi32(t[2], t[3]));
  }
};

// XORs one group of 16 generator bytes onto the 16·kStride block bytes
// they fall on.
template <size_t kStride>
LANTERN_AVX2 inline void XorSpread(uint8_t* at, __m128i keys) {
  static constexpr Spread<kStride> kSpread;
  for (size_t r = 0; r < kStride; ++r) {
    __m128i* p = reinterpret_cast<__m128i*>(at + 16 * r);
    const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.mask[r]));
    _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), _mm_shuffle_epi8(keys, m)));
  }
}

// One pass over `size` bytes that start on a visited byte, continuing `gen`.
// Unless this is the end of the block, size / kStride must be a multiple of
// 32 so that the generator stays in step.
template <size_t kStride>
LANTERN_AVX2 void ScramblePassAvx2(uint8_t* bytes, size_t size, Generator32& gen) {
  const size_t visits = (size + kStride - 1) / kStride;
  size_t i = 0;
  for (; (i + 32) * kStride <= size; i += 32) {
    const __m256i keys = gen.Next();
    uint8_t* at = bytes + i * kStride;
    if constexpr (kStride == 1) {
      __m256i* p = reinterpret_cast<__m256i*>(at);
      _mm256_storeu_si256(p, _mm256_xor_si256(_mm256_loadu_si256(p), keys));
    } else {
      XorSpread<kStride>(at, _mm256_castsi256_si128(keys));
      XorSpread<kStride>(at + 16 * kStride, _mm256_extracti128_si256(keys, 1));
    }
  }
  // Fewer than 32 visits remain (none at the end of a piece).
  if (i == visits) return;
  alignas(32) uint8_t rest[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(rest), gen.Next());
  for (size_t j = 0; i + j < visits; ++j) bytes[(i + j) * kStride] ^= rest[j];
}

LANTERN_AVX2 uint32_t ByteSumAvx2(const uint8_t* bytes, size_t size) {
  __m256i sum = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= size; i += 32)
    sum = _mm256_add_epi64(sum, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)),
                                                _mm256_setzero_si256()));
  alignas(32) uint64_t parts[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sum);
  uint32_t total = static_cast<uint32_t>(parts[0] + parts[1] + parts[2] + parts[3]);
  for (; i < size; ++i) total += bytes[i];
  return total;
}
#endif

#ifdef LANTERN_SCRAMBLE_AVX2
// All passes a piece of the block at a time, so that the piece stays in the
// cache between them. A piece of 21,504 bytes holds a multiple of 32 visits
// of every stride.
LANTERN_AVX2 void ScramblePassesAvx2(uint8_t* bytes, size_t size, std::span<const uint8_t> seeds) {
  constexpr size_t kPiece = 21504;
  static_assert(kPiece % (32 * 3 * 7) == 0);
  Generator32 gens[3] = {Generator32(0), Generator32(0), Generator32(0)};
  for (size_t k = 0; k < seeds.size(); ++k) gens[k] = Generator32(PassStart(seeds[k], k));
  for (size_t start = 0; start < size; start += kPiece) {
    const size_t n = std::min(kPiece, size - start);
    if (seeds.size() > 0) ScramblePassAvx2<1>(bytes + start, n, gens[0]);
    if (seeds.size() > 1) ScramblePassAvx2<3>(bytes + start, n, gens[1]);
    if (seeds.size() > 2) ScramblePassAvx2<7>(bytes + start, n, gens[2]);
  }
}

// The three passes at once with AVX-512, 64 bytes at a time: each group of
// block bytes is XORed once with the sum of the three passes' keys. Stride 1
// takes 64 generator bytes per group; strides 3 and 7 take 64 per 3 and per 7
// groups, spread over the bytes they visit by a byte permutation (VBMI).
#define LANTERN_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

// Group r of a stride's cycle: byte b takes generator byte (64r + b) / stride
// where that is a whole visit.
template <size_t kStride>
struct Spread64 {
  alignas(64) uint8_t index[kStride][64];
  uint64_t visited[kStride];
  constexpr Spread64() : index(), visited() {
    for (size_t r = 0; r < kStride; ++r)
      for (size_t b = 0; b < 64; ++b) {
        const size_t p = 64 * r + b;
        index[r][b] = static_cast<uint8_t>(p / kStride % 64);
        if (p % kStride == 0) visited[r] |= uint64_t{1} << b;
      }
  }
};

// Sixty-four consecutive generator states, sixteen per vector in order; each
// lane jumps 64 steps at once.
struct Generator64 {
  __m512i lanes[4];

  LANTERN_AVX512 explicit Generator64(uint32_t state) {
    alignas(64) uint32_t steps[64];
    for (uint32_t& s : steps) s = state = state * kMultiplier + kIncrement;
    for (int q = 0; q < 4; ++q) lanes[q] = _mm512_load_si512(steps + 16 * q);
  }

  // The next 64 output bytes (bits 16..23 of each state), in step order.
  LANTERN_AVX512 __m512i Next() {
    constexpr Jump kJump = JumpOf(64);
    constexpr __mmask16 kAll = 0xFFFF;
    const __m512i a = _mm512_set1_epi32(static_cast<int>(kJump.a)), c = _mm512_set1_epi32(static_cast<int>(kJump.c));
    __m128i part[4];
    for (int q = 0; q < 4; ++q) {
      part[q] = _mm512_maskz_cvtepi32_epi8(kAll, _mm512_maskz_srli_epi32(kAll, lanes[q], 16));
      lanes[q] = _mm512_add_epi32(_mm512_mullo_epi32(lanes[q], a), c);
    }
    __m512i out = _mm512_setzero_si512();
    out = _mm512_maskz_inserti32x4(kAll, out, part[0], 0);
    out = _mm512_maskz_inserti32x4(kAll, out, part[1], 1);
    out = _mm512_maskz_inserti32x4(kAll, out, part[2], 2);
    return _mm512_maskz_inserti32x4(kAll, out, part[3], 3);
  }
};

// Scrambles the whole groups of 21 × 64 bytes (a whole cycle of every
// stride) and returns how many bytes that was.
LANTERN_AVX512 size_t ScrambleThreePassesAvx512(uint8_t* bytes, size_t size, std::span<const uint8_t> seeds,
                                                uint64_t& sum) {
  static constexpr Spread64<3> kSpread3;
  static constexpr Spread64<7> kSpread7;
  constexpr size_t kCycle = 64 * 21;
  Generator64 g1(PassStart(seeds[0], 0)), g3(PassStart(seeds[1], 1)), g7(PassStart(seeds[2], 2));
  size_t done = 0;
  __m512i sums = _mm512_setzero_si512();
  for (; done + kCycle <= size; done += kCycle) {
    __m512i k3 = _mm512_setzero_si512(), k7 = _mm512_setzero_si512();
    for (size_t i = 0; i < 21; ++i) {
      if (i % 3 == 0) k3 = g3.Next();
      if (i % 7 == 0) k7 = g7.Next();
      const size_t r3 = i % 3, r7 = i % 7;
      const __m512i spread3 =
          _mm512_maskz_permutexvar_epi8(kSpread3.visited[r3], _mm512_load_si512(kSpread3.index[r3]), k3);
      const __m512i spread7 =
          _mm512_maskz_permutexvar_epi8(kSpread7.visited[r7], _mm512_load_si512(kSpread7.index[r7]), k7);
      const __m512i key = _mm512_ternarylogic_epi32(g1.Next(), spread3, spread7, 0x96);  // a ^ b ^ c
      uint8_t* at = bytes + done + 64 * i;
      const __m512i out = _mm512_xor_si512(_mm512_loadu_si512(at), key);
      _mm512_storeu_si512(at, out);
      sums = _mm512_add_epi64(sums, _mm512_sad_epu8(out, _mm512_setzero_si512()));
    }
  }
  alignas(64) uint64_t parts[8];
  _mm512_store_si512(parts, sums);
  sum = 0;
  for (uint64_t part : parts) sum += part;
  return done;
}
#endif

// The generator's state after n more steps.
uint32_t Advance(uint32_t state, size_t n) {
  Jump step{kMultiplier, kIncrement};
  for (; n; n >>= 1) {
    if (n & 1) state = state * step.a + step.c;
    step = {step.a * step.a, step.c * step.a + step.c};
  }
  return state;
}

uint8_t ByteSumOf(const uint8_t* bytes, size_t size);

// Every pass, with the vector instructions where the processor has them; with
// `summed`, returns the byte sum of the result (else 0).
uint8_t ScramblePasses(uint8_t* bytes, size_t size, std::span<const uint8_t> seeds, bool summed) {
#ifdef LANTERN_SCRAMBLE_AVX2
  const CpuFeatures cpu = UsableCpuFeatures();
  if (cpu.avx512Vbmi && seeds.size() == 3) {
    uint64_t sum = 0;
    const size_t done = ScrambleThreePassesAvx512(bytes, size, seeds, sum);
    // The rest, under a cycle, byte by byte from where each pass stopped
    // (done is a multiple of every stride).
    for (size_t k = 0; k < 3; ++k) {
      uint32_t state = Advance(PassStart(seeds[k], k), done / kPassStride[k]);
      for (size_t i = done; i < size; i += kPassStride[k]) {
        state = state * kMultiplier + kIncrement;
        bytes[i] ^= static_cast<uint8_t>(state >> 16);
      }
    }
    return summed ? static_cast<uint8_t>(sum + ByteSumOf(bytes + done, size - done)) : 0;
  }
  if (cpu.avx2) {
    ScramblePassesAvx2(bytes, size, seeds);
    return summed ? ByteSumOf(bytes, size) : 0;
  }
#endif
  for (size_t k = 0; k < seeds.size(); ++k) ScramblePassPortable(bytes, size, static_cast<int>(k), seeds[k]);
  return summed ? ByteSumOf(bytes, size) : 0;
}

uint8_t ByteSumOf(const uint8_t* bytes, size_t size) {
#ifdef LANTERN_SCRAMBLE_AVX2
  if (UsableCpuFeatures().avx2) return static_cast<uint8_t>(ByteSumAvx2(bytes, size));
#endif
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

// At least one seed and all of them 0: the block is stored plain.
bool PlainSeeds(std::span<const uint8_t> seeds) {
  return !seeds.empty() && std::all_of(seeds.begin(), seeds.end(), [](uint8_t s) { return s == 0; });
}

// [start, end) clamped to the buffer.
std::span<uint8_t> BlockOf(std::span<uint8_t> buffer, size_t start, size_t end) {
  end = std::min(end, buffer.size());
  start = std::min(start, end);
  return buffer.subspan(start, end - start);
}

}  // namespace

uint8_t ByteSum(std::span<const uint8_t> bytes) { return ByteSumOf(bytes.data(), bytes.size()); }

uint8_t UnscrambleBlockSummed(std::span<uint8_t> buffer, size_t start, size_t end, std::span<const uint8_t> seeds) {
  if (seeds.size() > 3) seeds = seeds.first(3);
  if (PlainSeeds(seeds)) return 0;
  const std::span<uint8_t> block = BlockOf(buffer, start, end);
  return ScramblePasses(block.data(), block.size(), seeds, true);
}

void ReportDamagedBlock(std::string_view displayName, Reporter* reporter) {
  if (!reporter) return;
  reporter->ErrorNotice(
      FormatGameText(LANTERN_SJIS("ファイル %s が改竄されたか、破損している可能性があります。\nロードを中止します。"),
                     std::string(displayName).c_str()),
      {});
}

bool ScrambleBlock(std::string_view displayName, std::span<uint8_t> buffer, size_t start, size_t end,
                   std::span<const uint8_t> seeds, ChecksumMode mode, uint8_t& checksum, Reporter* reporter) {
  if (seeds.size() > 3) seeds = seeds.first(3);
  if (PlainSeeds(seeds)) return true;
  const std::span<uint8_t> block = BlockOf(buffer, start, end);
  if (mode == ChecksumMode::Store) checksum = ByteSum(block);
  const uint8_t sum = ScramblePasses(block.data(), block.size(), seeds, mode == ChecksumMode::Verify);
  if (mode == ChecksumMode::Verify && sum != checksum) {
    ReportDamagedBlock(displayName, reporter);
    return false;
  }
  return true;
}

}  // namespace lantern
