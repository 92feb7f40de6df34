// Random command lists run by the interpreter for 150 frames: no
// crash and no hang beyond the per-turn guard. The bytes pick common events,
// their triggers and commands from tables of codes and argument values, so
// that most inputs reach deep into branches, loops, calls and jumps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_limits.h"
#include "interpreter/interpreter.h"
#include "platform/reporter.h"
#include "runtime/runtime.h"

namespace {

using namespace lantern;

class CountingReporter : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override { ++count; }
  void ErrorNotice(std::string_view, std::string_view) override { ++count; }
  int count = 0;
};

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t Next() { return pos < size ? data[pos++] : 0; }
  bool Done() const { return pos >= size; }
};

// Codes with in-memory effects only: no files, windows or sound.
constexpr int32_t kCodes[] = {0, 111, 112, 121, 121, 121, 170, 171, 172, 176, 180, 202,
                              210, 211, 212, 213, 250, 401, 402, 420, 421, 498, 499, 103};

// Literals, flag words and VariableIds of every area, kept to small indexes.
constexpr int32_t kValues[] = {0, 1, 2, 3, 5, -1, -5, 16, 0x10, 0x12, 0x2C, 0x100, 0x10000, 0x1000, 0x3012,
                               2000000, 2000001, 2000002, 2100003, 3000000, 3000001, 1600000, 1600005,
                               1100001, 15000101, 8000005, 9000013, 9000022, 9180000, 9900001, 1500000,
                               1000000000, 1100000001, 1100000000, 1300000000, 500000, 500001, 500002,
                               500003, 600100, 600101, 600099, 599999, 999999, 0x7FFFFFFF, INT32_MIN,
                               0x0C, 0x100C, 0x20000000, 0x23000000, 0x1D000000};

const char* const kTexts[] = {"", "a", "b", "L\\v[0]", "\\s[0]", "x\\cself[5]"};

template <typename T, size_t N>
const T& Pick(const T (&table)[N], uint8_t b) {
  return table[b % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  CountingReporter reporter;
  Runtime rt;
  fuzzing::LowerTurnCosts(rt);
  rt.reporter = &reporter;
  rt.databases.errors.reporter = &reporter;

  const int events = 1 + in.Next() % 4;
  for (int e = 0; e < events; ++e) {
    CommonEvent ev;
    ev.number = e;
    ev.trigger = in.Next();
    ev.conditionVariable = Pick(kValues, in.Next());
    ev.conditionValue = static_cast<int8_t>(in.Next());
    CommandList list(in.Next() % 40);
    for (EventCommand& c : list) {
      c.ints.push_back(Pick(kCodes, in.Next()));
      const int args = in.Next() % 10;
      for (int a = 0; a < args; ++a) c.ints.push_back(Pick(kValues, in.Next()));
      // No ranges: one variable operation may write 100000 targets, and
      // 50000 such commands a turn are slow by design, not a hang.
      if (c.ints[0] == 121 && c.ints.size() > 4) c.ints[4] &= ~0x10000;
      c.indent = static_cast<int8_t>(in.Next() % 5);
      if (in.Next() % 2) c.strings.push_back(Pick(kTexts, in.Next()));
    }
    ev.commands = Script(std::move(list));
    rt.commonEvents.events.push_back(std::move(ev));
  }

  ResetInterpreterRecord(rt);
  SetUpParallelCommonEvents(rt);
  for (int frame = 0; frame < 150; ++frame) {
    rt.frame.commandsThisFrame = 0;
    RunParallelCommonEvents(rt);
    RunMainInterpreter(rt);
    if (frame % 50 == 0) RefreshParallelCommonEvents(rt);
  }
  return 0;
}
