/*
 * Tests how function-key presses become effects. `HandleFunctionKeys` turns one frame's input, a
 * context of tile size, software mode and test play, and an optional reporter into effects, while
 * `FunctionKeyMemory` carries the frame-skip level from one call to the next. F5 cycles the level
 * and F8 reapplies it with a title-mode toggle; F4 picks a window size by tile size, and refuses
 * it with a notice in software mode on 16-pixel tiles; F12 returns to the title, F9 asks for a
 * dump only in test play, and keys that are held but not newly pressed do nothing.
 */
#include "shell/function_keys.h"

#include <gtest/gtest.h>

#include "input/input_state.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

// Builds fresh input with only `key` newly pressed; `memory` is the only state kept between calls.
FunctionKeyEffects Press(FunctionKeyMemory& memory, FunctionKey key, FunctionKeyContext context = {},
                         Reporter* reporter = nullptr) {
  InputState input;
  input.fnPressed[key] = true;
  return HandleFunctionKeys(memory, input, context, reporter);
}

TEST(FunctionKeys, F5StepsThroughTheSixLevelsAndF8ReappliesIt) {
  FunctionKeyMemory memory;
  std::vector<int> levels;
  for (int i = 0; i < 6; ++i) levels.push_back(Press(memory, kKeyF5).frameSkipLevel.value());
  // Six presses run 1 through 5 and wrap back to 0.
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 0}));
  Press(memory, kKeyF5);
  auto fx = Press(memory, kKeyF8);
  EXPECT_TRUE(fx.toggleTitleMode);
  // After the seventh press the remembered level is 1, and F8 reports it again.
  EXPECT_EQ(fx.frameSkipLevel, 1);
}

TEST(FunctionKeys, F4TogglesTheWindowSize) {
  struct Row {
    int tileSize;
    bool softMode;
    std::optional<WindowSizeChange> first, second;
    size_t notices;
  } rows[] = {
      {32, false, WindowSizeChange{1, 2.0}, WindowSizeChange{1, 1.0}, 0},
      {32, true, WindowSizeChange{1, 2.0}, WindowSizeChange{1, 1.0}, 0},
      {16, false, WindowSizeChange{2, 0.5}, WindowSizeChange{2, 1.0}, 0},
      {16, true, std::nullopt, WindowSizeChange{2, 1.0}, 1},  // refused, but the second press still returns
  };
  for (const auto& row : rows) {
    FunctionKeyMemory memory;
    testing::RecordingReporter reporter;
    FunctionKeyContext context{row.tileSize, row.softMode, false};
    auto a = Press(memory, kKeyF4, context, &reporter);
    auto b = Press(memory, kKeyF4, context, &reporter);
    // Two sizes match when both are absent, or when both are present with equal scale and factor.
    auto same = [](const std::optional<WindowSizeChange>& x, const std::optional<WindowSizeChange>& y) {
      return x.has_value() == y.has_value() &&
             (!x || (x->drawScale == y->drawScale && x->sizeFactor == y->sizeFactor));
    };
    EXPECT_TRUE(same(a.windowSize, row.first)) << row.tileSize << " " << row.softMode;
    EXPECT_TRUE(same(b.windowSize, row.second)) << row.tileSize << " " << row.softMode;
    ASSERT_EQ(reporter.notices.size(), row.notices);
    if (row.notices) {
      EXPECT_EQ(reporter.notices[0].first, "F4 : ソフトウェアモードではウィンドウサイズ変更はできません");
    }
  }
}

TEST(FunctionKeys, F12ReturnsToTitleAndF9DumpsOnlyInTestPlay) {
  FunctionKeyMemory memory;
  EXPECT_TRUE(Press(memory, kKeyF12).returnToTitle);
  EXPECT_FALSE(Press(memory, kKeyF9).showVariableDump);
  // The third context field enables the dump.
  EXPECT_TRUE(Press(memory, kKeyF9, {32, false, true}).showVariableDump);
  InputState held;  // held without a new press does nothing
  held.fnHeld.fill(true);
  // Every key is held but none is newly pressed, so no effect is produced.
  auto fx = HandleFunctionKeys(memory, held, {}, nullptr);
  EXPECT_FALSE(fx.returnToTitle || fx.frameSkipLevel || fx.windowSize || fx.toggleTitleMode);
}

}  // namespace
}  // namespace lantern
