// The text block: a full message window (4 lines of 30 characters) laid
// out and drawn each frame from cached fonts, and a cached line drawn through
// the renderer beside a blit of an image of the same size.
#include <benchmark/benchmark.h>

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text/text_block.h"
#include "presentation/text/text_fonts.h"

namespace lantern {
namespace {

struct Env {
  FontSystem fonts;
  FontManager manager;
  ColourTable colours;
  Database system;
  Renderer renderer;
  TextEnv env;
  Env() {
    InitialiseFontManager(manager, fonts, GameInfo{});
    env.fonts = &fonts;
    env.fontManager = &manager;
    env.colours = &colours;
    env.system = &system;
    env.renderer = &renderer;
  }
};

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

void BM_CachedLineThroughRenderer(benchmark::State& state) {
  Env e;
  TextBlock block;
  block.source = Line();
  MeasureText(block, e.env);
  block.revealed = 1e6;
  for (auto _ : state) {
    DrawText(block, e.env);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CachedLineThroughRenderer)->Unit(benchmark::kMicrosecond);

// The same pixels as one translucent image: what drawing the line may cost twice of.
void BM_BlitLineSizedImage(benchmark::State& state) {
  Env e;
  TextBlock block;
  block.source = Line();
  MeasureText(block, e.env);
  const TextExtent size = MeasuredExtent(block);
  Surface image(size.width, size.height, 0x80FFFFFFu);
  const int g = e.renderer.CreateGraphic(std::move(image));
  for (auto _ : state) {
    e.renderer.Draw(0, 0, g, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitLineSizedImage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
