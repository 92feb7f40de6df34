/*
 * Tests the headless platform: ParseInputScript turns "frame action arguments" lines into events
 * ordered by frame, and HeadlessKit replays them as keyboard, pad, mouse, close and text-entry
 * input while also serving as Window, Clock and TextEntry. Input moves only when BeginFrame(frame)
 * applies every event up to that frame in order, so reads in between see one fixed state. The
 * clock moves only by OnLogicFrame, which keeps runs repeatable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/headless_kit.h"
#include "platform/headless/input_script.h"

namespace lantern {
namespace {

using Action = ScriptEvent::Action;

TEST(InputScript, ReadsEveryActionInFrameOrder) {
  std::vector<ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseInputScript("\xEF\xBB\xBF# comment\r\n"
                               "\n"
                               "  \t\n"
                               "7 mouse 320 -5\n"
                               "3 tap Z\r\n"
                               "4 down Pad2\n"
                               "5\tup\tMouseLeft  \n"
                               "6 wheel -2\n"
                               "8 text  名前 with  spaces \n"
                               "9 cancel\n"
                               "10 close\n",
                               ev, error))
      << error;
  struct Row {
    int64_t frame;
    Action action;
    int line;
  } want[] = {{3, Action::Down, 5}, {4, Action::Up, 5},  {4, Action::Down, 6},  {5, Action::Up, 7},
              {6, Action::Wheel, 8}, {7, Action::Mouse, 4}, {8, Action::Text, 9}, {9, Action::Cancel, 10},
              {10, Action::Close, 11}};
  ASSERT_EQ(ev.size(), std::size(want));
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].frame, want[i].frame) << i;
    EXPECT_EQ(ev[i].action, want[i].action) << i;
    EXPECT_EQ(ev[i].line, want[i].line) << i;
  }
  // Z is scan code 0x2C, the same code the key table gives.
  EXPECT_EQ(ev[0].key.code, 0x2Cu);
  EXPECT_EQ(ev[2].key.device, ScriptKey::Device::Pad);
  EXPECT_EQ(ev[2].key.code, 0x20u);
  // The wheel amount travels in x.
  EXPECT_EQ(ev[4].x, -2);
  EXPECT_EQ(ev[5].x, 320);
  EXPECT_EQ(ev[5].y, -5);
  // The text keeps its inner spaces, and only the ends are trimmed.
  EXPECT_EQ(ev[6].text, "名前 with  spaces");
}

TEST(InputScript, UnreadableLinesNameTheirNumberAndText) {
  // Each line breaks one rule: missing or non-numeric frame, negative, overflowing or fractional
  // frame, unknown action, missing or extra key, lower-case key, pad out of range, and wrong
  // argument counts for mouse, close and wheel.
  const char* bad[] = {
      "5",                  "x tap Z",      "-1 tap Z",         "5 jump Z",     "5 tap",
      "5 tap Z X",          "5 tap z",      "5 down Pad13",     "5 mouse 1",    "5 mouse a b",
      "5 close now",        "5 wheel",      "99999999999999999999 tap Z", "1.5 tap Z", "5 mouse 1 2 3",
  };
  for (const char* line : bad) {
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(ParseInputScript(std::string("# first\n1 tap A\n") + line + "\n", ev, error)) << line;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find(line), std::string::npos) << error;
    EXPECT_TRUE(ev.empty());
  }
}

class HeadlessKitTest : public ::testing::Test {
 protected:
  void Load(const char* script) {
    std::string error;
    ASSERT_TRUE(kit.LoadInputScriptText(script, error)) << error;
  }
  uint8_t Key(uint8_t code) {
    // A fresh zeroed array each call, so only what ReadKeyboard sets is seen.
    std::array<uint8_t, 256> keys{};
    kit.ReadKeyboard(keys);
    return keys[code];
  }
  HeadlessKit kit;
};

TEST_F(HeadlessKitTest, TapHoldsForExactlyOneFrame) {
  Load("3 tap Z\n5 down Enter\n8 up Enter\n10 tap X\n11 tap X\n");
  struct Row {
    int64_t frame;
    uint8_t z, enter, x;
  } rows[] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 0}, {4, 0, 0, 0}, {5, 0, 1, 0}, {7, 0, 1, 0},
              {8, 0, 0, 0}, {10, 0, 0, 1}, {11, 0, 0, 1}, {12, 0, 0, 0}};
  for (auto r : rows) {
    kit.BeginFrame(r.frame);
    EXPECT_EQ(Key(0x2C), r.z) << "frame " << r.frame;
    EXPECT_EQ(Key(0x1C), r.enter) << "frame " << r.frame;
    EXPECT_EQ(Key(0x2D), r.x) << "frame " << r.frame;
  }
}

TEST_F(HeadlessKitTest, SkippedFramesStillApplyEveryEventInOrder) {
  Load("2 down A\n3 up A\n4 down Pad1\n4 down PadUp\n6 mouse 10 20\n6 down MouseRight\n6 wheel 3\n");
  kit.BeginFrame(0);
  // Jumping from frame 0 to 10 still applies A's press and release, leaving A up.
  kit.BeginFrame(10);
  EXPECT_EQ(Key(0x1E), 0);
  // Pad1 (0x10) and PadUp (8) combine to 0x18.
  EXPECT_EQ(kit.ReadPad(), 0x18u);
  MouseState m = kit.ReadMouse();
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 20);
  // MouseRight is button bit 2.
  EXPECT_EQ(m.buttons, 2);
  EXPECT_EQ(m.wheel, 3);
  EXPECT_EQ(kit.ReadMouse().wheel, 0);  // the wheel is read once
}

TEST_F(HeadlessKitTest, CloseIsReportedFromItsFrameOn) {
  Load("5 close\n");
  Window& window = kit;
  for (int f = 0; f < 5; ++f) {
    kit.BeginFrame(f);
    // PumpMessages reports true once the close frame is reached and stays true after.
    EXPECT_FALSE(window.PumpMessages()) << f;
  }
  kit.BeginFrame(5);
  EXPECT_TRUE(window.PumpMessages());
  kit.BeginFrame(6);
  EXPECT_TRUE(window.PumpMessages());
}

TEST_F(HeadlessKitTest, ClockMovesOnlyByLogicFrames) {
  Clock& clock = kit;
  EXPECT_EQ(clock.Millis(), 0u);
  clock.OnLogicFrame(17);
  clock.Wait(1000);
  clock.OnLogicFrame(17);
  // 17 + 17 = 34; Wait(1000) added nothing. A further 33 gives 67.
  EXPECT_EQ(clock.Millis(), 34u);
  clock.OnLogicFrame(33);
  EXPECT_EQ(clock.Millis(), 67u);
}

TEST_F(HeadlessKitTest, MessageBoxPrintsOneLineAndKeepsTheLastFrame) {
  std::vector<std::string> lines;
  kit.SetLineSink([&](std::string_view l) { lines.emplace_back(l); });
  kit.MessageBox("題名", "一行目\n二行目\r\n三");
  ASSERT_EQ(lines.size(), 1u);
  // LF and CRLF both become a literal "\n", so the message stays on one line after "msgbox: title
  // | ".
  EXPECT_EQ(lines[0], "msgbox: 題名 | 一行目\\n二行目\\n三");
  // The separator stays even when the text is empty.
  EXPECT_EQ(DiagnosticLine("notice", "a", ""), "notice: a | ");

  EXPECT_EQ(kit.LastFrame().width, 0);
  Surface frame(640, 480, 0xFF112233u);
  kit.Present(frame);
  EXPECT_EQ(&kit.LastFrame(), &frame);  // the presented buffer itself, not a copy
  EXPECT_EQ(kit.LastFrame().At(0, 0), 0xFF112233u);
  EXPECT_EQ(kit.Interfaces().headless, true);
}

TEST_F(HeadlessKitTest, TextEntryFinishesAtOnceUnlessScripted) {
  TextEntry& entry = kit;
  kit.BeginFrame(0);
  entry.Begin(10, true, {});
  // With no script, Begin finishes at once with empty text and no cancel.
  EXPECT_FALSE(entry.Active());
  EXPECT_EQ(entry.Text(), "");
  EXPECT_FALSE(entry.Cancelled());
  entry.End();
}

TEST_F(HeadlessKitTest, ScriptedTextEntriesAnswerFieldsInOrder) {
  Load("5 text あいうえおか\n8 cancel\n9 cancel\n");
  TextEntry& entry = kit;
  kit.BeginFrame(1);
  entry.Begin(6, true, {});  // 6 bytes: three double-byte characters
  for (int f = 1; f < 5; ++f) {
    kit.BeginFrame(f);
    EXPECT_TRUE(entry.Active()) << f;
  }
  kit.BeginFrame(5);
  EXPECT_FALSE(entry.Active());
  // "あいうえおか" is cut to the 6-byte limit, leaving three characters.
  EXPECT_EQ(entry.Text(), "あいう");
  EXPECT_FALSE(entry.Cancelled());
  entry.End();

  kit.BeginFrame(20);  // answered late: the next field takes it at once
  entry.Begin(6, true, {});
  EXPECT_FALSE(entry.Active());
  // The cancel from frame 8 answers this field.
  EXPECT_TRUE(entry.Cancelled());
  // The cancel from frame 9 meets a field that cannot be cancelled, so it confirms empty text
  // instead.
  entry.Begin(6, false, {});  // cannot be cancelled: confirmed empty
  EXPECT_FALSE(entry.Active());
  EXPECT_FALSE(entry.Cancelled());
  entry.Begin(6, true, {});  // nothing left in the script
  EXPECT_FALSE(entry.Active());
  EXPECT_FALSE(entry.Cancelled());
}

TEST_F(HeadlessKitTest, ScriptFilesLoadOrReportWhy) {
  std::string error;
  EXPECT_FALSE(kit.LoadInputScript("/nonexistent/input.txt", error));
  // The error names the file that could not be read.
  EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos);

  auto path = std::filesystem::temp_directory_path() / "lantern_headless_script_test.txt";
  std::ofstream(path) << "1 tap Space\n2 bogus\n";
  EXPECT_FALSE(kit.LoadInputScript(path, error));
  // The bad action is on the second line, and the error says so.
  EXPECT_NE(error.find("line 2"), std::string::npos);
  // ofstream truncates by default, so the script is replaced with one good line.
  std::ofstream(path) << "1 tap Space\n";
  EXPECT_TRUE(kit.LoadInputScript(path, error)) << error;
  std::filesystem::remove(path);
  kit.BeginFrame(1);
  // Space is scan code 0x39, held on frame 1.
  EXPECT_EQ(Key(0x39), 1);
}

}  // namespace
}  // namespace lantern
