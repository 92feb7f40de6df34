// Seed inputs of the common-event and interpreter fuzz targets, made by our
// writers (LANTERN_WRITE_FUZZ_SEEDS=1 rewrites them).
#include <gtest/gtest.h>

#include <map>

#include "interpreter/common_events.h"
#include "support/fuzz_seeds.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using namespace testing;

std::map<std::string, std::vector<uint8_t>> Seeds() {
  std::map<std::string, std::vector<uint8_t>> seeds;
  CommonEventList list;
  CommonEvent ev;
  ev.name = "auto";
  ev.trigger = Trigger(1, 2);
  EventCommand move = Cmd(201, {-1});
  move.route = MoveRoute{1, 2, 3, 4, 5, 6, {MoveStep{44, {1}, "a.png"}, MoveStep{}}};
  ev.commands = Script(CommandList{Let(V(0), 1), IfInt(V(0), 2, 1), Case(1), At(1, CallCommon(1, {V(0)})),
                                   BranchEnd(), move, Cmd(0)});
  list.events.push_back(ev);
  CommonEvent shortLayout;
  shortLayout.shape.layoutMarker = 0x8E;
  shortLayout.trigger = Trigger(3);
  list.events.push_back(shortLayout);
  seeds["common_events_fuzz/plain"] = WriteCommonEvents(list);
  list.header = {3, 0, 0, 5, 0, 0, 0, 0, 0, 7};
  seeds["common_events_fuzz/scrambled"] = WriteCommonEvents(list);

  // Interpreter inputs: event count, then per event trigger, condition
  // variable, value, command count and commands (code, argument count,
  // arguments, indent, string flag, string) as table indexes.
  seeds["interpreter_fuzz/loop_and_call"] = {2,    1, 15, 0,  6,  6, 0, 0, 0,  3, 3, 15, 0, 4, 0, 0, 1, 0,
                                             14, 3, 37, 0, 0, 0, 0, 10, 0, 0, 0, 0, 21, 0, 0, 0, 3,
                                             0,  0, 2,  3, 3, 15, 3, 4, 0, 0, 0};
  seeds["interpreter_fuzz/recursion"] = {2, 0, 0, 0, 1, 12, 2, 36, 0, 0, 0, 3, 0, 0, 2, 12, 2, 37, 0, 0, 0};
  return seeds;
}

TEST(FuzzSeeds, CommittedInterpreterSeedsMatchTheWriters) { CheckFuzzSeeds(Seeds()); }

}  // namespace
}  // namespace lantern
