// The title bar, the drawn frames per second, the debug overlay and the
// variable dump of test play; normal play shows none of the test-play parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_fixtures.h"
#include "support/game_folder.h"
#include "platform/log_file.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"
#include "shell/diagnostics.h"
#include "input/input_state.h"
#include "support/fake_devices.h"

namespace lantern::testing {
namespace {

// Records each title it is given and counts presented frames; `PumpMessages` always returns false.
class RecordingWindow : public Window {
 public:
  void SetTitle(std::string_view utf8) override { titles.emplace_back(utf8); }
  void Present(const Surface&) override { ++presents; }
  bool PumpMessages() override { return false; }
  std::vector<std::string> titles;
  int presents = 0;
};

// Ignores message boxes and counts only the waits for a key.
class KeyCounter : public Dialogs {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void WaitForKey() override { ++waits; }
  int waits = 0;
};

struct DiagnosticsRun {
  // The kit receives pointers to members declared before `rt`; test play starts in title mode 1.
  explicit DiagnosticsRun(bool testPlay) {
    rt.testPlay = testPlay;
    rt.kit.clock = &clock;
    rt.kit.window = &window;
    rt.kit.dialogs = &keys;
    rt.gameInfo.strings[0] = "Demo";
    if (testPlay) rt.system.titleBarMode = 1;
  }
  // `count` drawn frames, `ms` apart.
  void Draw(int count, int ms = 16) {
    for (int i = 0; i < count; ++i) {
      clock.now += ms;
      // Of these frame figures, 12 is the one shown as the load value and load bar in the
      // test-play title.
      UpdateTitleBar(rt, state, {3, 12, 1, 0, 0});
    }
  }
  ManualClock clock;
  RecordingWindow window;
  KeyCounter keys;
  Runtime rt;
  TitleBarState state;
};

TEST(TitleBar, NormalPlayShowsThePlainTitleOnceAndStatisticsOnlyAfterF8) {
  DiagnosticsRun run(false);
  run.Draw(60);
  ASSERT_EQ(run.window.titles.size(), 1u);
  EXPECT_EQ(run.window.titles[0], "[ Demo ]  by  ZARN RPGエディター  [F8:情報変更]");
  run.rt.system.titleBarMode = 1;
  run.Draw(60);
  // Sixty more frames in mode 1 add two titles, one per 30 drawn frames.
  ASSERT_EQ(run.window.titles.size(), 3u);  // every 30th drawn frame
  EXPECT_EQ(run.window.titles[1], "FPS[描画64/内部FPS0] ﾌﾚｰﾑｽｷｯﾌﾟ(※F5)Lv0/5  (F8:情報変更)");
  run.rt.system.titleBarMode = 0;
  // Back in mode 0 the plain title is set again.
  run.Draw(2);
  EXPECT_EQ(run.window.titles.back(), run.window.titles[0]);
}

TEST(TitleBar, TestPlayShowsStatisticsEveryThirdDrawnFrame) {
  DiagnosticsRun run(true);
  run.rt.functionKeys.f5Level = 2;
  run.rt.input.mouseX = 100;
  run.rt.input.mouseY = 50;
  // Nine drawn frames give three titles; F5 level 2 appears as Skip2/5 and the mouse position
  // appears as X100 Y50.
  run.Draw(9);
  ASSERT_EQ(run.window.titles.size(), 3u);
  EXPECT_EQ(run.window.titles[0],
            "FPS[描画0(Skip2/5)/内部FPS0]ｽﾌﾟﾗｲﾄ0枚/ﾏｳｽ X100 Y50 / [Ev処理時間]=12||||||||||");
}

TEST(TitleBar, DrawnFramesPerSecondCountsAWholeSecond) {
  DiagnosticsRun run(false);
  run.Draw(1, 0);    // starts the count
  // 1 + 24 frames span only 960 ms, short of a second, so nothing is published yet.
  run.Draw(24, 40);  // 960 ms
  EXPECT_EQ(run.rt.engine.drawnFps, 0);
  // The 26th frame reaches 1000 ms, and all 26 counted frames become the rate.
  run.Draw(1, 40);   // 1000 ms: 26 frames counted
  EXPECT_EQ(run.rt.engine.drawnFps, 26);
  // Twenty frames of 50 ms make the next whole second, giving 20.
  run.Draw(20, 50);
  EXPECT_EQ(run.rt.engine.drawnFps, 20);
}

TEST(TitleBar, LoadBar) {
  EXPECT_EQ(LoadBar(0), "0");
  // The number comes first, then the symbols; 3 gives three bars, 16 gives 12 symbols and 36 gives
  // 17.
  EXPECT_EQ(LoadBar(3), "3|||");
  EXPECT_EQ(LoadBar(16), "16||||||||||■■");
  EXPECT_EQ(LoadBar(36), "36||||||||||■■■■■★★");
  // At most 22 symbols however long the frame took.
  EXPECT_EQ(LoadBar(100000), "100000||||||||||■■■■■★★★★★★★");
}

// The overlay of F8 held: test play only.
TEST(TitleBar, DebugOverlayOnlyInTestPlayWhileF8IsHeld) {
  for (bool testPlay : {false, true}) {
    DiagnosticsRun run(testPlay);
    run.rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
    // The screen starts black, so any pixel whose low 24 bits are not zero was drawn by the
    // overlay.
    run.rt.renderer.Clear(PackRgb(0, 0, 0));
    run.rt.input.fnHeld[kKeyF8] = true;
    run.Draw(1);
    int lit = 0;
    const Surface& screen = run.rt.renderer.Screen();
    // Only the top-left 200×16 area is searched for overlay pixels.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 200; ++x) lit += (screen.At(x, y) & 0xFFFFFF) != 0;
    EXPECT_EQ(lit > 0, testPlay);
  }
}

// Adds 15 types; type 14 holds the normal variables and type 4 the string variables, and their
// entry names label the dump lines.
Database DumpDatabase(int normalEntries, bool named) {
  Database sys = EmptyDatabase();
  for (int t = 0; t <= 14; ++t) AddType(sys, {{1000}}, {});
  sys.types[14].entryCount = normalEntries;
  sys.types[4].entryCount = named ? 1 : 0;
  if (named) {
    sys.definitions[14].entryNames = {"hp", "gold"};
    sys.definitions[4].entryNames = {"hero"};
  }
  return sys;
}

TEST(VariableDump, LinesNameEveryEntryOfTheSystemDatabase) {
  DiagnosticsRun run(true);
  run.rt.databases.system = DumpDatabase(2, true);
  // Index 2000001 is the second normal variable and 3000000 the first string variable, shown as
  // V0-01 and S00.
  WriteInt(run.rt, 2000001, 1234);
  WriteString(run.rt, 3000000, "Lan");
  run.rt.interpreter.locationMapEvent = 3;
  run.rt.interpreter.locationCommonEvent = -1;
  run.rt.interpreter.locationLine = 7;
  std::vector<std::string> lines;
  for (const std::string& l : VariableDumpLines(run.rt)) lines.push_back(SjisToUtf8(l));
  EXPECT_EQ(lines, (std::vector<std::string>{"Ev3 CommonEv-1 7行", "■通常変数-----", "■V0-00:    0(hp)",
                                             "■V0-01: 1234(gold)", "■文字列変数---", "●S00:Lan(hero)",
                                             "■ｼｽﾃﾑ変数-----", "■ｼｽﾃﾑ文字列(読み取り専用)---"}));
  run.rt.databases.system = DumpDatabase(0, false);
  // An empty database leaves the location line and four headings.
  EXPECT_EQ(VariableDumpLines(run.rt).size(), 5u);  // the location line and the headings
}

// Every page is presented and waits for a key; a dump that fits shows one.
TEST(VariableDump, PagesUntilTheLastColumnIsOnScreen) {
  // Ten entries fit on one page and 200 need two; each page is presented once and waits once.
  for (auto [entries, pages] : {std::pair{10, 1}, std::pair{200, 2}}) {
    DiagnosticsRun run(true);
    run.rt.databases.system = DumpDatabase(entries, false);
    ShowVariableDump(run.rt, run.state);
    EXPECT_EQ(run.window.presents, pages) << entries;
    EXPECT_EQ(run.keys.waits, pages) << entries;
  }
}

// The program itself: Log.txt is written in test play and only there.
TEST(TestPlayLog, WrittenInTestPlayOnly) {
  for (bool testPlay : {false, true}) {
    TempGame game;
    GameSpec spec;
    // A start outside the map makes the run write a notice to the log.
    spec.start = {1, 25, 5};  // outside the map: a notice to log
    WriteGame(game, spec);
    // Runs the built program headless for three frames; the extra argument asks for test play.
    const std::string cmd = "'" + std::string(LANTERN_BINARY_DIR) + "/lantern' --headless --frames 3 --game '" +
                            game.Root().string() + "'" + (testPlay ? " Test_Of_Main" : "") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto log = ReadWholeFile(game.Root() / "Log.txt");
    // Log.txt exists exactly when the run was a test play.
    ASSERT_EQ(log.has_value(), testPlay);
    if (!testPlay) continue;
    const std::string text(log->begin(), log->end());
    EXPECT_NE(text.find("test play of"), std::string::npos);
    EXPECT_NE(text.find("notice: "), std::string::npos) << text;
    EXPECT_NE(text.find("end of the run after 3 frames, exit status 0"), std::string::npos);
  }
}

// Headless runs stamp their log with the virtual clock, so identical runs
// write identical logs; the kit's clock may wrap.
TEST(TestPlayLog, StampsComeFromTheGivenClock) {
  struct Fixed : Clock {
    // Starts 256 ms before the 32-bit wrap, so adding 1500 wraps the clock to 1244.
    uint32_t now = 0xFFFFFF00u;
    uint32_t Millis() override { return now; }
    void Wait(int) override {}
  } clock;
  TempGame game;
  {
    // The scope closes the log before the file is read back.
    LogFile log;
    ASSERT_TRUE(log.Open(game.Root() / "Log.txt", &clock));
    log.Write("start");
    clock.now += 1500;
    log.Write("later");
  }
  auto log = ReadWholeFile(game.Root() / "Log.txt");
  ASSERT_TRUE(log.has_value());
  // Stamps count from the opening time, so the wrapped clock still reads 1500; each stamp is
  // right-aligned to eight characters.
  EXPECT_EQ(std::string(log->begin(), log->end()), "       0ms: start\n    1500ms: later\n");
}

}  // namespace
}  // namespace lantern::testing
