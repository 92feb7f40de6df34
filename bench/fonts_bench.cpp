// Text through the font layer: measuring and drawing a message line from the
// glyph cache, and the first drawing of characters not yet cached. A message
// window measures and draws every visible character every frame, so the
// cached paths must stay far below a frame's 16 ms.
#include <benchmark/benchmark.h>

#include "platform/fonts/font_system.h"
#include "platform/text.h"

namespace lantern {
namespace {

const std::string& Line() {
  static const std::string line = Utf8ToSjis("勇者よ、よくぞ戻った！ The king awaits you. ｱｲｳ 123");
  return line;
}

void BM_MeasureCachedLine(benchmark::State& state) {
  FontSystem fonts;
  int f = fonts.CreateFont(Utf8ToSjis("ＭＳ ゴシック"), 24, 5, true);
  fonts.MeasureString(Line(), f);
  for (auto _ : state) benchmark::DoNotOptimize(fonts.MeasureString(Line(), f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Line().size()));
}
BENCHMARK(BM_MeasureCachedLine);

void BM_DrawCachedLine(benchmark::State& state) {
  FontSystem fonts;
  bool edge = state.range(0) != 0;
  int f = fonts.CreateFont(Utf8ToSjis("ＭＳ ゴシック"), 24, 5, true, edge);
  Surface screen(640, 480, 0xFF102030u);
  fonts.DrawString(screen, 8, 8, Line(), 0xFFFFFFFFu, f);
  for (auto _ : state) {
    fonts.DrawString(screen, 8, 8, Line(), 0xFFFFFFFFu, f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawCachedLine)->Arg(0)->Arg(1)->ArgName("edge");

// Each iteration draws characters no font of this size has drawn before.
void BM_DrawUncachedCharacters(benchmark::State& state) {
  FontSystem fonts;
  Surface screen(640, 480, 0xFF102030u);
  int size = 8;
  for (auto _ : state) {
    state.PauseTiming();
    int f = fonts.CreateFont(Utf8ToSjis("ＭＳ ゴシック"), 8 + (size++ % 100), 5, true);
    state.ResumeTiming();
    fonts.DrawString(screen, 8, 8, Line(), 0xFFFFFFFFu, f);
    state.PauseTiming();
    fonts.DeleteFont(f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawUncachedCharacters);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
