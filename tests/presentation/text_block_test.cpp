// The text block: reveal, markers armed by the draw pass, line tables, and
// texts that end inside a marker or a double-byte character.
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text/text_block.h"
#include "presentation/text/text_fonts.h"
#include "support/recording_reporter.h"
#include "support/text_env_fixture.h"

namespace lantern {
namespace {

struct TextFixture : testing::TextEnvFixture {
  testing::RecordingReporter reporter;

  // The reporter is a fixture member, so notices from drawing or font lookups through env collect
  // here, where tests can count them.
  TextFixture() { env.reporter = &reporter; }

  TextBlock Block(std::string text, bool choice = false) {
    TextBlock b;
    b.choiceWindow = choice;
    b.source = std::move(text);
    // Measuring right away fills the line table, widest and any speed set by markers before a test
    // reveals or draws.
    MeasureText(b, env);
    return b;
  }
};

// The explicit length of 1 keeps the 0x01 byte, and the parameter bytes follow the code raw.
std::string Marker(uint8_t code, std::string params = {}) { return std::string("\x01", 1) + char(code) + params; }

TEST(TextBlock, RevealsSpeedOver30BytesPerFrameUnit) {
  struct Row {
    double speed;
    int divider;
    double perFrame;
  } rows[] = {{30, 1, 1.0}, {60, 1, 2.0}, {30, 2, 2.0}, {120, 1, 4.0}};
  for (const Row& row : rows) {
    TextBlock b;
    b.source = "abcdefgh";
    ResetTextBlock(b);
    b.speed = row.speed;
    UpdateReveal(b, row.divider);
    EXPECT_DOUBLE_EQ(b.revealed, row.perFrame) << row.speed << " " << row.divider;
    EXPECT_DOUBLE_EQ(b.prevRevealed, 0.0);
  }
}

TEST(TextBlock, PauseHoldsTheRevealFor16FrameUnits) {
  for (int divider : {1, 2}) {
    TextFixture f;
    f.env.frameDivider = divider;
    TextBlock b = f.Block("a" + Marker(14) + "bc");
    b.speed = 30;
    int frames = 0;
    // At speed 30 one update reveals byte 0, so the draw that follows reaches the pause marker and
    // arms it.
    UpdateReveal(b, divider);
    DrawText(b, f.env);  // passes the pause marker at byte 1
    ASSERT_EQ(b.pauseRemaining, 16);
    const double held = b.revealed;
    while (b.revealed == held) {
      UpdateReveal(b, divider);
      ++frames;
    }
    // At divider 2, the 16 units last 8 frames. The extra frame is the one where the reveal moves
    // again, so the loop counts 16 / 2 + 1 = 9.
    EXPECT_EQ(frames, 16 / divider + 1) << divider;
  }
}

TEST(TextBlock, KeyStopHoldsUntilReleasedAndIsNotArmedTwice) {
  TextFixture f;
  TextBlock b = f.Block("ab" + Marker(15) + "cd");
  // At 120, one update reveals 4 bytes, which covers "ab" and the two-byte marker at 2–3. The draw
  // arms the stop at position 3.
  b.speed = 120;
  UpdateReveal(b, 1);
  DrawText(b, f.env);
  EXPECT_TRUE(b.keyStopActive);
  EXPECT_EQ(b.keyStopPos, 3);
  UpdateReveal(b, 1);
  // While the stop is active the reveal stays at 4.0 and does not rise to 8.
  EXPECT_DOUBLE_EQ(b.revealed, 4.0);
  // Clearing the flag stands for the key release. The next draw passes the same marker without
  // arming it again.
  b.keyStopActive = false;
  UpdateReveal(b, 1);
  DrawText(b, f.env);
  EXPECT_FALSE(b.keyStopActive);
  EXPECT_TRUE(FullyShown(b));
  // The choice window never stops for a key.
  TextBlock c = f.Block("ab" + Marker(15) + "cd", true);
  // Revealing far past the end makes the draw pass the marker at once.
  c.revealed = 100;
  DrawText(c, f.env);
  EXPECT_FALSE(c.keyStopActive);
}

TEST(TextBlock, SpeedMarkersActInTheMeasurePassAndZeroMeansSystemVariable11) {
  TextFixture f;
  f.env.markerSpeed = 7;
  TextBlock b;
  b.speed = 120;
  // 0xFF 0xFF is how the text codes encode a speed of 0, so env.markerSpeed supplies 7 here.
  b.source = "a" + Marker(12, std::string("\xFF\xFF", 2)) + "b";
  MeasureText(b, f.env);
  EXPECT_DOUBLE_EQ(b.speed, 7.0);
  // The measure pass leaves one frame unit revealed at the new speed: 7 / 30.
  EXPECT_DOUBLE_EQ(b.revealed, 7.0 / 30.0);
}

TEST(TextBlock, EmptyLinesKeepTheFontHeightInMessagesAndZeroInChoices) {
  TextFixture f;
  TextBlock message = f.Block("a\n\nb");
  TextBlock choice = f.Block("a\n\nb\n", true);
  ASSERT_EQ(message.lines.size(), 3u);
  EXPECT_EQ(message.lines[1].height, 0);  // no character recorded on it
  // The empty line still moves the pen by the font size.
  EXPECT_EQ(message.lines[2].top, message.lines[0].height + 6 + 22);
  EXPECT_EQ(choice.lines[2].top, choice.lines[0].height + 6);
}

TEST(TextBlock, LetterSpacingMarkersNarrowTheLineAndZeroLeavesIt) {
  TextFixture f;
  const int plain = f.Block("abcd").lines[0].width;
  EXPECT_EQ(f.Block(Marker(7, "\xFF") + "abcd").lines[0].width, plain);
  // 0xFF is the encoded 0, which leaves the width unchanged. A spacing of 2 takes 2 pixels from
  // each of the 4 characters, 8 in all.
  EXPECT_EQ(f.Block(Marker(7, "\x02") + "abcd").lines[0].width, plain - 8);
}

TEST(TextBlock, TextsCutInsideAMarkerOrACharacterEndThere) {
  TextFixture f;
  const std::string texts[] = {
      "ab\x01",                 // marker without its code
      "ab" + Marker(12, "\x01"),  // speed marker missing a parameter byte
      "ab\x82",                 // lead byte at the end
      "ab" + Marker(9) + "base",      // ruby without ","
      "ab" + Marker(9) + "base,ru",   // ruby without "]"
  };
  for (const std::string& t : texts) {
    TextBlock b = f.Block(t);
    b.revealed = 1000;
    DrawText(b, f.env);
    EXPECT_GE(b.lines.size(), 1u);
    EXPECT_GT(b.widest, 0);
  }
  EXPECT_EQ(VisibleText("ab\x82"), "ab");
  // The colour marker's parameter byte vanishes, marker 1 becomes a backslash and the trailing
  // lone 0x01 is dropped.
  EXPECT_EQ(VisibleText("a" + Marker(2, "\x03") + "b" + Marker(1) + "c\x01"), "ab\\c");
}

TEST(TextBlock, RubyRaisesTheRevealPastItAndLeavesThePenAfterTheBase) {
  TextFixture f;
  const std::string text = Marker(9) + "ab,xyz]c";
  TextBlock ruby = f.Block(text);
  TextBlock plain = f.Block("abc");
  EXPECT_EQ(ruby.lines[0].width, plain.lines[0].width);
  // The bytes are marker 0–1, "ab" 2–3, "," 4, "xyz]" 5–8 and "c" 9. Drawing at 4 pushes the
  // reveal to at least 9, past the whole ruby.
  ruby.revealed = 4;  // up to the ","
  DrawText(ruby, f.env);
  EXPECT_GE(ruby.revealed, 9.0);
}

TEST(TextColours, EmptyTableIsWhiteAndNumbersAreClamped) {
  ColourTable table;
  Database none;
  none.types.clear();
  // An unbuilt table with no database types falls back to white.
  EXPECT_EQ(TextColour(table, none, 5), PackRgb(255, 255, 255));
  ColourTable filled;
  filled.built = true;
  filled.colours = {PackRgb(1, 2, 3), PackRgb(4, 5, 6)};
  // Out-of-range numbers clamp: -3 takes the first colour and 9 takes the last.
  EXPECT_EQ(TextColour(filled, none, -3), PackRgb(1, 2, 3));
  EXPECT_EQ(TextColour(filled, none, 9), PackRgb(4, 5, 6));
}

TEST(TextFonts, SizesAreLimitedAndMovedOnTheOldWindowsFamily) {
  // With these arguments, 1 rises to 7 and 300 falls to 129. With a third argument of 1 instead of
  // 2, 22 becomes 21.
  EXPECT_EQ(NormaliseFontSize(1, 32, 2), 7);
  EXPECT_EQ(NormaliseFontSize(300, 32, 2), 129);
  EXPECT_EQ(NormaliseFontSize(100, 16, 2), 80);
  EXPECT_EQ(NormaliseFontSize(22, 32, 1), 21);
  EXPECT_EQ(NormaliseFontSize(22, 32, 2), 22);
  EXPECT_EQ(NormaliseFontSize(5, 16, 1), 6);
}

TEST(TextFonts, AMissingFontIsReportedOnceAndReplaced) {
  TextFixture f;
  f.manager.names[1] = Utf8ToSjis("NoSuchFontAnywhere");
  EXPECT_GE(GetFont(f.manager, f.fonts, &f.reporter, 1, 22, false), 0);
  // A second size for the same missing font adds no notice, because the name slot has already been
  // replaced by the fallback.
  EXPECT_GE(GetFont(f.manager, f.fonts, &f.reporter, 1, 30, false), 0);
  ASSERT_EQ(f.reporter.notices.size(), 1u);
  EXPECT_EQ(f.reporter.notices[0].first, "NoSuchFontAnywhere");
  EXPECT_EQ(f.manager.names[1], Utf8ToSjis("ＭＳ ゴシック"));
  // Numbers outside 0–3 use font 0.
  EXPECT_EQ(GetFont(f.manager, f.fonts, &f.reporter, 9, 22, false), GetFont(f.manager, f.fonts, &f.reporter, 0, 22, false));
}

}  // namespace
}  // namespace lantern
