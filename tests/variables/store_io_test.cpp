#include <gtest/gtest.h>

#include <random>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "platform/text.h"
#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::VarFixture;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The block of `f`'s store with its random state.
std::string Save(VarFixture& f) {
  ByteWriter out;
  std::string error;
  EXPECT_TRUE(WriteStoreBlock(out, f.rt.variables, f.rt.random(GameRandom::kRead, 0, 0), &error)) << error;
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Reads into `g`'s store; `restoreRandom` sets its generator as a load does.
bool Load(VarFixture& g, ByteReader& in, bool restoreRandom) {
  uint32_t random = 0;
  if (!ReadStoreBlock(in, g.rt.variables, random)) return false;
  if (restoreRandom) g.rt.random(GameRandom::kSet, random, 0);
  return true;
}

void ExpectSameStore(const VariableStore& a, const VariableStore& b) {
  EXPECT_EQ(a.mapSelf, b.mapSelf);
  EXPECT_EQ(a.sets, b.sets);
  EXPECT_EQ(a.strings, b.strings);
  EXPECT_EQ(a.commonSelfInts, b.commonSelfInts);
  EXPECT_EQ(a.commonSelfStrings, b.commonSelfStrings);
}

// A store with something in every area.
void Fill(VarFixture& f) {
  f.hooks.currentMap = 2;
  WriteInt(f.rt, 1000000 + 3 * 10 + 9, -1);
  f.hooks.currentMap = 0;
  WriteInt(f.rt, 1000000 + 0 * 10 + 1, 5);
  WriteInt(f.rt, 2000004, 40);
  WriteInt(f.rt, 2300002, INT32_MIN);
  WriteString(f.rt, 3000000, Utf8ToSjis("名前"));
  WriteString(f.rt, 3000003, "abc");
  WriteInt(f.rt, 15000000 + 2 * 100 + 99, 77);
  WriteString(f.rt, 15000000 + 4 * 100 + 9, "nine");
  f.rt.random(GameRandom::kSet, 0xDEADBEEF, 0);
}

TEST(StoreIo, RoundTripRestoresEveryAreaAndTheRandomState) {
  VarFixture f;
  Fill(f);
  std::string bytes = Save(f);

  VarFixture g;
  ByteReader in(Bytes(bytes));
  ASSERT_TRUE(Load(g, in, true));
  EXPECT_EQ(in.Remaining(), 0u);
  ExpectSameStore(f.rt.variables, g.rt.variables);
  EXPECT_EQ(g.rt.random(GameRandom::kRead, 0, 0), 0xDEADBEEFu);

  VarFixture h;
  h.rt.random(GameRandom::kSet, 1, 0);
  ByteReader again(Bytes(bytes));
  ASSERT_TRUE(Load(h, again, false));
  EXPECT_EQ(h.rt.random(GameRandom::kRead, 0, 0), 1u);
}

TEST(StoreIo, ByteLayout) {
  VarFixture f;
  f.rt.random(GameRandom::kSet, 0x01020304, 0);
  WriteInt(f.rt, 1000001, 2);         // map 0, event 0, slot 1
  WriteInt(f.rt, 2000000, -1);        // set 0, index 0
  WriteString(f.rt, 3000000, "ab");   // string 0
  WriteInt(f.rt, 15000001, 3);        // common event 0, slot 1
  WriteString(f.rt, 15000005, "");    // common event 0, slot 5
  std::string bytes = Save(f);
  const std::string expected = std::string(
      "\x04\x03\x02\x01"                                  // random state
      "\x01\0\0\0" "\x01\0\0\0" "\x02" "\0\0\0\0" "\x02\0\0\0"  // 1 map, 1 event, 2 slots
      "\x01\0\0\0" "\x01\0\0\0" "\xff\xff\xff\xff"        // 1 set of 1
      "\x01\0\0\0" "\x03\0" "ab\0"                        // 1 string, length with NUL
      "\x01\0\0\0" "\x02" "\0\0\0\0" "\x03\0\0\0"         // common integers
      "\x01\0\0\0" "\x01" "\x01\0" "\0",                  // common strings
      4 + 4 + 4 + 1 + 8 + 4 + 4 + 4 + 4 + 2 + 3 + 4 + 1 + 8 + 4 + 1 + 2 + 1);
  EXPECT_EQ(bytes, expected);
}

TEST(StoreIo, TruncatedDataFailsWithoutTouchingTheStore) {
  VarFixture f;
  Fill(f);
  std::string bytes = Save(f);
  VarFixture g;
  for (size_t n = 0; n < bytes.size(); ++n) {
    ClearStore(g.rt.variables);
    WriteInt(g.rt, 2000000, 9);
    std::string cut = bytes.substr(0, n);
    ByteReader in(Bytes(cut));
    EXPECT_FALSE(Load(g, in, true)) << n;
    EXPECT_EQ(ReadInt(g.rt, 2000000), 9) << n;
  }
}

TEST(StoreIo, NegativeAndOversizedCountsFail) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string seed("\0\0\0\0", 4), zero("\0\0\0\0", 4);
  const std::vector<Case> cases = {
      {"negative map count", seed + "\xff\xff\xff\xff"},
      {"huge map count", seed + "\xff\xff\xff\x7f"},
      {"negative event count", seed + std::string("\x01\0\0\0", 4) + "\xfe\xff\xff\xff"},
      {"negative set count", seed + zero + "\xff\xff\xff\xff"},
      {"huge set length", seed + zero + std::string("\x01\0\0\0", 4) + "\x00\x00\x00\x40"},
      {"negative string length", seed + zero + zero + std::string("\x01\0\0\0", 4) + "\xff\xff"},
      {"negative common count", seed + zero + zero + zero + "\x80\x00\x00\x80"},
  };
  VarFixture g;
  for (const Case& c : cases) {
    ByteReader in(Bytes(c.bytes));
    EXPECT_FALSE(Load(g, in, false)) << c.what;
  }
}

// A text longer than its 16-bit length can count fails the write instead of
// wrapping the length and spoiling everything after it; the longest one that
// fits reads back whole.
TEST(StoreIo, OverlongStringsFailTheWrite) {
  VarFixture f;
  WriteString(f.rt, 3000000, std::string(kMaxSavedText, 'x'));
  std::string bytes = Save(f);
  VarFixture g;
  ByteReader in(Bytes(bytes));
  ASSERT_TRUE(Load(g, in, false));
  EXPECT_EQ(ReadString(g.rt, 3000000), std::string(kMaxSavedText, 'x'));

  WriteString(f.rt, 3000001, std::string(40000, 'y'));
  ByteWriter out;
  std::string error;
  EXPECT_FALSE(WriteStoreBlock(out, f.rt.variables, 0, &error));
  EXPECT_NE(error.find("40000"), std::string::npos);
}

TEST(StoreIo, StringsAreReadUpToTheirNul) {
  const std::string bytes("\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x01\0\0\0" "\x04\0" "a\0bc" "\0\0\0\0" "\0\0\0\0", 30);
  VarFixture g;
  ByteReader in(Bytes(bytes));
  ASSERT_TRUE(Load(g, in, false));
  EXPECT_EQ(ReadString(g.rt, 3000000), "a");
}

}  // namespace
}  // namespace lantern

namespace lantern {
namespace {

// Damaged save data of every shape is refused or read, never a crash or a
// huge allocation: random bytes, and a good block with random bytes changed.
TEST(StoreIo, RandomDamageIsSafe) {
  testing::VarFixture f;
  Fill(f);
  std::string good = Save(f);
  std::mt19937 rng(7);
  testing::VarFixture g;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = good;
    if (round % 2) {
      bytes.resize(rng() % 64);
      for (char& c : bytes) c = static_cast<char>(rng());
    } else {
      for (int k = 0; k < 3; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    ByteReader in(Bytes(bytes));
    if (Load(g, in, false)) {
      EXPECT_LE(in.Position(), bytes.size());
    }
  }
}

}  // namespace
}  // namespace lantern
