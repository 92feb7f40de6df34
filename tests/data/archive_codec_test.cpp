/*
 * Checks the archive block codec in three ways: data of many shapes must come back byte for byte
 * through EncodeBlock and DecodeBlock, blocks built by hand pin how references are decoded, and
 * damaged blocks must be refused with an error text and an empty output. The helpers build inputs:
 * Block lays out a header and body, and TextLike makes repetitive text that compresses well.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/archive/archive_codec.h"

namespace lantern::archive {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A block with the given header fields and encoded body.
std::vector<uint8_t> Block(uint32_t decoded, uint8_t escape, std::vector<uint8_t> body, int encodedDelta = 0) {
  // The encoded size counts the 9-byte header (two 4-byte sizes and the escape byte) plus the
  // body; encodedDelta lets a case lie, e.g. a 1-byte body with delta 5 claims 15 bytes in a
  // 10-byte block.
  uint32_t encoded = static_cast<uint32_t>(9 + body.size() + encodedDelta);
  std::vector<uint8_t> b;
  // Both sizes are stored little-endian, decoded size first.
  for (uint32_t v : {decoded, encoded})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  b.push_back(escape);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The fixed seed makes the text the same on every run, so the size bound checked below stays
// stable; repeated words give the encoder many matches.
std::vector<uint8_t> TextLike(size_t size) {
  static const char* words[] = {"the ", "lantern ", "map ", "event ", "\x83\x7D\x83\x62\x83\x76", "\r\n", "0123 ", "hero "};
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < size) s += words[rng() % 8];
  s.resize(size);
  return Bytes(s);
}

TEST(ArchiveCodec, RoundTripsDataOfEveryShape) {
  std::mt19937 rng(1);
  std::vector<uint8_t> noise(300000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> everyByte;
  for (int r = 0; r < 40; ++r)
    for (int v = 0; v < 256; ++v) everyByte.push_back(static_cast<uint8_t>(v));
  std::vector<uint8_t> farRepeat = noise;  // matches 300000 bytes back and nearer
  farRepeat.insert(farRepeat.end(), noise.begin(), noise.begin() + 100000);
  std::vector<uint8_t> tripleDistance(70000, 'x');
  for (size_t i = 0; i < tripleDistance.size(); ++i) tripleDistance[i] = static_cast<uint8_t>(rng());
  // The appended 5000 bytes repeat the start from 70000 bytes back, a distance too large for two
  // bytes.
  tripleDistance.insert(tripleDistance.end(), tripleDistance.begin(), tripleDistance.begin() + 5000);

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"text", TextLike(200000)},
      {"long run (longest match)", std::vector<uint8_t>(100000, 0)},
      {"every byte value, escapes in the data", everyByte},
      {"noise", noise},
      {"repeat beyond the window", farRepeat},
      {"three-byte distances", tripleDistance},
      {"short period", Bytes("abcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcXabcabc")},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = EncodeBlock(c.data), back;
    std::string error;
    ASSERT_TRUE(DecodeBlock(block, back, &error)) << c.what << ": " << error;
    EXPECT_EQ(back, c.data) << c.what;
  }
  // Besides round-tripping, the encoder must compress: text to under a third of its size, and
  // 100000 zero bytes to under 200 bytes.
  EXPECT_LT(EncodeBlock(TextLike(200000)).size(), 200000u / 3);
  EXPECT_LT(EncodeBlock(std::vector<uint8_t>(100000, 0)).size(), 200u);
}

TEST(ArchiveCodec, DecodesHandMadeReferences) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    std::string want;
  } cases[] = {
      // Distance 1 fills the length with copies of the last byte: code 6<<3 = length 10.
      {"distance 1", Block(11, 0xFF, {'A', 0xFF, 6 << 3, 0}), std::string(11, 'A')},
      {"escape pair is the escape byte", Block(3, 'E', {'a', 'E', 'E', 'b'}), "aEb"},
      // Codes above the escape are stored one higher: code 0x10 (length 6) with escape 0x05 is 0x11.
      {"code above the escape", Block(8, 0x05, {'x', 'y', 0x05, 0x11, 1}), "xyxyxyxy"},
      // Bit 2: an extra length byte, ((c>>3) | b<<5) + 4 = (1 | 1<<5) + 4 = 37.
      {"extra length byte", Block(38, 0xFF, {'z', 0xFF, (1 << 3) | 4, 1, 0}), std::string(38, 'z')},
      // Width 1: two distance bytes, little-endian: distance 0x0102 + 1 = 259.
      {"two-byte distance",
       Block(263, 0xFF,
             [] {
               std::vector<uint8_t> v;
               for (int i = 0; i < 259; ++i) v.push_back(static_cast<uint8_t>('a' + i % 26));
               // Code 1 selects width 1 with length (1 >> 3) + 4 = 4, so the copy starts 259 bytes
               // back, at the very first byte, and adds four bytes for 263 in all.
               v.insert(v.end(), {0xFF, 1, 0x02, 0x01});
               return v;
             }()),
       [] {
         std::string s;
         for (int i = 0; i < 259; ++i) s.push_back(static_cast<char>('a' + i % 26));
         // The four copied bytes are the first four of the pattern.
         return s + "abcd";
       }()},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(DecodeBlock(c.block, out, &error)) << c.what << ": " << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << c.what;
  }
}

TEST(ArchiveCodec, RejectsDamagedBlocks) {
  // The last two cases claim decoded sizes far beyond what their bodies could produce, and must
  // still be refused.
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"shorter than the header", {1, 0, 0, 0, 9}},
      {"encoded size past the block", Block(1, 0xFF, {'a'}, 5)},
      {"encoded size below the header", Block(1, 0xFF, {'a'}, -2)},
      {"reference before the output start", Block(5, 0xFF, {'a', 0xFF, 0, 1})},
      {"reference past the decoded size", Block(4, 0xFF, {'a', 0xFF, 0, 0})},
      {"literals past the decoded size", Block(1, 0xFF, {'a', 'b'})},
      // Decodes to nothing: no output buffer exists to copy an empty run into.
      {"an escape into zero decoded bytes", Block(0, 0xFF, {0xFF, 0xFF})},
      {"decoded size never reached", Block(3, 0xFF, {'a', 'b'})},
      {"block ends after the escape", Block(2, 0xFF, {'a', 0xFF})},
      {"block ends inside the distance", Block(8, 0xFF, {'a', 0xFF, 1})},
      {"block ends before the extra length byte", Block(40, 0xFF, {'a', 0xFF, 4})},
      {"unknown distance width", Block(5, 0xFF, {'a', 0xFF, 3, 0})},
      {"claims a gigabyte from four bytes", Block(0x3FFFFFFF, 0xFF, {'a', 0xFF, 0xFC, 0xFF})},
      {"claims 100 MB it cannot produce", Block(100u << 20, 0xFF, std::vector<uint8_t>(60000, 'q'))},
  };
  // Every case must fail, explain why, and leave the output empty, even when some bytes decoded
  // before the damage was met.
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(DecodeBlock(c.block, out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

}  // namespace
}  // namespace lantern::archive
