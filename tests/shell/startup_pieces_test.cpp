// The small pieces of start-up: the command line, the random generator and
// the error notice's layout and pixels.
#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/error_notice.h"
#include "variables/game_random.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// argv starts with a program name, as a real command line does. The vector taken by value keeps
// its strings alive for the call. `error` receives the message only when parsing fails.
CommandLine Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::vector<char*> argv{const_cast<char*>("lantern")};
  for (auto& a : args) argv.push_back(a.data());
  CommandLine cl;
  std::string e;
  bool ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl, e);
  if (error) *error = ok ? "" : e;
  return cl;
}

TEST(CommandLine, TestPlayOnlyForExactlyTheOneWord) {
  struct Row {
    std::vector<std::string> words;
    bool testPlay;
  } rows[] = {{{}, false},
              {{"Test_Of_Main"}, true},
              {{"--headless", "Test_Of_Main"}, true},
              {{"Test_Of_Main", "x"}, false},
              {{"x", "Test_Of_Main"}, false},
              {{"test_of_main"}, false},
              {{"Test_Of_Main2"}, false}};
  // Test play is set only when "Test_Of_Main" is the single plain word, matched case-sensitively
  // and in full; an option such as --headless before it does not count.
  for (const Row& r : rows) EXPECT_EQ(Parse(r.words).testPlay, r.testPlay) << ::testing::PrintToString(r.words);
}

TEST(CommandLine, OptionsAndTheirErrors) {
  CommandLine cl = Parse({"--game", "g", "--frames", "10", "--dump", "d.json", "--screenshot", "s.png", "--headless"});
  EXPECT_EQ(cl.gameDir, "g");
  EXPECT_EQ(cl.frames, 10);
  EXPECT_EQ(cl.dumpPath, "d.json");
  EXPECT_TRUE(cl.headless);
  std::string error;
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--frames", "ten"}, {"--frames", "-1"}, {"--frames", "5x"}, {"--frames"}, {"--nonsense"}}) {
    Parse(bad, &error);
    EXPECT_FALSE(error.empty()) << ::testing::PrintToString(bad);
  }
  Parse({"--frames", "ten"}, &error);
  EXPECT_NE(error.find("--frames needs a whole number"), std::string::npos);
}

TEST(GameRandom, ModesAdvanceReadAndSetFromAClockSeed) {
  GameRandom random;
  EXPECT_EQ(random(GameRandom::kRead, 0, 1234), 1234u);  // seeded from the clock on first use
  // Each step multiplies the state by 1103515245 and adds 94123 in wrapping 32-bit arithmetic,
  // then shifts right by 4; the shifted result becomes the value returned.
  uint32_t next = (1234u * 1103515245u + 94123u) >> 4;
  EXPECT_EQ(random(GameRandom::kAdvance, 0, 9999), next);  // later clock values are ignored
  EXPECT_EQ(random(GameRandom::kSet, 77, 0), 77u);
  EXPECT_EQ(random(GameRandom::kAdvance, 0, 0), (77u * 1103515245u + 94123u) >> 4);
  GameRandom fresh;
  EXPECT_EQ(fresh(GameRandom::kSet, 5, 1234), 5u);  // the first call seeds, then sets
}

TEST(ErrorNotice, LayoutAtBothTileSizes) {
  struct Row {
    int t, s, w1, w2;
    ErrorNoticeLayout want;
  } rows[] = {
      // The second line sits at ⌊T × 7.7⌋ × S.
      {32, 1, 100, 40, {16, 192, 640, 256, 270, 224, 300, 246}},
      {16, 2, 100, 40, {16, 192, 640, 256, 270, 204, 300, 226}},  // lifted by 20
      {16, 1, 101, 0, {8, 96, 320, 128, 110, 102, 160, 113}},     // lifted by 10
  };
  for (const Row& r : rows) {
    // The lines are centred in the box: in the first row (640 − 100) / 2 = 270 and (640 − 40) / 2
    // = 300. In the second row ⌊16 × 7.7⌋ × 2 = 246, and 246 − 20 gives 226.
    ErrorNoticeLayout l = LayoutErrorNotice(r.t, r.s, r.w1, r.w2);
    EXPECT_EQ(l.fontSize, r.want.fontSize);
    EXPECT_EQ(l.boxTop, r.want.boxTop);
    EXPECT_EQ(l.boxRight, r.want.boxRight);
    EXPECT_EQ(l.boxBottom, r.want.boxBottom);
    EXPECT_EQ(l.line1X, r.want.line1X) << r.t << "/" << r.s;
    EXPECT_EQ(l.line1Y, r.want.line1Y) << r.t << "/" << r.s;
    EXPECT_EQ(l.line2X, r.want.line2X) << r.t << "/" << r.s;
    EXPECT_EQ(l.line2Y, r.want.line2Y) << r.t << "/" << r.s;
  }
}

// At both tile sizes the band covers screen rows 192 to 255 across the full width of 640 pixels,
// so 16-pixel tiles drawn at scale 2 land on the same pixels as 32-pixel tiles.
TEST(ErrorNotice, DrawsTheBandAndWhiteTextOnly) {
  for (int tile : {32, 16}) {
    Runtime rt;
    rt.tileSize = tile;
    rt.drawScale = tile == 16 ? 2 : 1;
    // A blue background separates untouched pixels from the band's colour and from the white text.
    rt.renderer.Clear(PackRgb(0, 0, 255));
    DrawErrorNotice(rt, "Error", "line two");
    const Surface& s = rt.renderer.Screen();
    EXPECT_EQ(s.At(0, 191), PackRgb(0, 0, 255));
    EXPECT_EQ(s.At(0, 192), PackRgb(90, 0, 0));
    EXPECT_EQ(s.At(639, 255), PackRgb(90, 0, 0));
    EXPECT_EQ(s.At(0, 256), PackRgb(0, 0, 255));
    int white = 0;
    for (int y = 192; y < 256; ++y)
      for (int x = 0; x < 640; ++x) white += s.At(x, y) == PackRgb(255, 255, 255);
    EXPECT_GT(white, 20) << "tile " << tile;
  }
}

}  // namespace
}  // namespace lantern
