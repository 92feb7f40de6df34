// The text block: a full message window (4 lines of 30 characters) laid
// out and drawn each frame from cached fonts, and a cached line drawn through
// the renderer beside a blit of the same pixels: an image of the drawn line
// (the text colour, the glyph coverage as alpha) drawn with its alpha, so
// both blend the same pixels the same way. Goals: the window ≤ 60 µs of
// processor time per frame; the line ≤ 2 × the blit, reported as `x_blit`
// (median over interleaved batches, so load on the machine hits both alike).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text/text_canvas.h"
#include "presentation/text/text_block.h"
#include "presentation/text/text_fonts.h"
#include "support/text_env_fixture.h"

namespace lantern {
namespace {

struct Env : testing::TextEnvFixture {
  Env() { env.canvas = &canvas; }
};

// Processor time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string FullWindow() {
  const std::string line = Utf8ToSjis("勇者よ、よくぞ戻った！王様がお待ちかねだ。さあ城へ");  // 30 characters
  return line + "\n" + line + "\n" + line + "\n" + line;
}

void BM_MessageWindowFrame(benchmark::State& state) {
  Env e;
  TextBlock block;
  block.source = FullWindow();
  block.originX = 16;
  block.originY = 304;
  MeasureText(block, e.env);
  block.revealed = 1e6;
  DrawText(block, e.env);
  for (auto _ : state) {
    DrawText(block, e.env);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(BM_MessageWindowFrame)->Unit(benchmark::kMicrosecond);

// Lays the text out anew every frame as well (a text picture whose text changes).
void BM_MessageWindowMeasureAndDraw(benchmark::State& state) {
  Env e;
  TextBlock block;
  const std::string text = FullWindow();
  for (auto _ : state) {
    block.source = text;
    block.laidOut.clear();
    MeasureText(block, e.env);
    block.revealed = 1e6;
    DrawText(block, e.env);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MessageWindowMeasureAndDraw)->Unit(benchmark::kMicrosecond);

const std::string& Line() {
  static const std::string line = Utf8ToSjis("勇者よ、よくぞ戻った！王様がお待ちかねだ。さあ城へ");
  return line;
}

// The line laid out at the screen's corner, and the same line as an image:
// white with the glyph coverage as alpha, placed where the glyphs land.
struct LineAndImage {
  Env e;
  TextBlock block;
  int image = -1;
  int imageX = 0, imageY = 0;
  bool samePixels = false;

  LineAndImage() {
    block.source = Line();
    MeasureText(block, e.env);
    block.revealed = 1e6;
    const int font = GetFont(e.manager, e.fonts, nullptr, 0, e.env.defaultFontSize, false);
    struct Row {
      int x, y;
      std::vector<uint8_t> coverage;
    };
    std::vector<Row> rows;
    e.fonts.RenderString(0, 0, 1.0, 1.0, Line(), font, [&](int x, int y, const uint8_t* c, int n, bool) {
      rows.push_back({x, y, std::vector<uint8_t>(c, c + n)});
    });
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -x0, y1 = -y0;
    for (const Row& r : rows) {
      x0 = std::min(x0, r.x);
      y0 = std::min(y0, r.y);
      x1 = std::max(x1, r.x + static_cast<int>(r.coverage.size()));
      y1 = std::max(y1, r.y + 1);
    }
    Surface pixels(x1 - x0, y1 - y0, 0x00FFFFFFu);
    for (const Row& r : rows)
      for (size_t i = 0; i < r.coverage.size(); ++i)
        if (r.coverage[i]) pixels.At(r.x - x0 + static_cast<int>(i), r.y - y0) = 0x00FFFFFFu | (uint32_t{r.coverage[i]} << 24);
    imageX = x0;
    imageY = y0;
    image = e.renderer.CreateGraphic(std::move(pixels));
    // Both ways must give the same screen.
    e.renderer.Clear(0xFF203040u);
    DrawText(block, e.env);
    const Surface drawn = e.renderer.Screen();
    e.renderer.Clear(0xFF203040u);
    Blit();
    samePixels = drawn.pixels == e.renderer.Screen().pixels;
  }
  void DrawLine() { DrawText(block, e.env); }
  void Blit() { e.renderer.Draw(imageX, imageY, image, true); }
};

template <class Body>
double BatchSeconds(int count, Body body) {
  const double t0 = ThreadSeconds();
  for (int i = 0; i < count; ++i) {
    body();
    benchmark::ClobberMemory();
  }
  return (ThreadSeconds() - t0) / count;
}

void BM_CachedLineThroughRenderer(benchmark::State& state) {
  LineAndImage l;
  if (!l.samePixels) {
    state.SkipWithError("the line and its image give different pixels");
    return;
  }
  l.DrawLine();
  for (auto _ : state) {
    l.DrawLine();
    benchmark::ClobberMemory();
  }
  // Batches of line and blit taken in turns.
  std::vector<double> ratios;
  for (int round = 0; round < 21; ++round) {
    const double line = BatchSeconds(100, [&] { l.DrawLine(); });
    const double blit = BatchSeconds(100, [&] { l.Blit(); });
    ratios.push_back(line / blit);
  }
  state.counters["x_blit"] = Median(ratios);
}
BENCHMARK(BM_CachedLineThroughRenderer)->Unit(benchmark::kMicrosecond);

// The same pixels as one image: what drawing the line may cost twice of.
void BM_BlitLineImage(benchmark::State& state) {
  LineAndImage l;
  if (!l.samePixels) {
    state.SkipWithError("the line and its image give different pixels");
    return;
  }
  for (auto _ : state) {
    l.Blit();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitLineImage)->Unit(benchmark::kMicrosecond);

// Conversion between game text and UTF-8 (file names, logs, the title): a
// window's worth of Japanese text each way, and mixed ASCII and kana.
void BM_SjisToUtf8(benchmark::State& state) {
  const std::string sjis = FullWindow();
  for (auto _ : state) benchmark::DoNotOptimize(SjisToUtf8(sjis));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sjis.size()));
}
BENCHMARK(BM_SjisToUtf8);

void BM_Utf8ToSjis(benchmark::State& state) {
  const std::string utf8 = SjisToUtf8(FullWindow());
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToSjis(utf8));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToSjis);

void BM_SjisToUtf8Mixed(benchmark::State& state) {
  const std::string sjis = Utf8ToSjis("Save01.lsd ｾｰﾌﾞ データ Hero Lv 12 HP 345/999 ");
  for (auto _ : state) benchmark::DoNotOptimize(SjisToUtf8(sjis));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sjis.size()));
}
BENCHMARK(BM_SjisToUtf8Mixed);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
