// Text drawn through the coverage batch gives exactly the pixels of drawing
// every glyph row at once: overlapping rows keep their order, whatever the
// colours, blend, zoom, outline, shadow and clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text/coverage_batch.h"
#include "presentation/text/text_canvas.h"
#include "presentation/text/text_block.h"
#include "presentation/text/text_fonts.h"
#include "support/text_env_fixture.h"

namespace lantern {
namespace {

// A background of varied pixels, so every blend shows.
void Paint(Renderer& r) {
  // Target is the current draw target, not always the screen.
  Surface& t = r.Target();
  // A fixed seed gives both renderers the same background.
  uint32_t seed = 99;
  for (uint32_t& p : t.pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (seed >> 8);
  }
}

TEST(CoverageBatch, OverlappingRowsOfManyColoursMatchDrawingThemInTurn) {
  struct Row {
    int x, y;
    std::vector<uint8_t> coverage;
    uint32_t colour;
  };
  std::vector<Row> rows;
  uint32_t seed = 7;
  // Advances the generator and returns its bits from 16 up; the comma operator does both steps in
  // one expression.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const uint32_t colours[] = {0xFFFFFFFFu, 0xFF000000u, 0x80FF2040u, 0xFF20C0FFu, 0x00FFFFFFu, 0xFF000000u};
  for (int i = 0; i < 400; ++i) {
    // x runs from -40 to 659 and y from -4 to 35, so rows hang off the edges and overlap each
    // other.
    Row row{static_cast<int>(next() % 700) - 40, static_cast<int>(next() % 40) - 4, {}, colours[next() % 6]};
    row.coverage.resize(1 + next() % 60);
    // next() is called one to three times per byte, so both renderers must consume rows built in
    // this exact order.
    for (uint8_t& c : row.coverage) c = next() % 3 == 0 ? 0 : static_cast<uint8_t>(next() % 3 == 0 ? 255 : next());
    rows.push_back(std::move(row));
  }
  for (BlendMode mode : {BlendMode::None, BlendMode::Alpha, BlendMode::Add, BlendMode::Multiply}) {
    Renderer direct, batched;
    for (Renderer* r : {&direct, &batched}) {
      Paint(*r);
      r->SetBlendMode(mode, 200);
      r->SetDrawBright(255, 180, 90);
    }
    // Drawing each row in turn is the reference the batch must match bit for bit.
    for (const Row& row : rows) direct.DrawCoverage(row.x, row.y, row.coverage.data(), int(row.coverage.size()), row.colour);
    CoverageBatch batch;
    batch.Begin(batched);
    for (const Row& row : rows) batch.Add(row.x, row.y, row.coverage.data(), int(row.coverage.size()), row.colour);
    batch.Draw();
    EXPECT_TRUE(direct.Screen().pixels == batched.Screen().pixels) << static_cast<int>(mode);
  }
}

TEST(CoverageBatch, DrawsIntoTheCurrentTargetAndClipsToIt) {
  Renderer direct, batched;
  CoverageBatch batch;
  const std::vector<uint8_t> cov(50, 200);
  // The batch grown for the screen first, then used for a smaller target.
  batch.Begin(batched);
  batch.Add(20, 5, cov.data(), 50, 0xFFFFFFFFu);
  // Begin on the same target reports true.
  EXPECT_TRUE(batch.Begin(batched));
  for (Renderer* r : {&direct, &batched}) r->SetDrawTarget(r->MakeScreen(30, 10));
  // Once the target is a 30×10 surface Begin reports false. The screen row must not reach the new
  // target, which the direct renderer never drew to.
  EXPECT_FALSE(batch.Begin(batched));  // rows held for the screen are dropped
  // Rows at y -1 and 10 lie outside the 10 rows, and x -10 with width 50 runs past both sides of
  // the 30-pixel width.
  for (int y : {-1, 0, 5, 9, 10}) {
    direct.DrawCoverage(-10, y, cov.data(), 50, 0xFFFF0000u);
    batch.Add(-10, y, cov.data(), 50, 0xFFFF0000u);
  }
  batch.Draw();
  EXPECT_TRUE(direct.Target().pixels == batched.Target().pixels);
}

struct Text : testing::TextEnvFixture {
  explicit Text(bool batched) {
    colours.built = true;
    colours.colours = {0xFFFFFFFFu, 0xFFFF4040u, 0xFF40FF40u, 0xFF000000u};
    // Only the batched fixture gets a canvas, which routes its text through batching.
    if (batched) env.canvas = &canvas;
    Paint(renderer);
  }
};

// Each marker is byte 0x01, then the code, then its parameter bytes.
std::string Marker(uint8_t code, std::string params = {}) { return std::string("\x01", 1) + char(code) + params; }

TEST(CoverageBatch, TextBlocksDrawTheSamePixelsBatchedOrNot) {
  const std::string mixed = Utf8ToSjis("勇者よ、AVA jig ｱｲｳ") + Marker(2, "\x01") + Utf8ToSjis("王様が") + Marker(2, "\x02") +
                            "Wy" + "\n" + Marker(3, "\x28") + Utf8ToSjis("城へ") + Marker(9) + Utf8ToSjis("王様,おうさま]") + "\n";
  struct Case {
    const char* name;
    std::string text;
    double zoomX = 1.0, zoomY = 1.0;
    bool shadow = false;
    int tightening = 0;
    int originX = 16, originY = 40;
    BlendMode mode = BlendMode::None;
  } cases[] = {
      {"plain", mixed},
      {"edged", Marker(5) + mixed + Marker(6) + "abc"},
      {"shadow", mixed, 1.0, 1.0, true},
      {"edged shadow", Marker(5) + mixed, 1.0, 1.0, true},
      {"zoomed", Marker(5) + mixed, 1.7, 0.6},
      {"tight", Marker(5) + mixed, 1.0, 1.0, true, 30},
      {"clipped", mixed + mixed, 1.0, 1.0, false, 0, -25, 455},
      {"translucent", Marker(5) + mixed, 1.3, 1.3, true, 0, 16, 40, BlendMode::Alpha},
  };
  for (const Case& c : cases) {
    Text direct(false), batched(true);
    for (Text* t : {&direct, &batched}) {
      t->env.shadow = c.shadow;
      t->env.letterTightening = c.tightening;
      t->renderer.SetBlendMode(c.mode, 150);
      TextBlock b;
      b.source = c.text;
      b.originX = c.originX;
      b.originY = c.originY;
      MeasureText(b, t->env);
      // Measured before the reveal is set; 1e6 shows the whole text.
      b.revealed = 1e6;
      DrawText(b, t->env, c.zoomX, c.zoomY);
    }
    EXPECT_TRUE(direct.renderer.Screen().pixels == batched.renderer.Screen().pixels) << c.name;
  }
}

// Frame after frame, as a window draws: the reveal growing, the same text
// again, a new text, a new colour and another target.
TEST(CoverageBatch, TextCanvasesKeepRowsOnlyWhileTheyHoldTheFramesGlyphs) {
  Text direct(false), batched(true);
  const std::string first = Marker(5) + Utf8ToSjis("勇者よ、よくぞ") + Marker(2, "\x01") + Utf8ToSjis("戻った！") + "\nAbc";
  const std::string second = Utf8ToSjis("勇者よ、") + Marker(2, "\x02") + Utf8ToSjis("王様が");
  struct Frame {
    const std::string* text;
    double revealed;
    uint32_t colour1 = 0xFFFF4040u;
    int target = 0;  // 0 the screen, 1 an off-screen surface
  } frames[] = {{&first, 0},      {&first, 4},      {&first, 11}, {&first, 30},   {&first, 1e6},
                {&first, 1e6},    {&first, 1e6},    {&first, 9},  {&second, 1e6}, {&second, 1e6, 0xFF10FF10u},
                {&second, 1e6, 0xFF10FF10u, 1}, {&second, 1e6, 0xFF10FF10u, 1}, {&first, 1e6}};
  // Each renderer gets its own 200×60 surface; k picks surface[0] for the direct one and
  // surface[1] for the batched one.
  int surface[2] = {direct.renderer.MakeScreen(200, 60), batched.renderer.MakeScreen(200, 60)};
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    int k = 0;
    for (Text* t : {&direct, &batched}) {
      // The shadow toggles each frame, so even repeated texts change from one frame to the next.
      t->env.shadow = i % 2 == 1;
      t->colours.colours[1] = f.colour1;
      t->renderer.SetDrawTarget(f.target ? surface[k++] : Renderer::kScreenTarget);
      // Repainting every frame means the comparison checks only that frame's drawing.
      Paint(t->renderer);
      TextBlock b;
      b.source = *f.text;
      b.originX = 8;
      b.originY = 20;
      MeasureText(b, t->env);
      b.revealed = f.revealed;
      DrawText(b, t->env);
    }
    EXPECT_TRUE(direct.renderer.Target().pixels == batched.renderer.Target().pixels) << "frame " << i;
  }
}

}  // namespace
}  // namespace lantern
