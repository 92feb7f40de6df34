// Speed of the variable space: integer access to a normal variable, and the
// expansion of a typical message text.
#include <benchmark/benchmark.h>

#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

class NullReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

void BM_ReadNormalVariable(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < 1000; ++i) WriteInt(rt, 2000000 + i, i);
  int32_t id = 2000000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadInt(rt, id));
    id = id == 2000999 ? 2000000 : id + 1;
  }
}
BENCHMARK(BM_ReadNormalVariable);

void BM_WriteNormalVariable(benchmark::State& state) {
  Runtime rt;
  WriteInt(rt, 2000999, 0);
  int32_t id = 2000000, v = 0;
  for (auto _ : state) {
    WriteInt(rt, id, ++v);
    id = id == 2000999 ? 2000000 : id + 1;
  }
  benchmark::DoNotOptimize(rt.variables.sets[0][5]);
}
BENCHMARK(BM_WriteNormalVariable);

// 200 bytes of message text with ten codes: variables, a string, a database
// cell, colours, a speed, an escape and a pause.
void BM_ExpandTextCodes(benchmark::State& state) {
  NullReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  WriteInt(rt, 2000001, 1234);
  WriteInt(rt, 2000002, -56);
  WriteString(rt, 3000003, Utf8ToSjis("勇者"));
  std::string text = Utf8ToSjis(
      "\\c[2]\\s[3]は宝箱を開けた。\\c[0]\n中には\\v[1]ゴールドと"
      "\\v[2]個の薬草が入っていた。\\.\n\\sp[2]ゆっくり話す……\\\\ここまで\\E強調\\N。\n"
      "持ち物の数：\\v[1]　おめでとう！");
  text.resize(200, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(ExpandTextCodes(rt, text, 0, 0, 0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandTextCodes);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
