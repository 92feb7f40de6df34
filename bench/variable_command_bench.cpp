// The variable operation in bulk: one turn of a common event made of the
// largest number of commands a turn may run, as integer and as real-number
// calculations. Goal: ≤ 40 ns per command.
#include <benchmark/benchmark.h>

#include "interpreter/interpreter.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

class QuietReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view a, std::string_view) override { ++notices; last = a; }
  std::string last;
  int notices = 0;
};

// Commands of one turn: the guard counts 50000 passes, two of which the end
// of the event takes.
constexpr int kCommands = kCommandsPerTurn - 2;

Script Operations(int32_t flags) {
  CommandList list;
  list.reserve(kCommands);
  for (int i = 0; i < kCommands; ++i) {
    // target = V[i mod 100] (op) V[(i + 1) mod 100] with a literal A, over 100 normal variables.
    list.push_back(EventCommand{{121, 2000000 + i % 100, 3 + i % 7, 2000000 + (i + 1) % 100, flags}, 0, {}, {}});
  }
  return Script(std::move(list));
}

void RunTurns(benchmark::State& state, int32_t flags) {
  QuietReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  Script script = Operations(flags);
  for (auto _ : state) {
    Interpreter in;
    Start(rt, in, script, -1, 0);
    Step(rt, in);
    benchmark::DoNotOptimize(rt.variables.sets);
  }
  if (reporter.notices != 0) state.SkipWithError(("the turn raised a notice: " + SjisToUtf8(reporter.last)).c_str());
  state.SetItemsProcessed(state.iterations() * kCommands);
  state.counters["ns/command"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCommands,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Literal A, variable B, addition with the add assignment.
void BM_IntegerOperations(benchmark::State& state) { RunTurns(state, 0x4 | (1 << 8)); }
// Real-number division with the subtract assignment and the narrow clamp.
void BM_RealOperations(benchmark::State& state) { RunTurns(state, 0x1 | 0x2 | 0x4 | (2 << 8) | (3 << 12)); }

BENCHMARK(BM_IntegerOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealOperations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
