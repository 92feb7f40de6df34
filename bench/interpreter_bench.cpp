// The interpreter's own cost per command, beside the variable operation of
// variable_command_bench.cpp (which holds the goal: a common event of 50,000
// variable operations at ≤ 40 ns per command):
// - dispatch: a turn of commands without handlers (the loop, the waits
//   checked every pass, the table lookup);
// - flow: a loop whose body is an integer branch with its cases;
// - calls: a turn of calls of a one-command common event (child start and
//   removal).
#include <benchmark/benchmark.h>

#include "interpreter/interpreter.h"
#include "platform/reporter.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

class QuietReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override { ++notices; }
  int notices = 0;
};

EventCommand Command(std::vector<int32_t> ints, int8_t indent = 0) { return EventCommand{std::move(ints), indent, {}, {}}; }

// One turn: the interpreter runs until the per-turn guard pauses it.
void RunTurns(benchmark::State& state, Runtime& rt, const Script& script, int64_t commandsPerTurn) {
  for (auto _ : state) {
    Interpreter in;
    Start(rt, in, script, -1, 0);
    Step(rt, in);
    benchmark::DoNotOptimize(in.line);
  }
  state.counters["ns/command"] = benchmark::Counter(static_cast<double>(state.iterations() * commandsPerTurn),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Dispatch(benchmark::State& state) {
  QuietReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  Script script(CommandList(kCommandsPerTurn + 10, Command({103})));
  RunTurns(state, rt, script, kCommandsPerTurn);
}

void BM_LoopWithBranch(benchmark::State& state) {
  QuietReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  // loop { if V0 == 0 (case 1) {} else (case 0) {} } — five commands a pass.
  Script script(CommandList{
      Command({170}),
      Command({111, 1, 2000000, 0, 0x12}, 1),
      Command({401, 1}, 1),
      Command({420, 0}, 1),
      Command({499}, 1),
      Command({498}),
  });
  RunTurns(state, rt, script, kCommandsPerTurn);
}

void BM_CallsOfShortCommonEvent(benchmark::State& state) {
  QuietReporter reporter;
  Runtime rt;
  rt.reporter = &reporter;
  CommonEvent callee;
  callee.commands = Script(CommandList{Command({103})});
  rt.commonEvents.events.push_back(callee);
  // loop { call common event 0 }: the callee's two passes run in its own turn.
  Script script(CommandList{Command({170}), Command({210, 500000, 0}, 1), Command({498})});
  int64_t calls = 0;
  for (auto _ : state) {
    Interpreter in;
    Start(rt, in, script, -1, 0);
    Step(rt, in);
    calls += kCommandsPerTurn / 2;
  }
  state.counters["ns/call"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Dispatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopWithBranch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsOfShortCommonEvent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lantern

BENCHMARK_MAIN();
