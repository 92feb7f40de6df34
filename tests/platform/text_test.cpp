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

// The rows that plain Shift-JIS lacks and games use: NEC's special characters
// (row 13), the NEC-selected and the IBM extensions, and the forms CP932
// gives the wave dash and the minus. Pairs that read as the same character
// write back as one form: the first row that has it, the IBM one for kanji.
TEST(Text, ReadsAndWritesTheNecAndIbmRows) {
  struct Row { const char* sjis; const char* utf8; const char* writtenBack; } rows[] = {
      {"\x87\x40", "①", "\x87\x40"},  {"\x87\x54", "Ⅰ", "\x87\x54"},  {"\x87\x8A", "㈱", "\x87\x8A"},
      {"\x87\x90", "≒", "\x81\xE0"},  {"\xED\x40", "纊", "\xFA\x5C"},  {"\xFA\x5C", "纊", "\xFA\x5C"},
      {"\xFA\x40", "ⅰ", "\xFA\x40"},  {"\xEE\xF9", "￢", "\x81\xCA"},  {"\x81\x60", "～", "\x81\x60"},
      {"\x81\x7C", "－", "\x81\x7C"},  {"\xB1", "ｱ", "\xB1"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SjisToUtf8(r.sjis), r.utf8) << r.utf8;
    EXPECT_EQ(Utf8ToSjisStrict(r.utf8).value_or("none"), r.writtenBack) << r.utf8;
  }
}

// Every byte pair that reads as a character writes back as bytes that read as
// the same character, and each character written reads back unchanged.
TEST(Text, EveryDoubleByteCharacterRoundTrips) {
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsSjisTrailByte(static_cast<unsigned char>(trail))) continue;
      const std::string sjis = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u32string cps = SjisToUtf32(sjis);
      if (cps.size() != 1) continue;  // unmapped: a replacement and the trail byte
      ++mapped;
      const std::string utf8 = SjisToUtf8(sjis);
      const std::optional<std::string> back = Utf8ToSjisStrict(utf8);
      ASSERT_TRUE(back.has_value()) << std::hex << lead << " " << trail;
      ASSERT_EQ(SjisToUtf8(*back), utf8) << std::hex << lead << " " << trail;
      ASSERT_EQ(Utf8ToSjisStrict(SjisToUtf8(*back)), back);
    }
  }
  EXPECT_GT(mapped, 7000);  // JIS X 0208 alone has 6,879
}

TEST(Text, BrokenInputCostsOneReplacementAndNoNeighbours) {
  struct Row { const char* sjis; const char* utf8; } reads[] = {
      {"\x85\x40", "\xEF\xBF\xBD@"},  // a lead byte whose pair is unassigned
      {"\x81\x20x", "\xEF\xBF\xBD x"}, {"\x80\xA0\xFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& r : reads) EXPECT_EQ(SjisToUtf8(r.sjis), r.utf8) << r.sjis;
  EXPECT_EQ(SjisToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  struct Write { const char* utf8; const char* sjis; } writes[] = {
      {"\xE3\x41" "B", "?AB"},            // a cut sequence leaves the letters after it
      {"\xC0\xAF", "?"},                 // overlong '/'
      {"\xED\xA0\x80", "?"},            // a surrogate
      {"\xE3\x81", "?"},                 // cut at the end
      {"\x80z", "?z"}, {"¥‾", "\x5C\x7E"},
  };
  for (const Write& w : writes) EXPECT_EQ(Utf8ToSjis(w.utf8), w.sjis) << w.utf8;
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
