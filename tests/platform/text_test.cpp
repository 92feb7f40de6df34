#include "platform/text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lantern
