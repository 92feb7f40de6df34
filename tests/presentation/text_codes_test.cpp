#include "presentation/text_codes.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text.h"
#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::VarFixture;

// Marker bytes: 0x01, the code, the parameters.
std::string M(int code, std::initializer_list<int> params = {}) {
  std::string s{kMarkerByte, static_cast<char>(code)};
  for (int p : params) s.push_back(static_cast<char>(p));
  return s;
}

struct TextFixture : VarFixture {
  TextFixture() {
    WriteInt(rt, 2000001, 5);
    WriteInt(rt, 2000003, 33);
    WriteInt(rt, 2100005, 15);  // spare set 1, index 5
    WriteString(rt, 3000001, "\\v[1]");
    WriteString(rt, 3000002, "a\\s[3]");
    WriteString(rt, 3000003, "b");
    WriteString(rt, 15000000 + 6 * 100 + 7, "seven");
    WriteInt(rt, 15000000 + 6 * 100 + 12, 1212);
    rt.databases.errors.reporter = &reporter;
    rt.databases.user.types.clear();
    rt.databases.user.definitions.clear();
    for (int t = 0; t < 3; ++t) testing::AddTestType(rt.databases.user, 5);
    SetText(rt.databases.user, 2, 3, 1, "cell");
    SetNumber(rt.databases.user, 2, 3, 2, 44);
    rt.databases.changeable = rt.databases.user;
    SetNumber(rt.databases.changeable, 1, 0, 0, -9);
    rt.databases.system = rt.databases.user;
    hooks.currentMap = 1;
    SetMapOverride(rt, 4);
    WriteInt(rt, 1000000 + 3 * 10 + 2, 42);  // map 4, event 3, slot 2
    TakeNotices();
  }
  // Expands UTF-8 `text` for map event 3 on map 4 and common event 6.
  std::string Expand(std::string_view text) { return ExpandTextCodes(rt, Utf8ToSjis(text), 3, 6, 4); }
};

// A text, what it expands to, and the notices it shows (none by default).
struct ExpansionCase {
  const char* text;
  std::string expected;
  std::vector<std::string> notices = {};
};

void ExpectExpansions(const std::vector<ExpansionCase>& cases) {
  for (const ExpansionCase& c : cases) {
    TextFixture f;
    EXPECT_EQ(f.Expand(c.text), c.expected) << c.text;
    EXPECT_EQ(f.TakeNotices(), c.notices) << c.text;
  }
}

TEST(TextCodes, ValueCodes) {
  ExpectExpansions({
      {"x\\v[1]y\\v[3]", "x5y33"},
      {"\\\\v[1]", "\\5"},  // value codes expand before escapes
      {"\\v1[5]", "15"},
      {"\\v[ +3]", "33"},
      {"\\v[abc]", "0"},
      {"\\self[2]", "42"},
      {"\\cself[7]", "seven"},
      {"\\cself[12]", "1212"},
      {"\\udb[2:3:1]", "cell"},
      {"\\udb[2:3:2]", "44"},
      {"\\udb[2:3:0]", "7"},
      {"\\cdb[1:0:0]|\\sdb[2:3:1]", "-9|cell"},
      {"\\s[1]", "\\v[1]"},  // the \v steps are over
      {"\\s[2]!", "ab!"},    // but a later \s is expanded in turn
      {"\\s[9]", ""},
      {"\\q \\x[1]", "\\q \\x[1]"},
  });
}

TEST(TextCodes, SelfUsesTheContextMapWhateverTheCurrentMap) {
  TextFixture f;
  f.hooks.currentMap = 9;
  EXPECT_EQ(f.Expand("\\self[2]"), "42");
  EXPECT_EQ(f.rt.variables.mapOverride, -1);
}

TEST(TextCodes, DatabaseCodesRepeatInKindOrder) {
  TextFixture f;
  // A text cell that holds another database code is expanded in turn.
  SetText(f.rt.databases.system, 0, 1, 1, "\\udb[2:3:2]");
  EXPECT_EQ(f.Expand("\\sdb[0:1:1]/\\cdb[1:0:0]"), "44/-9");
}

// Every value-code error: (text, expected result, notices).
TEST(TextCodes, ValueCodeErrors) {
  ExpectExpansions({
      {"\\v[3", "33[3", {"エラー：\\v[の「]」が見つかりません | "}},
      {"\\v", "0", {"エラー：\\v?の「]」が見つかりません | "}},
      {"\\v12[5]", "-1", {"「変数」呼び出し時の呼び出しIDが不適切です => ID 3200000 | LOC"}},
      {"\\self[2", "42elf[2", {"エラー：\\selfの「]」が見つかりません | "}},
      {"\\cself[7", "sevenself[7", {"エラー：\\cselfの「]」が見つかりません | "}},
      {"\\udb[2:3:1", "cell", {"エラー：\\?dbの「]」が見つかりません | "}},
      {"\\udb[1]", "7", {"エラー：\\?dbの「:」が見つかりません | ", "エラー：\\?dbの「:」が見つかりません | "}},
      {"\\s[3", "b[3", {"エラー：\\sの「]」が見つかりません | "}},
  });
}

TEST(TextCodes, SelfInsertingStringsAreBounded) {
  TextFixture f;
  WriteString(f.rt, 3000000, "x\\s[0]");
  std::string out = f.Expand("\\s[0]");
  EXPECT_EQ(out, std::string(kMaxTextCodeReplacements, 'x') + "\\s[0]");
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"エラー：\\s[ ]などの展開が多すぎるため、展開を打ち切りました | "});

  // Doubling strings stop at the size bound long before the count bound.
  WriteString(f.rt, 3000000, std::string(100000, 'y') + "\\s[0]\\s[0]");
  out = f.Expand("\\s[0]");
  EXPECT_LE(out.size(), 4u << 20);
  EXPECT_EQ(f.TakeNotices().size(), 1u);

  // Strings that include each other in a cycle.
  WriteString(f.rt, 3000004, "\\s[5]");
  WriteString(f.rt, 3000005, "\\s[4]");
  EXPECT_EQ(f.Expand("a\\s[4]b"), "a\\s[4]b");
  EXPECT_EQ(f.TakeNotices().size(), 1u);
}

TEST(TextCodes, StyleCodes) {
  ExpectExpansions({
      {"a\\\\b", "a" + M(1) + "b"},
      {"\\c[0]\\c[3]\\c[300]", M(2, {255}) + M(2, {3}) + M(2, {44})},
      {"\\f[20]\\m[0]", M(3, {20}) + M(4, {0})},
      {"\\font[2]x", M(17, {2}) + "x"},
      {"\\E\\N", M(5) + M(6)},
      {"\\-[0]\\-[2]", M(7, {255}) + M(7, {2})},
      {"\\r[漢字,かんじ]", M(9) + Utf8ToSjis("漢字,かんじ]")},
      {"\\>\\<\\.\\!\\^", M(10) + M(11) + M(14) + M(15) + M(16)},
      {"\\sp[300]\\sp[0]\\sp[-5]\\sp[70000]", M(12, {1, 0x2C}) + M(12, {255, 255}) + M(12, {255, 255}) +
                                                 M(12, {0xFA, 0x00})},
      {"\\space[0]\\space[-32000]\\space[40000]", M(18, {0x7D, 0x00}) + M(18, {255, 255}) + M(18, {0xFA, 0x00})},
      {"<L>l<C>c<R>r", M(19) + "l" + M(20) + "c" + M(21) + "r"},
      {"a\r\nb\r", "a\nb"},
      {"@12\nHello @3\n", "Hello @3\n"},
      {"@1\n@2\nZ", "Z"},
      {"@", ""},
      {"x@5\n", "x@5\n"},
      {"\\\\c[1]", M(1) + "c[1]"},
      {"<<L>>", "<" + M(19) + ">"},
  });
}

TEST(TextCodes, AtLineWritesSystemVariableZero) {
  TextFixture f;
  f.Expand("@12\nHello");
  EXPECT_EQ(ReadInt(f.rt, 9000000), 12);
  f.Expand("@1\n@-7\nZ");
  EXPECT_EQ(ReadInt(f.rt, 9000000), -7);
  EXPECT_EQ(f.Expand("@1234567890\nX"), "X");
  EXPECT_EQ(ReadInt(f.rt, 9000000), 0);
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"＠後に数字だけでなく、文字が入っている可能性があります | "});
}

TEST(TextCodes, StyleCodeErrors) {
  ExpectExpansions({
      {"\\c[3", M(2, {3}) + "[3", {"エラー：\\cの「]」が見つかりません | "}},
      {"\\font[1", M(17, {1}) + "ont[1", {"エラー：\\fの「]」が見つかりません | "}},
      {"\\font[4]", M(17, {4}), {"エラー：\\fontの[ ]内の値が0～3の範囲を超えています | "}},
      {"\\f[9", M(3, {9}) + "[9", {"エラー：\\fの「]」が見つかりません | "}},
      {"\\m[9", M(4, {9}) + "[9", {"エラー：\\mの「]」が見つかりません | "}},
      {"\\-[1", M(7, {1}) + "[1", {"エラー：\\-の「]」が見つかりません | "}},
      {"\\sp[5", M(12, {0, 5}) + "p[5", {"エラー：\\spの「]」が見つかりません | "}},
      {"\\space[5", M(18, {0x7D, 0x05}) + "pace[5", {"エラー：\\spaceの「]」が見つかりません | "}},
  });
}

// Parameter bytes are never scanned as characters: a 0x0D parameter is not a
// carriage return, a 0x5C parameter does not start a code, a 0x0A code or
// parameter byte is not the end of an "@" line.
TEST(TextCodes, MarkerBytesAreSteppedOver) {
  TextFixture f;
  EXPECT_EQ(f.Expand("\\c[13]x"), M(2, {0x0D}) + "x");
  EXPECT_EQ(f.Expand("\\c[92]\\E"), M(2, {0x5C}) + M(5));
  EXPECT_EQ(f.Expand("\\f[92]N"), M(3, {0x5C}) + "N");
  EXPECT_EQ(f.Expand("\\sp[23644]c[1]"), M(12, {0x5C, 0x5C}) + "c[1]");

  // Markers arriving inside a string value keep their parameters too.
  WriteString(f.rt, 3000006, M(2, {0x5C}) + "E" + M(3, {0x0D}) + M(4, {'\\'}) + "v[1]");
  EXPECT_EQ(f.Expand("\\s[6]"), M(2, {0x5C}) + "E" + M(3, {0x0D}) + M(4, {'\\'}) + "v[1]");
  WriteString(f.rt, 3000006, "@" + M(10) + "5\nrest");
  WriteInt(f.rt, 9000000, 3);
  EXPECT_EQ(f.Expand("\\s[6]"), "rest");  // the code byte 0x0A does not end the "@" line
  EXPECT_EQ(ReadInt(f.rt, 9000000), 0);
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(TextCodes, ToPlainText) {
  TextFixture f;
  EXPECT_EQ(ToPlainText(f.Expand("\\\\a\\c[2]b\\E")), "\\ab\\E");
  EXPECT_EQ(ToPlainText(M(5) + M(6) + M(1)), "\\E\\N\\");
  // Other markers stay, parameters included, even when they look like markers.
  EXPECT_EQ(ToPlainText(M(3, {1}) + M(1) + M(12, {1, 2}) + "x"), M(3, {1}) + "\\" + M(12, {1, 2}) + "x");
  EXPECT_EQ(ToPlainText(M(2, {1}) + M(5)), "\\E");
  EXPECT_EQ(ToPlainText(std::string("\x01\x08\x01", 3)), std::string("\x01\x08\x01", 3));
  EXPECT_EQ(ToPlainText(M(2)), "");  // a parameter cut off by the end
}

}  // namespace
}  // namespace lantern

namespace lantern {
namespace {

// Random mixtures of code fragments, markers and Shift-JIS bytes expand
// without crashing, and the result never holds a carriage return outside a
// marker. (Texts hold 0x01 only as the start of a marker.)
TEST(TextCodes, RandomTextsAreSafe) {
  static const char* kPieces[] = {"\\v[", "\\v", "\\s[", "\\self[", "\\cself[", "\\udb[", "\\cdb[", "\\sdb[",
                                  "\\c[", "\\font[", "\\f[", "\\sp[", "\\space[", "\\-[", "\\r[", "\\\\",
                                  "]", ":", "@", "\n", "\r", "1", "13", "92", "-", "<L>", "\\E",
                                  "\x01\x02", "\x01\x0c", "\x95\x5c", "\x82\xa0", "x", "\\s[1]"};
  TextFixture f;
  f.rt.reporter = nullptr;
  WriteString(f.rt, 3000001, "\\c[13]\\v[1]\r");
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) text += kPieces[rng() % std::size(kPieces)];
    std::string out = ExpandTextCodes(f.rt, text, 1, 2, 3);
    for (size_t i = 0; i < out.size(); ++i) {
      size_t marker = out[i] == kMarkerByte && i + 1 < out.size() ? static_cast<size_t>(MarkerParameterBytes(
                                                                        static_cast<uint8_t>(out[i + 1])))
                                                                  : static_cast<size_t>(-1);
      if (marker != static_cast<size_t>(-1)) {
        i += 1 + marker;
        continue;
      }
      ASSERT_NE(out[i], '\r') << text;
    }
    ToPlainText(out);
  }
}

}  // namespace
}  // namespace lantern
