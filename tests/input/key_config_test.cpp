/*
 * Checks SetButtonKey, GetButtonKey and the name lookups on a KeyConfig that holds one keyboard
 * code and one pad bit mask for each of three buttons.
 */
#include "input/key_config.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

// The defaults are Z X C (144 145 146). Giving confirm X, which cancel holds, swaps the two keys.
// The return value is what gets stored: the key code, or for the pad the mask, 0x40 for code 303.
TEST(KeyConfig, AssigningAKeyAnotherButtonHoldsSwapsThem) {
  KeyConfig config;  // Z X C
  EXPECT_EQ(SetButtonKey(config, 145, 0, true, nullptr), 145);
  EXPECT_EQ(config.keyboard, (std::array<int32_t, 3>{145, 144, 146}));
  SetButtonKey(config, 130, 2, true, nullptr);  // a free key: no swap
  EXPECT_EQ(config.keyboard, (std::array<int32_t, 3>{145, 144, 130}));
  SetButtonKey(config, 130, 2, true, nullptr);  // its own key again: unchanged
  EXPECT_EQ(config.keyboard, (std::array<int32_t, 3>{145, 144, 130}));

  EXPECT_EQ(SetButtonKey(config, 303, 0, false, nullptr), 0x40);  // pad button 3 to confirm
  EXPECT_EQ(config.padBits, (std::array<uint32_t, 3>{0x40, 0x20, 0x10}));
  EXPECT_EQ(GetButtonKey(config, 0, false), 303);
  EXPECT_EQ(GetButtonKey(config, 2, false), 301);
  EXPECT_EQ(GetButtonKey(config, 1, true), 144);
}

// Keyboard codes must lie in 100 to 255 and pad codes in 301 to 308. Anything else returns 0,
// leaves the config equal to a default one and sends exactly one notice. A button index of 3
// returns 0 without a notice.
TEST(KeyConfig, OutOfRangeCodesShowTheNoticeAndChangeNothing) {
  struct Row {
    int code;
    bool keyboard;
    const char* notice;
  } rows[] = {
      {99, true, "ERROR:キー設定(キーボード)で範囲外(100～255外)の値を与えました"},
      {256, true, "ERROR:キー設定(キーボード)で範囲外(100～255外)の値を与えました"},
      {300, false, "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"},
      {309, false, "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"},
      {0x10, false, "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"},
  };
  for (const auto& row : rows) {
    testing::RecordingReporter reporter;
    KeyConfig config;
    EXPECT_EQ(SetButtonKey(config, row.code, 1, row.keyboard, &reporter), 0);
    EXPECT_EQ(config, KeyConfig{});
    ASSERT_EQ(reporter.notices.size(), 1u) << row.code;
    EXPECT_EQ(reporter.notices[0].first, row.notice);
    EXPECT_EQ(reporter.notices[0].second, "");
  }
  KeyConfig config;
  EXPECT_EQ(SetButtonKey(config, 150, 3, true, nullptr), 0);  // no such button
  EXPECT_EQ(config, KeyConfig{});
}

TEST(KeyConfig, NamesOfKeysAndButtons) {
  struct Row {
    int scanCode;
    const char* name;
  } rows[] = {
      {0x01, "ESC"}, {0x02, "1"},  {0x0A, "9"},  {0x0B, "0"}, {0x2C, "Z"},   {0x2A, "左Shift"},
      {0x27, "；"},  {0x2B, "\\"}, {0x7D, "\\"}, {0xC8, "↑"}, {0xD3, "DEL"}, {0x9D, "右Ctrl"},
      {0x00, ""},    {0x28, ""},   {0xD4, ""},   {-1, ""},    {300, ""},
  };
  // KeyName returns Shift-JIS text, converted here for comparison. Unassigned or out-of-range scan
  // codes give an empty name.
  for (auto row : rows) EXPECT_EQ(SjisToUtf8(KeyName(row.scanCode)), row.name) << row.scanCode;

  KeyConfig config;
  config.padBits[1] = 0x800;
  // A mask with more than one bit has no name and gives pad code 0.
  config.padBits[2] = 0x3;  // not a single button
  EXPECT_EQ(SjisToUtf8(GetButtonKeyName(config, 0, true)), "Z");
  EXPECT_EQ(SjisToUtf8(GetButtonKeyName(config, 0, false)), "ボタン1");
  EXPECT_EQ(SjisToUtf8(GetButtonKeyName(config, 1, false)), "ボタン8");
  EXPECT_EQ(GetButtonKeyName(config, 2, false), "");
  EXPECT_EQ(GetButtonKey(config, 2, false), 0);
  EXPECT_EQ(GetButtonKeyName(config, 5, true), "");
}

}  // namespace
}  // namespace lantern
