#include "platform/screen_fit.h"

#include <gtest/gtest.h>

namespace lantern {
namespace {

TEST(ScreenFit, EachScalingModeFillsTheWindowItsWay) {
  using S = ScreenScale;
  struct Row {
    S scale;
    int outW, outH;
    ScreenRect want;
  } rows[] = {
      {S::Integer, 640, 480, {0, 0, 640, 480}},
      {S::Integer, 1920, 1080, {320, 60, 1280, 960}},  // 2x; 2.25x would not be whole
      {S::Integer, 1366, 768, {363, 144, 640, 480}},   // 1x: nothing larger is whole
      {S::Integer, 1279, 2000, {319, 760, 640, 480}},  // one pixel short of 2x
      {S::Integer, 320, 300, {0, 30, 320, 240}},       // smaller than the frame: scaled down
      {S::Aspect, 1920, 1080, {240, 0, 1440, 1080}},
      {S::Aspect, 1366, 768, {171, 0, 1024, 768}},
      {S::Aspect, 800, 480, {80, 0, 640, 480}},        // pillar box
      {S::Aspect, 640, 600, {0, 60, 640, 480}},        // letter box
      {S::Aspect, 1000, 1000, {0, 125, 1000, 750}},
      {S::SharpBilinear, 1366, 768, {171, 0, 1024, 768}},
      {S::Stretch, 1366, 768, {0, 0, 1366, 768}},
      {S::Stretch, 100, 900, {0, 0, 100, 900}},
      {S::Aspect, 0, 480, {0, 0, 0, 0}},
      {S::Stretch, 640, 0, {0, 0, 0, 0}},
  };
  for (auto r : rows) {
    ScreenRect got = FitScreen(r.outW, r.outH, 640, 480, r.scale);
    const std::string where = std::to_string(static_cast<int>(r.scale)) + " in " + std::to_string(r.outW) + "x" +
                              std::to_string(r.outH);
    EXPECT_EQ(got.x, r.want.x) << where;
    EXPECT_EQ(got.y, r.want.y) << where;
    EXPECT_EQ(got.w, r.want.w) << where;
    EXPECT_EQ(got.h, r.want.h) << where;
  }
}

// Sharp bilinear blows the frame up by the smallest whole factor that covers
// the window's rectangle, so the smooth scale only ever shrinks.
TEST(ScreenFit, SharpBilinearPrescalesByTheFactorThatCoversTheRectangle) {
  struct Row {
    ScreenRect fit;
    int factor;
  } rows[] = {
      {{0, 0, 1024, 768}, 2},   // 1.6x
      {{0, 0, 1440, 1080}, 3},  // 2.25x
      {{0, 0, 1280, 960}, 1},   // a whole factor: nearest alone keeps pixels even
      {{0, 0, 640, 480}, 1},
      {{0, 0, 320, 240}, 1},    // smaller: a smooth scale down needs no blow-up
      {{0, 0, 6500, 4875}, 8},  // 10.2x: at most 8
  };
  for (auto r : rows) EXPECT_EQ(SharpPrescale(r.fit, 640, 480), r.factor) << r.fit.w << "x" << r.fit.h;
  EXPECT_EQ(SharpPrescale({0, 0, 1024, 768}, 0, 480), 1);
}

// The mouse maps through the rectangle of the mode in use.
TEST(ScreenFit, MapsPointsBothWaysInEveryMode) {
  using S = ScreenScale;
  struct Case {
    S scale;
    int outW, outH, ox, oy, fx, fy;
  } cases[] = {
      {S::Integer, 1920, 1080, 320, 60, 0, 0},      // 2x at (320, 60)
      {S::Integer, 1920, 1080, 1599, 1019, 639, 479},
      {S::Integer, 1920, 1080, 319, 59, -1, -1},    // in the border: just outside
      {S::Stretch, 1280, 480, 1279, 479, 639, 479}, // x and y scale apart
      {S::Stretch, 1280, 480, 640, 240, 320, 240},
      {S::Aspect, 1280, 480, 320, 0, 0, 0},         // pillar box: x 320..959
      {S::Aspect, 1280, 480, 1279, 0, 959, 0},      // right of the frame
  };
  for (const Case& c : cases) {
    const ScreenRect fit = FitScreen(c.outW, c.outH, 640, 480, c.scale);
    int fx, fy;
    OutputToFrame(fit, 640, 480, c.ox, c.oy, fx, fy);
    EXPECT_EQ(fx, c.fx) << c.ox << "," << c.oy;
    EXPECT_EQ(fy, c.fy) << c.ox << "," << c.oy;
    for (int x : {0, 1, 100, 639}) {
      int ox, oy;
      FrameToOutput(fit, 640, 480, x, x % 480, ox, oy);
      OutputToFrame(fit, 640, 480, ox, oy, fx, fy);
      EXPECT_EQ(fx, x);
      EXPECT_EQ(fy, x % 480);
    }
  }
  int fx, fy;
  OutputToFrame(ScreenRect{}, 640, 480, 5, 5, fx, fy);
  EXPECT_EQ(fx, 0);
}

}  // namespace
}  // namespace lantern
