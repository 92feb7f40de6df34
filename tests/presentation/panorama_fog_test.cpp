// The panorama and the fog: loading from system database type 13 with its
// notices, drift, the camera share, wrapping, the fog's blend modes, and
// settings from scripts that would overflow or divide by zero.
#include "presentation/scene/panorama_fog.h"

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "presentation/scene/map_draw.h"
#include "map/map_state.h"
#include "platform/render/png_writer.h"
#include "runtime/runtime.h"
#include "support/golden_frames.h"
#include "support/map_scene_fixture.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::Mix;
using testing::Painter;
using testing::Pattern;
using testing::RecordingReporter;
using testing::SameFrame;
using testing::TempGame;

// Pixel (x, y) of a generated layer image: every pixel distinct enough to
// show any shift.
uint32_t SkyPixel(int x, int y) { return PackRgb(x * 7 + y, y * 5 + x / 3, (x ^ y) * 3); }
uint32_t FogPixel(int x, int y) { return PackRgb(200 - x, 100 + y, (x * y) & 255); }

Surface Generated(int w, int h, uint32_t (*pixel)(int, int)) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.At(x, y) = pixel(x, y);
  return s;
}

struct LayerTest : testing::MapSceneFixture {
  LayerTest() {
    rt.engine = DefaultEngineValues(t);
    sw = 640 / s;
    sh = 480 / s;
    game.Write("Data\\sky.png", EncodePng(Generated(sw, sh, SkyPixel), false));
    game.Write("Data\\fog.png", EncodePng(Generated(64, 48, FogPixel), false));
    Database& sys = rt.databases.system;
    sys = testing::EmptyDatabase();
    for (int type = 0; type < 13; ++type) testing::AddType(sys, {{2000}}, {{std::string()}});
    testing::AddType(sys, {{2000}, {1000}, {1001}, {1002}},
                     {{std::string("sky.png"), 0, 0, 0},
                      {std::string("sky.png"), 8, 0, 2},
                      {std::string("fog.png"), 0, 0, 0},
                      {std::string("gone.png"), 3, 4, 1}});
    MapState& map = rt.map;
    map.mapNumber = 1;
    map.data.width = 40;
    map.data.height = 30;
    for (auto& layer : map.data.layers) layer.assign(40 * 30, 100000);
  }
  // The sky shifted right by u and down by v (unscaled pixels), one copy.
  void PaintSky(Painter& p, int u, int v) {
    p.Paint([&](int x, int y) { return SkyPixel(((x - u) % sw + sw) % sw, ((y - v) % sh + sh) % sh); }, sw, sh, 0, 0);
  }

  int sw = 0, sh = 0;
};

TEST_P(LayerTest, FixedDriftingAndFollowingTheCamera) {
  rt.engine.panoramaImage = 0;
  Painter fixed(s);
  PaintSky(fixed, 0, 0);
  EXPECT_TRUE(SameFrame(Draw(), fixed.Frame(), Name("panorama-fixed")));
  EXPECT_TRUE(SameFrame(Draw(), fixed.Frame(), Name("panorama-fixed-again")));

  // Image 1: speed 8 (one pixel a frame at 60 fps), divisor 2.
  rt.engine.panoramaImage = 1;
  for (int frame = 1; frame <= 3; ++frame) {
    Painter p(s);
    PaintSky(p, frame, 0);
    EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("panorama-drift-" + std::to_string(frame))));
  }
  EXPECT_EQ(rt.engine.panoramaSpeedX, 8);
  EXPECT_EQ(rt.engine.panoramaDivisor, 2);
  // The camera 32 pixels right moves the panorama 16 pixels left.
  rt.map.cameraX = 4 * 32;
  Painter p(s);
  PaintSky(p, 4 - 16, 0);
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("panorama-camera")));
  // At 30 frames per second the drift doubles.
  rt.frameDivider = 2;
  Painter q(s);
  PaintSky(q, 6 - 16, 0);
  EXPECT_TRUE(SameFrame(Draw(), q.Frame(), Name("panorama-30fps")));
  EXPECT_TRUE(reporter.notices.empty());
}

TEST_P(LayerTest, FogInEachBlendModeOverThePanorama) {
  rt.engine.panoramaImage = 0;
  rt.engine.fogImage = 2;
  const struct {
    int blend;
    Mix mix;
  } modes[] = {{-3, Mix::Alpha}, {0, Mix::Alpha}, {1, Mix::Add}, {2, Mix::Subtract}, {3, Mix::Multiply}, {9, Mix::Multiply}};
  for (const auto& m : modes) {
    for (int opacity : {128, 300}) {
      rt.engine.fogBlend = m.blend;
      rt.engine.fogOpacity = opacity;
      Painter p(s);
      PaintSky(p, 0, 0);
      p.Paint([](int x, int y) { return FogPixel(x, y); }, 64, 48, 0, 0, m.mix, std::min(opacity, 255));
      EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("fog-" + std::to_string(m.blend) + "-" + std::to_string(opacity))));
    }
  }
}

TEST_P(LayerTest, MissingImageShowsTheNoticeOnceAndDrawsNothing) {
  rt.engine.fogImage = 3;
  Painter black(s);
  EXPECT_TRUE(SameFrame(Draw(), black.Frame(), Name("fog-missing")));
  Draw();
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first, "フォグ画像3番に変更されましたが、画像がありません！");
  EXPECT_EQ(reporter.notices[0].second, "gone.png");
  EXPECT_EQ(reporter.boxes.size(), 1u);  // and the loader's own box
  EXPECT_EQ(rt.engine.fogSpeedX, 3);
  EXPECT_EQ(rt.engine.fogSpeedY, 4);
  EXPECT_EQ(rt.engine.fogDivisor, 1);

  rt.engine.panoramaImage = 3;
  Draw();
  ASSERT_EQ(reporter.notices.size(), 2u);
  EXPECT_EQ(reporter.notices[1].first, "遠景画像3番に変更されましたが、画像がありません！");
  // Number −1: nothing loaded, nothing read.
  rt.engine.panoramaImage = -1;
  rt.engine.fogImage = -1;
  Draw();
  EXPECT_EQ(reporter.notices.size(), 2u);
}

TEST_P(LayerTest, ExtremeSettingsNeverOverflowOrDivideByZero) {
  rt.engine.panoramaImage = 1;
  rt.engine.fogImage = 2;
  Draw();  // loads both (speeds and divisors from the database)
  const int32_t extremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
  auto opposite = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; };
  for (int32_t speed : extremes)
    for (int32_t divisor : extremes) {
      rt.engine.panoramaSpeedX = rt.engine.fogSpeedY = speed;
      rt.engine.panoramaSpeedY = rt.engine.fogSpeedX = opposite(speed);
      rt.engine.panoramaDivisor = rt.engine.fogDivisor = divisor;
      rt.map.cameraX = speed;
      rt.map.cameraY = opposite(speed);
      for (int i = 0; i < 3; ++i) Draw();
      for (const ImageLayer* l : {&rt.mapDraw.panorama, &rt.mapDraw.fog}) {
        EXPECT_GE(l->offsetX, 0);
        EXPECT_LT(l->offsetX, 8 * l->width);
        EXPECT_GE(l->offsetY, 0);
        EXPECT_LT(l->offsetY, 8 * l->height);
      }
    }
  // Long play: the accumulators stay reduced.
  rt.engine.panoramaSpeedX = 8;
  rt.engine.panoramaDivisor = 0;
  rt.map.cameraX = rt.map.cameraY = 0;
  for (int i = 0; i < 1000; ++i) Draw();
  EXPECT_LT(rt.mapDraw.panorama.driftX, 8 * int64_t{rt.mapDraw.panorama.width});
}

INSTANTIATE_TEST_SUITE_P(TileSizes, LayerTest, ::testing::Values(32, 16));

}  // namespace
}  // namespace lantern
