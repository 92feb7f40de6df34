// The runtime's store of notices and message boxes.
#include "shell/runtime_reporter.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "platform/translate.h"

namespace lantern {
namespace {

TEST(RuntimeReporter, KeepsTheFirstNoticesAndPrintsARunOfIdenticalOnesOnce) {
  Kit kit;
  kit.headless = true;
  RuntimeReporter reporter(kit);
  ::testing::internal::CaptureStderr();
  // One "a", then 2 × kKeptReports copies of "b", then one "c". The copies of "b" are printed
  // once, followed by a single count line that appears when the different notice "c" arrives.
  reporter.ErrorNotice("a", "1");
  for (size_t i = 0; i < 2 * kKeptReports; ++i) reporter.ErrorNotice("b", "2");
  reporter.ErrorNotice("c", "3");
  reporter.FlushRepeats();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "notice: a | 1\n"
            "notice: b | 2\n"
            "(the notice above repeated " + std::to_string(2 * kKeptReports - 1) + " more times)\n"
            "notice: c | 3\n");
  // Only the first kKeptReports notices are stored: "a" plus kKeptReports − 1 copies of "b". The
  // remaining kKeptReports + 2 are counted as dropped.
  ASSERT_EQ(reporter.Notices().size(), kKeptReports);
  EXPECT_EQ(reporter.Notices().front(), RuntimeReporter::Pair("a", "1"));
  EXPECT_EQ(reporter.Notices().back(), RuntimeReporter::Pair("b", "2"));
  EXPECT_EQ(reporter.DroppedNotices(), kKeptReports + 2);  // 2002 notices in all
}

// The player's language: the window's box shows the translation below the
// original, printed runs add a line after each one, and the records keep
// the originals.
TEST(RuntimeReporter, TranslationsGoBesideTheOriginals) {
  Translator translator;
  // Opens the English catalogue from the build folder's locale directory; if it cannot be opened,
  // the test stops here.
  ASSERT_TRUE(translator.Open("en", std::filesystem::path(LANTERN_BINARY_DIR) / "locale"));
  // Records every box shown; WaitForKey returns at once so the test never blocks.
  struct Boxes : Dialogs {
    std::vector<RuntimeReporter::Pair> shown;
    void MessageBox(std::string_view caption, std::string_view text) override {
      shown.emplace_back(caption, text);
    }
    void WaitForKey() override {}
  } boxes;
  Kit window;
  window.dialogs = &boxes;
  RuntimeReporter inWindow(window);
  inWindow.SetTranslator(&translator);
  inWindow.MessageBox(SystemText("読み込みエラー"), SystemText("基本情報データ Game.dat がありません"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The caption is joined with " / " and the text is placed after a blank line, the original
  // coming first in both.
  EXPECT_EQ(boxes.shown[0], RuntimeReporter::Pair("読み込みエラー / Read error",
                                                  "基本情報データ Game.dat がありません\n\n"
                                                  "The basic game data Game.dat is missing"));
  // The stored record keeps only the untranslated pair.
  EXPECT_EQ(inWindow.MessageBoxes()[0], RuntimeReporter::Pair("読み込みエラー", "基本情報データ Game.dat がありません"));
  // The last report in translated form joins caption and text with ": ".
  EXPECT_EQ(inWindow.TranslatedLastReport(), "Read error: The basic game data Game.dat is missing");

  Kit headless;
  headless.headless = true;
  RuntimeReporter printed(headless);
  printed.SetTranslator(&translator);
  ::testing::internal::CaptureStderr();
  printed.ErrorNotice(SystemText("基本情報データ Game.dat が破損しています"), "");
  // Only the second part has a translation, so the first part is repeated unchanged on the
  // translated line.
  printed.ErrorNotice(SystemText("勇者の剣"), SystemText("のフォントがありせんでした"));
  printed.ErrorNotice(SystemText("勇者の剣"), "");  // game text only: nothing to add
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "notice: 基本情報データ Game.dat が破損しています | \n"
            "translated notice: The basic game data Game.dat is damaged | \n"
            "notice: 勇者の剣 | のフォントがありせんでした\n"
            "translated notice: 勇者の剣 | This font was not found\n"
            "notice: 勇者の剣 | \n");
}

}  // namespace
}  // namespace lantern
