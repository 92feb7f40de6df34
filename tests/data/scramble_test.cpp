/*
 * Tests ScrambleBlock, which XORs a keystream over the byte range [start, end) of a buffer in
 * place and can store or verify a one-byte sum of the plain bytes. DocumentedScramble is a
 * step-by-step reference: one pass per seed, with strides 1, 3 and 7, each driven by a 32-bit
 * linear congruential state. That reference pins ScrambleBlock's output on every CPU path
 * LimitCpuFeatures can select, and UnscrambleBlockSummed's sum with it. The other tests check that
 * a second call undoes the first, that seed values and seed count matter, how Store and Verify
 * work with the reporter, and that ranges are clamped to the buffer.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "data/scramble.h"
#include "platform/cpu_features.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

// Bytes 0, 1, 2, … that wrap from 255 back to 0 because the uint8_t counter wraps:
// Counting(300)[256] is 0.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{0});
  return v;
}

TEST(ScrambleBlock, EachCallIsItsOwnInverse) {
  const std::vector<uint8_t> original = Counting(1000);
  // Seed lists of one to three bytes, with zero and repeated values among them.
  for (std::vector<uint8_t> seeds : {std::vector<uint8_t>{1}, {0, 5}, {255, 0, 9}, {7, 7, 7}}) {
    auto bytes = original;
    uint8_t sum = 0;
    ASSERT_TRUE(ScrambleBlock("x", bytes, 10, 990, seeds, ChecksumMode::None, sum, nullptr));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 10, original.begin()));  // outside the block
    EXPECT_TRUE(std::equal(bytes.begin() + 990, bytes.end(), original.begin() + 990));
    size_t changed = 0;
    for (size_t i = 10; i < 990; ++i) changed += bytes[i] != original[i];
    // Of the 980 bytes in [10, 990), more than 900 must differ, so the keystream cannot leave most
    // of the block as it was.
    EXPECT_GT(changed, 900u);
    // XORing the same keystream in a second time restores every byte, which the next check
    // requires.
    ASSERT_TRUE(ScrambleBlock("x", bytes, 10, 990, seeds, ChecksumMode::None, sum, nullptr));
    EXPECT_EQ(bytes, original);
  }
}

// The generator exactly as docs/formats/scramble.md describes it, one step at
// a time: other tools must be able to reproduce our files from that page.
void DocumentedScramble(std::vector<uint8_t>& block, const std::vector<uint8_t>& seeds) {
  const uint32_t salts[3] = {0x6C616E74u, 0x65726E21u, 0x5343524Du};
  const size_t strides[3] = {1, 3, 7};
  for (size_t k = 0; k < seeds.size(); ++k) {
    // Multiplying by 0x01010101 copies the seed byte into all four bytes (seed 5 gives 0x05050505)
    // before the salt is XORed in; * binds tighter than ^.
    uint32_t state = seeds[k] * 0x01010101u ^ salts[k];
    for (size_t i = 0; i < block.size(); i += strides[k]) {
      // A 32-bit linear congruential step that wraps modulo 2^32; the byte XORed in is bits 16 to
      // 23 of the new state.
      state = state * 1103515245u + 12345u;
      block[i] ^= static_cast<uint8_t>(state >> 16);
    }
  }
}

// On every path this processor has: each machine takes only one of them.
TEST(ScrambleBlock, MatchesTheDocumentedGenerator) {
  for (CpuLevel level : {CpuLevel::kAll, CpuLevel::kAvx2, CpuLevel::kPortable}) {
    LimitCpuFeatures(level);
    // Sizes come in runs such as 23/24/25, 223/224/225 and 1343/1344/1345, straddling products
    // like 3·8, 7·32 and 21·64, so blocks end at every offset around those boundaries.
    for (size_t size : {0, 1, 7, 8, 9, 23, 24, 25, 56, 57, 95, 96, 97, 223, 224, 225, 1000, 1343, 1344, 1345, 2689, 4099, 70001}) {
      for (std::vector<uint8_t> seeds : {std::vector<uint8_t>{1}, {0, 200}, {13, 0, 255}}) {
        auto expected = Counting(size), actual = Counting(size);
        DocumentedScramble(expected, seeds);
        uint8_t sum = 0;
        ScrambleBlock("x", actual, 0, size, seeds, ChecksumMode::None, sum, nullptr);
        EXPECT_EQ(actual, expected) << size << " at level " << static_cast<int>(level);
        // The checksum the loader verifies comes from the same sweep.
        auto summed = expected;
        const uint8_t plainSum = ByteSum(Counting(size));
        EXPECT_EQ(UnscrambleBlockSummed(summed, 0, size, seeds), plainSum) << size << " at level " << static_cast<int>(level);
      }
    }
  }
  // Lifts the limit again so later tests run with the full feature set.
  LimitCpuFeatures(CpuLevel::kAll);
}

TEST(ScrambleBlock, SeedsAndPassesMatter) {
  auto a = Counting(300), b = a, c = a;
  uint8_t sum = 0;
  // s3 differs from s1 only by dropping the third seed, so c shows that a missing pass changes the
  // output.
  const uint8_t s1[] = {1, 2, 3}, s2[] = {1, 2, 4}, s3[] = {1, 2};
  ScrambleBlock("", a, 0, 300, s1, ChecksumMode::None, sum, nullptr);
  ScrambleBlock("", b, 0, 300, s2, ChecksumMode::None, sum, nullptr);
  ScrambleBlock("", c, 0, 300, s3, ChecksumMode::None, sum, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
}

TEST(ScrambleBlock, AllZeroSeedsLeaveThePlainBlockAlone) {
  auto bytes = Counting(100);
  // Starting at 0x55 rather than 0 shows whether Store writes the sum here.
  uint8_t sum = 0x55;
  const uint8_t zeros[] = {0, 0, 0};
  EXPECT_TRUE(ScrambleBlock("x", bytes, 0, 100, zeros, ChecksumMode::Store, sum, nullptr));
  EXPECT_EQ(bytes, Counting(100));
  EXPECT_EQ(sum, 0x55);
  EXPECT_TRUE(ScrambleBlock("x", bytes, 0, 100, zeros, ChecksumMode::Verify, sum, nullptr));
}

TEST(ScrambleBlock, StoredChecksumVerifiesAfterUnscrambling) {
  testing::RecordingReporter reporter;
  auto bytes = Counting(500);
  const uint8_t seeds[] = {42, 43, 44};
  uint8_t sum = 0;
  ScrambleBlock("f", bytes, 3, 500, seeds, ChecksumMode::Store, sum, nullptr);
  const auto plain = Counting(500);
  // Store records the sum of the plain bytes in [3, 500), taken before they are scrambled.
  EXPECT_EQ(sum, ByteSum(std::span(plain).subspan(3)));
  // Unscramble and verify in one call, as the save loader does.
  EXPECT_TRUE(ScrambleBlock("f", bytes, 3, 500, seeds, ChecksumMode::Verify, sum, &reporter));
  EXPECT_TRUE(reporter.notices.empty());
  // Verifying without seeds (as the data files do after reading) only reads.
  EXPECT_TRUE(ScrambleBlock("f", bytes, 3, 500, {}, ChecksumMode::Verify, sum, &reporter));
  EXPECT_EQ(bytes, plain);

  // Flipping one bit inside the range makes the sum disagree, so Verify fails and reports once,
  // with the file name in the first text and an empty second text.
  bytes[100] ^= 1;
  EXPECT_FALSE(ScrambleBlock("Save\\SaveData01.sav", bytes, 3, 500, {}, ChecksumMode::Verify, sum, &reporter));
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first,
            "ファイル Save\\SaveData01.sav が改竄されたか、破損している可能性があります。\nロードを中止します。");
  EXPECT_EQ(reporter.notices[0].second, "");
}

TEST(ScrambleBlock, RangeOutsideTheBufferIsClamped) {
  auto bytes = Counting(20);
  uint8_t sum = 0;
  const uint8_t seeds[] = {9};
  // An end of 5000 is clamped to the buffer's 20 bytes, so bytes 15 to 19 are scrambled and the
  // second call restores them.
  EXPECT_TRUE(ScrambleBlock("x", bytes, 15, 5000, seeds, ChecksumMode::None, sum, nullptr));
  EXPECT_TRUE(ScrambleBlock("x", bytes, 15, 5000, seeds, ChecksumMode::None, sum, nullptr));
  EXPECT_EQ(bytes, Counting(20));
  // A start past both the end and the buffer still returns true.
  EXPECT_TRUE(ScrambleBlock("x", bytes, 50, 40, seeds, ChecksumMode::None, sum, nullptr));
}

}  // namespace
}  // namespace lantern
