// Branches, case labels, loops, labels and jumps, waits, the end of an
// event, calls and reservations, run as small scripts.
#include <gtest/gtest.h>

#include "interpreter/interpreter.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using namespace testing;

// Runs `body` once as an auto-start common event (it sets V99 at the end so
// that it does not start again) and returns the game for inspection.
struct Played {
  // Appends Let(V99, 1) so the auto-start condition (V99 == 0) fails after one pass and the body
  // runs only once. The body becomes common event 0 and each of `others` follows as common event
  // 1, 2 and so on, which is why the tests call CallCommon(1) to reach the first of them.
  explicit Played(CommandList body, std::vector<CommandList> others = {}, int frames = 1) {
    body.push_back(Let(V(99), 1));
    game.AddCommonEvent(std::move(body), Trigger(1, 2), V(99), 0);
    for (auto& other : others) game.AddCommonEvent(std::move(other));
    game.Begin();
    game.RunFrames(frames);
  }
  ScriptGame game;
};

// An integer branch with three conditions on V0 and a case per result.
CommandList ThreeWayBranch() {
  // Command 111 carries three conditions, each comparing V0 with 1, 2 and 3 using flags 0x12, the
  // equality form used elsewhere in this file. Case(n) runs when condition n holds, and Case(0)
  // runs when none holds. V2 is set after BranchEnd to show that every path rejoins there.
  return {
      Cmd(111, {3, V(0), 1, 0x12, V(0), 2, 0x12, V(0), 3, 0x12}),
      Case(1), At(1, Let(V(1), 1)),
      Case(2), At(1, Let(V(1), 2)),
      Case(3), At(1, Let(V(1), 3)),
      Case(0), At(1, Let(V(1), 100)),
      BranchEnd(),
      Let(V(2), 1),
  };
}

TEST(Flow, IntegerBranchRunsTheCaseOfTheFirstConditionThatHolds) {
  // Values 1, 2 and 3 each match their own case. Value 7 matches none and falls to Case(0), so V1
  // becomes 100.
  for (int32_t value : {1, 2, 3, 7}) {
    CommandList body = {Let(V(0), value)};
    for (auto& c : ThreeWayBranch()) body.push_back(c);
    Played run(body);
    EXPECT_EQ(run.game.Var(1), value <= 3 ? value : 100) << value;
    EXPECT_EQ(run.game.Var(2), 1);
  }
}

TEST(Flow, IntegerBranchOperators) {
  struct Row {
    int op;
    int32_t l, r;
    bool holds;
  };
  // The low bits of the flags select the operator. For example, op 6 holds for (7, 5) but not for
  // (2, 5). Ops 7 and 15 hold for no row tested here.
  const Row cases[] = {{0, 2, 1, true}, {0, 1, 1, false}, {1, 1, 1, true},  {2, 1, 1, true},
                        {3, 2, 1, false}, {4, 0, 1, true},  {5, 0, 1, true},  {5, 1, 1, false},
                        {6, 7, 5, true},  {6, 2, 5, false}, {7, 1, 1, false}, {15, 1, 1, false}};
  for (const auto& c : cases) {
    Played run({Let(V(0), c.l), Let(V(5), c.r),
             Cmd(111, {1, V(0), V(5), c.op}),  // right operand read from V5
             Case(1), At(1, Let(V(1), 1)), BranchEnd()});
    EXPECT_EQ(run.game.Var(1), c.holds ? 1 : 0) << "op " << c.op << " " << c.l << " " << c.r;
  }
}

// V0 is 0, so the condition holds. Only the first Case(1) runs, so V1 ends at 1 rather than 11.
TEST(Flow, OnlyTheFirstOfTwoEqualCaseLabelsRuns) {
  Played run({Cmd(111, {1, V(0), 0, 0x12}),
           Case(1), At(1, Add(V(1), 1)),
           Case(1), At(1, Add(V(1), 10)),
           BranchEnd()});
  EXPECT_EQ(run.game.Var(1), 1);
}

TEST(Flow, StringBranch) {
  // The left string variable goes in the low 24 bits, bit 24 marks the right operand as a string
  // variable, and the operator starts at bit 28. For example, op 2 adds 0x20000000.
  auto packed = [](int32_t left, bool rightIsVar, int op) {
    return static_cast<int32_t>((static_cast<uint32_t>(left) & 0xFFFFFF) | (rightIsVar ? 1u << 24 : 0u) |
                                (static_cast<uint32_t>(op) << 28));
  };
  struct Row {
    std::string left;
    int op;
    std::string right;
    bool holds;
  };
  // Op 2 holds with an empty right text, even when the left text is also empty. Op 3 fails for
  // equal texts.
  const Row cases[] = {{"abc", 0, "abc", true}, {"abc", 0, "ab", false}, {"abc", 1, "ab", true},
                        {"abc", 2, "bc", true},  {"abc", 2, "", true},    {"", 2, "", true},
                        {"abc", 2, "x", false},  {"abc", 3, "abc", false}};
  // Each row runs twice. The first run takes the right text from the command's own string. The
  // second reads it from S1 and leaves the command string empty.
  for (const auto& c : cases) {
    // Literal right text.
    Played literal({SetText(S(0), c.left), Cmd(112, {1, packed(S(0), false, c.op), 0}, {c.right}),
                 Case(1), At(1, Let(V(1), 1)), BranchEnd()});
    EXPECT_EQ(literal.game.Var(1), c.holds ? 1 : 0) << c.left << " op " << c.op << " " << c.right;
    // Right text read from a string variable.
    Played variable({SetText(S(0), c.left), SetText(S(1), c.right),
                  Cmd(112, {1, packed(S(0), true, c.op), S(1)}, {""}),
                  Case(1), At(1, Let(V(1), 1)), BranchEnd()});
    EXPECT_EQ(variable.game.Var(1), c.holds ? 1 : 0) << c.left << " op " << c.op << " var " << c.right;
  }
}

TEST(Flow, SecondStringConditionUsesItsOwnText) {
  // Both conditions use the same packed word. The first compares S0 with "a" and the second with
  // "b", so only Case(2) runs, because each condition reads its own string.
  const int32_t eqS0 = S(0) & 0xFFFFFF;  // operator 0, literal right
  Played run({SetText(S(0), "b"), Cmd(112, {2, eqS0, eqS0, 0, 0}, {"a", "b"}),
           Case(2), At(1, Let(V(1), 2)), BranchEnd()});
  EXPECT_EQ(run.game.Var(1), 2);
}

TEST(Flow, BranchAtAnIndentWithoutResultSlotRunsNoCase) {
  // The condition 0 == 0 holds, yet at indent 60 the test expects no case to run and V1 to stay 0.
  Played run({At(60, Cmd(111, {1, V(0), 0, 0x12})), At(60, Case(1)), At(61, Let(V(1), 1)), At(60, BranchEnd())});
  EXPECT_EQ(run.game.Var(1), 0);
}

// V0 counts the passes until it reaches 5, and command 171 then leaves the loop. Control resumes
// after LoopEnd, and the loop stack is left empty.
TEST(Flow, LoopRepeatsUntilBroken) {
  Played run({LoopStart(),
           At(1, Add(V(0), 1)),
           At(1, Cmd(111, {1, V(0), 5, 0x11})),  // V0 >= 5
           At(1, Case(1)), At(2, Cmd(171)),
           At(1, BranchEnd()),
           LoopEnd(),
           Let(V(1), 1)});
  EXPECT_EQ(run.game.Var(0), 5);
  EXPECT_EQ(run.game.Var(1), 1);
  EXPECT_TRUE(run.game.rt.interpreter.main.loopStack.empty());
}

// Pass 1 reaches the Add and sets V1 to 1. On pass 2 (V0 == 2), command 176 skips the Add. Pass 3
// breaks before reaching the continue, so V1 stays 1.
TEST(Flow, LoopContinueGoesBackToTheStartOfTheBody) {
  // Counts passes in V0 and, below the continue, V1; ends after 3 passes.
  Played run({LoopStart(),
           At(1, Add(V(0), 1)),
           At(1, Cmd(111, {1, V(0), 3, 0x11})),
           At(1, Case(1)), At(2, Cmd(171)),
           At(1, BranchEnd()),
           At(1, Cmd(111, {1, V(0), 2, 0x12})),  // V0 == 2: skip the rest of this pass
           At(1, Case(1)), At(2, Cmd(176)),
           At(1, BranchEnd()),
           At(1, Add(V(1), 1)),
           LoopEnd()});
  EXPECT_EQ(run.game.Var(0), 3);
  EXPECT_EQ(run.game.Var(1), 1);
}

TEST(Flow, BreakAndContinueOutsideLoopsDoNothing) {
  Played run({Cmd(171), Cmd(176), Let(V(0), 1)});
  EXPECT_EQ(run.game.Var(0), 1);
}

TEST(Flow, BreakWithoutLoopEndChangesNothing) {
  // With no LoopEnd to find, the break does nothing. The next line still runs and the body is not
  // repeated, so V0 and V1 are both 1.
  Played run({LoopStart(), At(1, Add(V(0), 1)), At(1, Cmd(171)), At(1, Let(V(1), 1))});
  EXPECT_EQ(run.game.Var(0), 1);
  EXPECT_EQ(run.game.Var(1), 1);
}

TEST(Flow, JumpToLabel) {
  // Command 213 jumps to the label set by 212 with the same name, so the write to V0 is skipped.
  Played run({Cmd(213, {}, {"end"}), Let(V(0), 1), Cmd(212, {}, {"end"}), Let(V(1), 1)});
  EXPECT_EQ(run.game.Var(0), 0);
  EXPECT_EQ(run.game.Var(1), 1);
}

TEST(Flow, JumpNamesAreExpandedBeforeComparing) {
  // With V3 = 2, "L\v[3]" becomes "L2" before it is matched against the label.
  Played run({Let(V(3), 2), Cmd(213, {}, {"L\\v[3]"}), Let(V(0), 1), Cmd(212, {}, {"L2"}), Let(V(1), 1)});
  EXPECT_EQ(run.game.Var(0), 0);
  EXPECT_EQ(run.game.Var(1), 1);
}

TEST(Flow, JumpToMissingLabelOrLastLineLabelDoesNothing) {
  // Built by hand rather than through Played, because Played appends a line that would stop the
  // label from being last. The jump therefore finds nothing and V0 is still set.
  ScriptGame game;
  // The label on the last line is outside the search.
  game.AddCommonEvent({Let(V(99), 1), Cmd(213, {}, {"x"}), Let(V(0), 1), Cmd(212, {}, {"x"})}, Trigger(1, 2), V(99),
                      0);
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 1);
}

TEST(Flow, WaitsOfZeroOrLessContinueAtOnce) {
  for (int32_t frames : {0, -5}) {
    Played run({Wait(frames), Let(V(0), 1)});
    EXPECT_EQ(run.game.Var(0), 1) << frames;
  }
}

// V7 = 2 is read when the wait starts. V0 stays 0 through the starting frame and one more frame,
// and is set on the third.
TEST(Flow, WaitReadsItsCountThroughTheVariableStore) {
  Played run({Let(V(7), 2), Wait(V(7)), Let(V(0), 1)});
  EXPECT_EQ(run.game.Var(0), 0);
  run.game.RunFrame();
  EXPECT_EQ(run.game.Var(0), 0);
  run.game.RunFrame();
  EXPECT_EQ(run.game.Var(0), 1);
}

TEST(Flow, EndEventStopsTheScript) {
  // Command 172 ends the script before the appended Let(V99, 1). V99 is therefore set at the top
  // so that the event does not start again.
  Played run({Let(V(99), 1), Cmd(172), Let(V(0), 1)});
  EXPECT_EQ(run.game.Var(0), 0);
}

struct MovingHooks : InterpreterHooks {
  // Reports movement on the next movingFrames calls, counting down once per call. When the count
  // is 0, short-circuiting stops it from going below zero.
  bool AnyMoveRouteRunning(Runtime&) override { return movingFrames > 0 && movingFrames--; }
  int movingFrames = 0;
};

TEST(Flow, WaitForMovementHoldsWhileACharacterMoves) {
  // With 2 moving frames, command 202 holds until frame 3. The `early` game shares the same hooks,
  // resets the count and stops after 2 frames, where V0 must still be 0.
  for (int frames : {0, 2}) {
    ScriptGame game;
    MovingHooks hooks;
    hooks.movingFrames = frames;
    game.rt.interpreterHooks = &hooks;
    game.AddCommonEvent({Cmd(202), Let(V(0), 1), Let(V(99), 1)}, Trigger(1, 2), V(99), 0);
    game.Begin();
    game.RunFrames(frames + 1);
    EXPECT_EQ(game.Var(0), 1) << frames;
    if (frames == 0) continue;
    ScriptGame early;
    hooks.movingFrames = frames;
    early.rt.interpreterHooks = &hooks;
    early.AddCommonEvent({Cmd(202), Let(V(0), 1), Let(V(99), 1)}, Trigger(1, 2), V(99), 0);
    early.Begin();
    early.RunFrames(frames);
    EXPECT_EQ(early.Var(0), 0);
  }
}

TEST(Flow, CallPassesArgumentsAsTheCalleesSelfVariables) {
  // The integer arguments (V0's value 11 and the literal 22) arrive as the callee's self 0 and
  // self 1. The string argument arrives as self 5, and command 122 copies it into S1.
  Played run({Let(V(0), 11), SetText(S(0), "txt"), CallCommon(1, {V(0), 22}, {S(0)})},
          {{Copy(V(1), CSelf(0)), Copy(V(2), CSelf(1)), Cmd(122, {S(1), 1, CSelf(5)}, {""})}});
  EXPECT_EQ(run.game.Var(1), 11);
  EXPECT_EQ(run.game.Var(2), 22);
  EXPECT_EQ(run.game.Text(1), "txt");
  EXPECT_EQ(ReadInt(run.game.rt, 15000100), 11);
}

TEST(Flow, RelativeCallsCountFromTheRunningCommonEvent) {
  // Common event 1 calls 600101 (the next one); 8 would be past the end and
  // is clamped to the last.
  std::vector<CommandList> others = {
      {Cmd(210, {600101, 0})},  // 1 → 2
      {Add(V(2), 1), Cmd(210, {600105, 0})},  // 2 → clamped to 3
      {Add(V(3), 1)},
  };
  // V2 and V3 each reach 1, which shows that every event in the chain ran exactly once.
  Played run({CallCommon(1)}, others);
  EXPECT_EQ(run.game.Var(2), 1);
  EXPECT_EQ(run.game.Var(3), 1);
}

TEST(Flow, CallOfMissingEventsIsReportedOnlyInTestPlay) {
  // The call to missing common event 7 (500007) and the call to map event 3, page 2, each add one
  // notice in test play and none otherwise. In both modes the script goes on to V99.
  for (bool testPlay : {false, true}) {
    ScriptGame game;
    game.rt.testPlay = testPlay;
    game.AddCommonEvent({Cmd(210, {500007, 0}), Cmd(210, {3, 1}), Let(V(99), 1)}, Trigger(1, 2), V(99), 0);
    game.Begin();
    game.RunFrame();
    EXPECT_EQ(game.Var(99), 1);
    if (!testPlay) {
      EXPECT_TRUE(game.reporter.notices.empty());
      continue;
    }
    ASSERT_EQ(game.reporter.notices.size(), 2u);
    EXPECT_EQ(game.reporter.notices[0].first, "【テストプレイ専用エラー】");
    EXPECT_EQ(game.reporter.notices[0].second, "存在しないコモンEv7を呼び出そうとしました");
    EXPECT_EQ(game.reporter.notices[1].second, "存在しないマップEv3,ページ2を呼び出そうとしました");
  }
}

TEST(Flow, EndlessRecursionIsRefusedAndTheGameGoesOn) {
  ScriptGame game;
  // Common event 1 counts its depth and calls itself without end.
  game.AddCommonEvent({CallCommon(1), Let(V(1), 1), Let(V(99), 1)}, Trigger(1, 2), V(99), 0);
  // Common event 1 adds 1 to V0 on each entry, so V0 counts the depth reached before calls are
  // refused. Only one notice is expected.
  game.AddCommonEvent({Add(V(0), 1), CallCommon(1)});
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), kMaxCallDepth);
  EXPECT_EQ(game.Var(1), 1) << "the caller resumes once the nested calls unwind";
  ASSERT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_NE(game.reporter.notices[0].first.find(std::to_string(kMaxCallDepth)), std::string::npos);
  EXPECT_NE(game.reporter.notices[0].second.find("処理地点"), std::string::npos);
}

TEST(Flow, SelfCallOverwritesTheCallersSelfVariables) {
  // Common event 1 with argument n calls itself with n − 1 until 0, keeping
  // the first argument it saw in V1 only on the outermost level.
  Played run({CallCommon(1, {3})},
          {{Add(V(0), 1), Cmd(111, {1, CSelf(0), 0, 0x10}),  // self 0 > 0
            Case(1), At(1, Cmd(121, {CSelf(1), CSelf(0), 1, 0x8 | (1 << 12)})),  // self1 = self0 - 1
            At(1, Cmd(210, {500001, 1, CSelf(1)})),
            BranchEnd(), Copy(V(1), CSelf(0))}});
  EXPECT_EQ(run.game.Var(0), 4);
  EXPECT_EQ(run.game.Var(1), 0) << "every level shares common event 1's self variables";
}

TEST(Flow, ReserveResolvesRelativeNumbers) {
  ScriptGame game;
  // The empty common event 0 makes the reserving event number 1, so 600101 resolves to common
  // event 2, which sets V0 to 5.
  game.AddCommonEvent({});
  game.AddCommonEvent({Cmd(211, {600101}), Let(V(99), 1)}, Trigger(1, 2), V(99), 0);
  game.AddCommonEvent({Let(V(0), 5)});
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 5);
}

}  // namespace
}  // namespace lantern
