#include "platform/screen_fit.h"

#include <gtest/gtest.h>

namespace lantern {
namespace {

TEST(ScreenFit, KeepsTheAspectAndPrefersWholeFactors) {
  struct Row {
    int outW, outH;
    ScreenRect want;
  } rows[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},  // 2x fills 89 %: whole factor
      {1366, 768, {171, 0, 1024, 768}},    // 1x would fill 62 %: stretched
      {800, 480, {80, 0, 640, 480}},       // pillar box
      {640, 600, {0, 60, 640, 480}},       // letter box
      {320, 240, {0, 0, 320, 240}},        // smaller than the frame
      {0, 480, {0, 0, 0, 0}},
  };
  for (auto r : rows) {
    ScreenRect got = FitScreen(r.outW, r.outH, 640, 480);
    EXPECT_EQ(got.x, r.want.x) << r.outW << "x" << r.outH;
    EXPECT_EQ(got.y, r.want.y) << r.outW << "x" << r.outH;
    EXPECT_EQ(got.w, r.want.w) << r.outW << "x" << r.outH;
    EXPECT_EQ(got.h, r.want.h) << r.outW << "x" << r.outH;
  }
}

TEST(ScreenFit, MapsPointsBothWays) {
  ScreenRect fit = FitScreen(1920, 1080, 640, 480);  // 2x at (320, 60)
  int fx, fy;
  OutputToFrame(fit, 640, 480, 320, 60, fx, fy);
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 0);
  OutputToFrame(fit, 640, 480, 1599, 1019, fx, fy);
  EXPECT_EQ(fx, 639);
  EXPECT_EQ(fy, 479);
  OutputToFrame(fit, 640, 480, 319, 59, fx, fy);  // in the border: just outside
  EXPECT_EQ(fx, -1);
  EXPECT_EQ(fy, -1);
  for (int x : {0, 1, 100, 639}) {
    int ox, oy;
    FrameToOutput(fit, 640, 480, x, x % 480, ox, oy);
    OutputToFrame(fit, 640, 480, ox, oy, fx, fy);
    EXPECT_EQ(fx, x);
    EXPECT_EQ(fy, x % 480);
  }
  OutputToFrame(ScreenRect{}, 640, 480, 5, 5, fx, fy);
  EXPECT_EQ(fx, 0);
}

}  // namespace
}  // namespace lantern
