#include "platform/text.h"

#include <gtest/gtest.h>

#include <random>

namespace lantern {
namespace {

TEST(Text, RoundTripsJapaneseThroughShiftJis) {
  std::string utf8 = "新規ゲーム名 ABC ｱｲｳ";
  std::string sjis = Utf8ToSjis(utf8);
  EXPECT_EQ(sjis.substr(0, 2), "\x90\x56");
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
}

TEST(Text, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(SjisToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_FALSE(Utf8ToSjisStrict("\xF0\x9F\x98\x80").has_value());  // emoji: no CP932 form
  EXPECT_EQ(Utf8ToSjisStrict("表").value(), "\x95\x5C");
}

TEST(Text, SjisCharClassScansFromTheStart) {
  // 0x95 0x5C is one character whose trail byte looks like a backslash.
  std::string s = "a\x95\x5C" "b\x81\x7F";
  struct Row { size_t pos; int cls; } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 0}, {6, 0}, {99, 0}};
  for (auto r : rows) EXPECT_EQ(SjisCharClass(s, r.pos), r.cls) << "at " << r.pos;
}

// SjisPrefix finds the cut from the end; it must agree with the scan from the
// start everywhere: runs of lead-range bytes, bytes that only trail, NULs.
TEST(Text, SjisPrefixCutsAsTheScanFromTheStartDoes) {
  const unsigned char bytes[] = {0x00, 'a', 0x5C, 0x40, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD};
  std::mt19937 rng(5);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text(1 + rng() % 12, ' ');
    for (char& c : text) c = static_cast<char>(bytes[rng() % (trial % 3 == 0 ? 12 : sizeof bytes)]);
    if (trial % 3 == 1)  // mostly lead-range bytes: long runs
      for (char& c : text) c = static_cast<char>(rng() % 4 ? 0x81 : bytes[rng() % sizeof bytes]);
    for (size_t max = 0; max < text.size(); ++max) {
      const size_t keep = max > 0 && SjisCharClass(text, max - 1) == 1 ? max - 1 : max;
      ASSERT_EQ(SjisPrefix(text, max), text.substr(0, keep)) << "trial " << trial << " max " << max;
    }
  }
}

}  // namespace
}  // namespace lantern
