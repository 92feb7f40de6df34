// Drawing through the renderer on small images whose expected pixels are
// worked out by hand: blend modes, brightness, the colour key and alpha,
// stretching, rotation, derived graphics, off-screen targets, capture, boxes
// and the rule dissolve.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/render/renderer.h"

namespace lantern {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

Surface Image(int w, int h, std::vector<uint32_t> pixels) {
  Surface s(w, h);
  s.pixels = std::move(pixels);
  return s;
}

// The w×h block of the screen at (x, y), row by row.
std::vector<uint32_t> Block(const Surface& s, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(s.At(x + i, y + j));
  return out;
}

class RenderDraw : public ::testing::Test {
 protected:
  Renderer r;
};

TEST_F(RenderDraw, BlendModesFollowTheirFormulas) {
  // Source (200, 100, 0) over destination (0, 100, 200); expected channels
  // computed as round(x / 255) of the documented products.
  struct Case {
    BlendMode mode;
    int param;
    uint32_t expected;
  };
  const Case cases[] = {
      {BlendMode::None, 0, PackRgb(200, 100, 0)},
      {BlendMode::Alpha, 255, PackRgb(200, 100, 0)},
      {BlendMode::Alpha, 0, PackRgb(0, 100, 200)},
      // (200·128 + 0·127)/255 = 100.39; 100; (0·128 + 200·127)/255 = 99.6
      {BlendMode::Alpha, 128, PackRgb(100, 100, 100)},
      // d + s·p/255: 0 + 100.4, 100 + 50.2, 200 + 0
      {BlendMode::Add, 128, PackRgb(100, 150, 200)},
      {BlendMode::Add, 255, PackRgb(200, 200, 200)},
      // d − s·p/255, floored at 0
      {BlendMode::Subtract, 255, PackRgb(0, 0, 200)},
      {BlendMode::Subtract, 128, PackRgb(0, 50, 200)},
      // d·s/255 = 0, 39.2, 0; then mixed with d by p
      {BlendMode::Multiply, 255, PackRgb(0, 39, 0)},
      {BlendMode::Multiply, 128, PackRgb(0, 69, 100)},
  };
  const int src = r.CreateGraphic(Image(1, 1, {PackRgb(200, 100, 0)}));
  for (const Case& c : cases) {
    r.SetBlendMode(BlendMode::None);
    r.Clear(PackRgb(0, 100, 200));
    r.SetBlendMode(c.mode, c.param);
    ASSERT_TRUE(r.Draw(3, 4, src, true));
    EXPECT_EQ(r.Screen().At(3, 4), c.expected) << "mode " << static_cast<int>(c.mode) << " param " << c.param;
    EXPECT_EQ(r.Screen().At(4, 4), PackRgb(0, 100, 200));
  }
}

TEST_F(RenderDraw, BrightnessScalesTheSourceBeforeBlending) {
  const int src = r.CreateGraphic(Image(2, 1, {PackRgb(255, 255, 255), PackRgb(100, 200, 50)}));
  r.SetDrawBright(128, 0, 255);
  r.Draw(0, 0, src, false);
  EXPECT_EQ(Block(r.Screen(), 0, 0, 2, 1), (std::vector<uint32_t>{PackRgb(128, 0, 255), PackRgb(50, 0, 50)}));
  // Brightness with additive blending: the second pass of a tinted picture.
  r.Clear(PackRgb(10, 10, 10));
  r.SetBlendMode(BlendMode::Add, 255);
  r.SetDrawBright(255, 0, 0);
  r.Draw(0, 0, src, false);
  EXPECT_EQ(r.Screen().At(0, 0), PackRgb(255, 10, 10));
  EXPECT_EQ(r.Screen().At(1, 0), PackRgb(110, 10, 10));
}

TEST_F(RenderDraw, ColourKeyAndAlphaApplyOnlyWithTransparency) {
  const uint32_t key = 0xFFFE00FFu, magenta = 0xFFFF00FFu, half = 0x80FFFFFFu;
  const int src = r.CreateGraphic(Image(3, 1, {key, magenta, half}));
  r.Clear(PackRgb(0, 0, 0));
  r.Draw(0, 0, src, true);
  // The key is skipped, (255, 0, 255) is an ordinary colour, alpha 128 blends
  // white half over black: 255·128/255 = 128.
  EXPECT_EQ(Block(r.Screen(), 0, 0, 3, 1), (std::vector<uint32_t>{kBlack, magenta, PackRgb(128, 128, 128)}));
  r.Draw(0, 1, src, false);
  EXPECT_EQ(Block(r.Screen(), 0, 1, 3, 1), (std::vector<uint32_t>{key, magenta, 0xFFFFFFFFu}));
  // Alpha blending multiplies the pixel's alpha by the blend parameter.
  r.SetBlendMode(BlendMode::Alpha, 128);
  r.Draw(0, 2, src, true);
  EXPECT_EQ(r.Screen().At(2, 2), PackRgb(64, 64, 64));
}

TEST_F(RenderDraw, RectanglesAndClipping) {
  std::vector<uint32_t> px;
  for (int i = 0; i < 16; ++i) px.push_back(PackRgb(i, 0, 0));
  const int src = r.CreateGraphic(Image(4, 4, px));
  r.DrawRect(10, 10, 1, 2, 2, 2, src, false);
  EXPECT_EQ(Block(r.Screen(), 10, 10, 2, 2),
            (std::vector<uint32_t>{PackRgb(9, 0, 0), PackRgb(10, 0, 0), PackRgb(13, 0, 0), PackRgb(14, 0, 0)}));
  // Partly off the screen at the top-left and bottom-right corners.
  r.Draw(-3, -3, src, false);
  EXPECT_EQ(r.Screen().At(0, 0), PackRgb(15, 0, 0));
  r.Draw(638, 479, src, false);
  EXPECT_EQ(Block(r.Screen(), 638, 479, 2, 1), (std::vector<uint32_t>{PackRgb(0, 0, 0), PackRgb(1, 0, 0)}));
  // A rectangle reaching outside the graphic draws only the part inside.
  r.Clear();
  r.DrawRect(0, 0, 3, 3, 5, 5, src, false);
  EXPECT_EQ(r.Screen().At(0, 0), PackRgb(15, 0, 0));
  EXPECT_EQ(r.Screen().At(1, 0), kBlack);
  EXPECT_FALSE(r.Draw(0, 0, 12345, false));
  EXPECT_FALSE(r.Draw(0, 0, -1, false));
  EXPECT_TRUE(r.Draw(1 << 30, -(1 << 30), src, false));
}

TEST_F(RenderDraw, StretchingAndMirroring) {
  const uint32_t a = PackRgb(1, 0, 0), b = PackRgb(2, 0, 0), c = PackRgb(3, 0, 0), d = PackRgb(4, 0, 0);
  const int src = r.CreateGraphic(Image(2, 2, {a, b, c, d}));
  r.DrawStretched(0, 0, 4, 4, src, false);
  EXPECT_EQ(Block(r.Screen(), 0, 0, 4, 4), (std::vector<uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
  // Mirrored across and squeezed to one row, which samples the lower row.
  r.DrawStretched(3, 0, 0, 1, src, false);
  EXPECT_EQ(Block(r.Screen(), 0, 0, 3, 1), (std::vector<uint32_t>{d, c, c}));
  // Shrinking takes the pixel under each destination centre.
  std::vector<uint32_t> ramp;
  for (int i = 0; i < 6; ++i) ramp.push_back(PackRgb(i, 0, 0));
  const int wide = r.CreateGraphic(Image(6, 1, ramp));
  r.DrawStretched(0, 5, 3, 6, wide, false);
  EXPECT_EQ(Block(r.Screen(), 0, 5, 3, 1), (std::vector<uint32_t>{ramp[1], ramp[3], ramp[5]}));
}

// Stretched draws against pixel-by-pixel draws of the source pixel under each
// destination centre: doubled (the common case at draw scale 2, also starting
// on a pixel's second half at the left edge), odd factors, shrinking and
// mirrored, with and without transparency.
TEST_F(RenderDraw, StretchedDrawsTakeThePixelUnderEachCentre) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 7 * 5; ++i) {
    const uint32_t alpha = i % 5 == 0 ? 0 : i % 7 == 3 ? 0x80 : 0xFF;
    pixels.push_back(alpha << 24 | static_cast<uint32_t>(i * 0x051F3B));
  }
  const int src = r.CreateGraphic(Image(7, 5, pixels));
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{0, 0, 14, 10}, {-3, -1, 11, 9}, {633, 475, 647, 485}, {5, 5, 26, 20},
                        {2, 3, 6, 5},   {20, 2, 6, 12},  {4, 30, 18, 20},     {1, 1, 8, 6}};
  for (const Case& c : cases) {
    for (bool transparent : {false, true}) {
      Renderer expected;
      r.Clear();
      r.DrawBox(0, 0, 640, 480, PackRgb(9, 99, 199), true);
      expected.DrawBox(0, 0, 640, 480, PackRgb(9, 99, 199), true);
      const int copy = expected.CreateGraphic(Image(7, 5, pixels));
      r.DrawStretched(c.x1, c.y1, c.x2, c.y2, src, transparent);
      const int w = std::abs(c.x2 - c.x1), h = std::abs(c.y2 - c.y1);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const int u = (2 * i + 1) * 7 / (2 * w), v = (2 * j + 1) * 5 / (2 * h);
          expected.DrawRect(std::min(c.x1, c.x2) + i, std::min(c.y1, c.y2) + j, c.x2 < c.x1 ? 6 - u : u,
                            c.y2 < c.y1 ? 4 - v : v, 1, 1, copy, transparent);
        }
      ASSERT_EQ(r.Screen().pixels, expected.Screen().pixels)
          << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " transparent " << transparent;
    }
  }
}

TEST_F(RenderDraw, RotationAndScaleAboutTheCentre) {
  const uint32_t a = PackRgb(1, 0, 0), b = PackRgb(2, 0, 0), c = PackRgb(3, 0, 0), d = PackRgb(4, 0, 0);
  const int src = r.CreateGraphic(Image(2, 2, {a, b, c, d}));
  // Angle 0, scale 1 is a plain draw with the centre at (11, 11).
  r.DrawRotated(11, 11, 1.0, 0.0, src, false);
  EXPECT_EQ(Block(r.Screen(), 10, 10, 2, 2), (std::vector<uint32_t>{a, b, c, d}));
  // A quarter turn clockwise: the left column becomes the top row.
  r.Clear();
  r.DrawRotated(11, 11, 1.0, std::numbers::pi / 2, src, false);
  EXPECT_EQ(Block(r.Screen(), 10, 10, 2, 2), (std::vector<uint32_t>{c, a, d, b}));
  EXPECT_EQ(r.Screen().At(9, 10), kBlack);
  EXPECT_EQ(r.Screen().At(12, 12), kBlack);
  // Half a turn reverses both axes.
  r.DrawRotated(11, 11, 1.0, std::numbers::pi, src, false);
  EXPECT_EQ(Block(r.Screen(), 10, 10, 2, 2), (std::vector<uint32_t>{d, c, b, a}));
  // Scale 2 doubles every pixel around the same centre.
  r.Clear();
  r.DrawRotated(11, 11, 2.0, 0.0, src, false);
  EXPECT_EQ(Block(r.Screen(), 9, 9, 4, 4), (std::vector<uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
  EXPECT_EQ(r.Screen().At(8, 9), kBlack);
  // A larger quarter turn at scale 3, checked pixel by pixel against the
  // mapping worked out exactly: u = dy / 3 + w/2, v = −dx / 3 + h/2. The
  // centre is off the half-pixel grid so that no pixel centre falls exactly on
  // a cell boundary, where the rounding of the fixed-point steps decides.
  Surface grid(5, 4);
  for (int i = 0; i < 20; ++i) grid.pixels[i] = PackRgb(10 * i, 0, 1);
  const int big = r.CreateGraphic(grid);
  r.Clear();
  r.DrawRotated(100.25, 100.25, 3.0, std::numbers::pi / 2, big, false);
  for (int y = 80; y < 120; ++y)
    for (int x = 80; x < 120; ++x) {
      const double u = (y + 0.5 - 100.25) / 3 + 2.5, v = -(x + 0.5 - 100.25) / 3 + 2.0;
      const bool inside = u >= 0 && u < 5 && v >= 0 && v < 4;
      const uint32_t want = inside ? grid.At(static_cast<int>(u), static_cast<int>(v)) : kBlack;
      ASSERT_EQ(r.Screen().At(x, y), want) << x << "," << y;
    }
  // The same call gives the same pixels every time, blended or not.
  r.Clear();
  r.SetBlendMode(BlendMode::Alpha, 200);
  r.DrawRotated(320.3, 240.7, 37.5, 0.61, src, false);
  const std::vector<uint32_t> first = r.Screen().pixels;
  r.Clear();
  r.DrawRotated(320.3, 240.7, 37.5, 0.61, src, false);
  EXPECT_EQ(first, r.Screen().pixels);
  // Degenerate arguments draw nothing and do not crash.
  r.Clear();
  for (double scale : {0.0, -1.0, 1e-9, std::nan("")}) r.DrawRotated(100, 100, scale, 0.5, src, false);
  r.DrawRotated(1e300, 5, 1.0, 0.0, src, false);
  r.DrawRotated(100, 100, 1e300, 0.3, src, false);
  r.DrawRotated(100, 100, 1e6, 0.3, src, false);  // covers the screen
  EXPECT_NE(r.Screen().At(0, 0), kBlack);
}

TEST_F(RenderDraw, DerivedGraphicsShareTheParentsPixels) {
  std::vector<uint32_t> px;
  for (int i = 0; i < 12; ++i) px.push_back(PackRgb(0, i, 0));
  const int parent = r.CreateGraphic(Image(4, 3, px));
  const int cell = r.DeriveGraphic(1, 1, 2, 2, parent);
  ASSERT_GT(cell, 0);
  EXPECT_EQ(r.SizeOf(cell).width, 2);
  EXPECT_EQ(r.SizeOf(cell).height, 2);
  const int inner = r.DeriveGraphic(1, 0, 1, 1, cell);  // derived from a derived one
  EXPECT_TRUE(r.DeleteGraphic(parent));
  EXPECT_FALSE(r.IsGraphic(parent));
  r.Draw(0, 0, cell, false);
  r.Draw(5, 0, inner, false);
  EXPECT_EQ(Block(r.Screen(), 0, 0, 2, 2),
            (std::vector<uint32_t>{PackRgb(0, 5, 0), PackRgb(0, 6, 0), PackRgb(0, 9, 0), PackRgb(0, 10, 0)}));
  EXPECT_EQ(r.Screen().At(5, 0), PackRgb(0, 6, 0));
  // Rectangles that are empty or leave the parent are refused.
  for (auto [x, y, w, h] : {std::array{0, 0, 0, 1}, std::array{-1, 0, 1, 1}, std::array{1, 1, 2, 1},
                            std::array{0, 2, 1, 1}})
    EXPECT_EQ(r.DeriveGraphic(x, y, w, h, cell), -1);
  EXPECT_EQ(r.DeriveGraphic(0, 0, 1, 1, parent), -1);
}

TEST_F(RenderDraw, ComposedGraphicsCopyPiecesAsTheyAre) {
  // A 2×2 cell holding a translucent pixel and a colour-key pixel.
  const uint32_t half = 0x80FF0000u, key = 0xFF000000u | kColourKey;
  const int parent = r.CreateGraphic(Image(3, 2, {0, half, key, 0, PackRgb(1, 2, 3), PackRgb(4, 5, 6)}));
  const int cell = r.DeriveGraphic(1, 0, 2, 2, parent);
  // The cell at (0, 0) and again at (2, 1), cut by the right edge; an unknown
  // handle adds nothing.
  const GraphicPiece pieces[] = {{cell, 0, 0}, {cell, 2, 1}, {9999, 0, 0}};
  const int composed = r.ComposeGraphic(3, 3, pieces);
  ASSERT_GT(composed, 0);
  // Drawn without transparency, the pieces' colours show as they are, and
  // the uncovered pixels are the colour key.
  r.Draw(0, 0, composed, false);
  const uint32_t k = 0xFF000000u | kColourKey;
  EXPECT_EQ(Block(r.Screen(), 0, 0, 3, 3), (std::vector<uint32_t>{0xFFFF0000u, k, k,                          //
                                                                   PackRgb(1, 2, 3), PackRgb(4, 5, 6), 0xFFFF0000u,  //
                                                                   k, k, PackRgb(1, 2, 3)}));
  // With transparency it draws exactly what the pieces drawn one by one do.
  Renderer one;
  const int p2 = one.CreateGraphic(Image(3, 2, {0, half, key, 0, PackRgb(1, 2, 3), PackRgb(4, 5, 6)}));
  const int c2 = one.DeriveGraphic(1, 0, 2, 2, p2);
  for (Renderer* x : {&r, &one}) x->Clear(PackRgb(0, 0, 200));
  r.Draw(4, 4, composed, true);
  one.DrawRect(4, 4, 0, 0, 2, 2, c2, true);
  one.DrawRect(6, 5, 0, 0, 1, 2, c2, true);
  EXPECT_EQ(r.Screen().pixels, one.Screen().pixels);
  EXPECT_EQ(r.ComposeGraphic(0, 3, pieces), -1);
}

TEST_F(RenderDraw, OffScreenTargetsAndCapture) {
  const int off = r.MakeScreen(4, 4);
  ASSERT_GT(off, 0);
  const int dot = r.CreateGraphic(Image(1, 1, {PackRgb(9, 9, 9)}));
  EXPECT_FALSE(r.SetDrawTarget(dot));  // only MakeScreen graphics are targets
  ASSERT_TRUE(r.SetDrawTarget(off));
  r.Clear(PackRgb(1, 2, 3));
  r.Draw(2, 2, dot, false);
  EXPECT_EQ(r.Target().At(2, 2), PackRgb(9, 9, 9));
  EXPECT_EQ(r.Screen().At(2, 2), kBlack);  // the screen is untouched
  ASSERT_TRUE(r.SetDrawTarget(Renderer::kScreenTarget));
  r.Draw(100, 100, off, false);
  EXPECT_EQ(r.Screen().At(100, 100), PackRgb(1, 2, 3));
  EXPECT_EQ(r.Screen().At(102, 102), PackRgb(9, 9, 9));

  // Capture copies: drawing on afterwards does not change the capture.
  const int shot = r.CaptureScreen(100, 100, 104, 104);
  ASSERT_GT(shot, 0);
  r.Clear();
  r.Draw(0, 0, shot, false);
  EXPECT_EQ(r.Screen().At(2, 2), PackRgb(9, 9, 9));
  // Clipped to the target; nothing on it gives −1.
  const int edge = r.CaptureScreen(638, 478, 700, 500);
  EXPECT_EQ(r.SizeOf(edge).width, 2);
  EXPECT_EQ(r.SizeOf(edge).height, 2);
  EXPECT_EQ(r.CaptureScreen(700, 0, 800, 10), -1);
  EXPECT_EQ(r.CaptureScreen(10, 10, 10, 20), -1);

  // Deleting the current target falls back to the screen.
  r.SetDrawTarget(off);
  EXPECT_TRUE(r.DeleteGraphic(off));
  EXPECT_EQ(r.DrawTarget(), Renderer::kScreenTarget);
  EXPECT_EQ(r.MakeScreen(0, 5), -1);
  EXPECT_EQ(r.MakeScreen(1 << 20, 1 << 20), -1);
}

TEST_F(RenderDraw, DrawingATargetOntoItselfReadsTheOldPixels) {
  const int off = r.MakeScreen(3, 1);
  r.SetDrawTarget(off);
  const int px = r.CreateGraphic(Image(2, 1, {PackRgb(1, 0, 0), PackRgb(2, 0, 0)}));
  r.Draw(0, 0, px, false);
  r.Draw(1, 0, off, false);  // shift right by one onto itself
  EXPECT_EQ(Block(r.Target(), 0, 0, 3, 1),
            (std::vector<uint32_t>{PackRgb(1, 0, 0), PackRgb(1, 0, 0), PackRgb(2, 0, 0)}));
}

TEST_F(RenderDraw, BoxesFilledAndOutlined) {
  r.DrawBox(1, 1, 4, 3, PackRgb(5, 6, 7), true);
  EXPECT_EQ(r.Screen().At(1, 1), PackRgb(5, 6, 7));
  EXPECT_EQ(r.Screen().At(3, 2), PackRgb(5, 6, 7));
  EXPECT_EQ(r.Screen().At(4, 2), kBlack);
  EXPECT_EQ(r.Screen().At(3, 3), kBlack);
  // A translucent outline covers each pixel once: corners as light as edges.
  r.Clear();
  r.SetBlendMode(BlendMode::Alpha, 128);
  r.DrawBox(10, 10, 14, 14, PackRgb(255, 255, 255), false);
  const uint32_t once = PackRgb(128, 128, 128);
  EXPECT_EQ(Block(r.Screen(), 10, 10, 4, 4), (std::vector<uint32_t>{once, once, once, once, once, kBlack, kBlack,
                                                                     once, once, kBlack, kBlack, once, once, once,
                                                                     once, once}));
  r.DrawBox(-100, -100, 100000, 100000, PackRgb(255, 0, 0), true);  // clipped
  EXPECT_EQ(r.Screen().At(639, 479), PackRgb(128, 0, 0));
}

TEST_F(RenderDraw, CoverageRowsBlendAColour) {
  const uint8_t coverage[] = {0, 128, 255, 255};
  r.DrawCoverage(-1, 0, coverage, 4, 0xFFFFFFFFu);  // the first pixel is clipped
  EXPECT_EQ(Block(r.Screen(), 0, 0, 4, 1),
            (std::vector<uint32_t>{PackRgb(128, 128, 128), PackRgb(255, 255, 255), PackRgb(255, 255, 255), kBlack}));
  // The colour's alpha and the blend parameter both scale the coverage.
  r.SetBlendMode(BlendMode::Alpha, 128);
  r.DrawCoverage(0, 1, coverage + 2, 1, 0x80FF0000u);  // 255 · 128/255 · 128/255 = 64
  EXPECT_EQ(r.Screen().At(0, 1), PackRgb(64, 0, 0));
  r.DrawCoverage(0, 480, coverage, 4, 0xFFFFFFFFu);  // below the screen: nothing
}

TEST_F(RenderDraw, RuleDissolveHidesDarkRuleAreasFirst) {
  // Old screen: white 4×1. Rule: brightness 0, 85, 170, 255 across.
  const int old = r.CreateGraphic(Image(4, 1, std::vector<uint32_t>(4, 0xFFFFFFFFu)));
  const int rule = r.CreateGraphic(Image(4, 1, {PackRgb(0, 0, 0), PackRgb(85, 85, 85), PackRgb(170, 170, 170),
                                                PackRgb(255, 255, 255)}));
  r.SetBlendMode(BlendMode::Alpha, 255);
  auto drawAt = [&](int border) {
    r.Clear();
    EXPECT_TRUE(r.DrawThroughRule(0, 0, old, true, rule, border, 64));
    std::vector<int> reds;
    for (int i = 0; i < 4; ++i) reds.push_back(static_cast<int>((r.Screen().At(i, 0) >> 16) & 255));
    return reds;
  };
  EXPECT_EQ(drawAt(0), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(drawAt(255), (std::vector<int>{0, 0, 0, 0}));
  // Border 128: edge = 128·320/255 = 160; opacity (v + 64 − 160)·255/64,
  // clamped: 0, 0, 255·74/64 → 255, 255.
  EXPECT_EQ(drawAt(128), (std::vector<int>{0, 0, 255, 255}));
  // Border 100: edge 125; rule 85 is on the soft edge: (85 + 64 − 125)·255/64 = 95.
  EXPECT_EQ(drawAt(100), (std::vector<int>{0, 95, 255, 255}));
  // A rule of another size is stretched over the graphic.
  const int small = r.CreateGraphic(Image(2, 1, {PackRgb(0, 0, 0), PackRgb(255, 255, 255)}));
  r.Clear();
  r.DrawThroughRule(0, 0, old, true, small, 128, 64);
  EXPECT_EQ(Block(r.Screen(), 0, 0, 4, 1), (std::vector<uint32_t>{kBlack, kBlack, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  // Without a rule graphic nothing is drawn.
  r.Clear();
  EXPECT_FALSE(r.DrawThroughRule(0, 0, old, true, -1, 0, 64));
  EXPECT_EQ(r.Screen().At(0, 0), kBlack);
}

TEST_F(RenderDraw, LargeBlitsTakeTheSameResultOnEveryPath) {
  // A 640-wide opaque image drawn with each mode equals pixel-by-pixel draws of
  // the same pixels (the wide rows take the vector and copy paths).
  Surface big(640, 3);
  for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
  const int wide = r.CreateGraphic(big);
  for (BlendMode mode : {BlendMode::None, BlendMode::Alpha, BlendMode::Add, BlendMode::Subtract, BlendMode::Multiply}) {
    Renderer single;
    for (Renderer* x : {&r, &single}) {
      x->SetBlendMode(BlendMode::None);
      x->Clear(PackRgb(90, 160, 30));
      x->SetBlendMode(mode, 77);
      x->SetDrawBright(250, 128, 3);
    }
    r.Draw(0, 0, wide, true);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 640; ++x) {
        const int px = single.CreateGraphic(Image(1, 1, {big.At(x, y)}));
        single.Draw(x, y, px, true);
        single.DeleteGraphic(px);
      }
    ASSERT_EQ(Block(r.Screen(), 0, 0, 640, 3), Block(single.Screen(), 0, 0, 640, 3)) << static_cast<int>(mode);
  }
}

}  // namespace
}  // namespace lantern
