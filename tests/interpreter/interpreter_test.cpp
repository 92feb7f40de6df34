// The interpreter's turn: waits, the per-turn guard, children, the choice of
// the next event, parallel common events and the error reports.
#include "interpreter/interpreter.h"

#include <gtest/gtest.h>

#include "interpreter/command_table.h"
#include "interpreter/interpreter_variable_hooks.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using namespace testing;

const char* kRunaway60000 = "1フレームあたりの処理が50000個を越えました！ イベント0 (コモン0) 50000行";

TEST(Interpreter, RunawayScriptPausesAndResumesWhereItWas) {
  ScriptGame game;
  CommandList list(60000, Add(V(0), 1));
  game.AddCommonEvent(list, Trigger(1, 2), V(9), 0);  // auto-start while V9 == 0
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 50000);
  ASSERT_EQ(game.NoticeLines(), std::vector<std::string>{kRunaway60000});
  EXPECT_EQ(game.reporter.notices[0].second, "");
  // 120 frames of pause (the first counted down in the same turn).
  game.RunFrames(119);
  EXPECT_EQ(game.Var(0), 50000);
  game.RunFrame();
  EXPECT_GE(game.Var(0), 60000);
}

TEST(Interpreter, PauseCountsByTheFrameDivider) {
  ScriptGame game;
  game.rt.frameDivider = 2;
  game.AddCommonEvent({Wait(6), Let(V(0), 1), Cmd(172)}, Trigger(1, 2), V(1), 0);
  game.Begin();
  game.RunFrames(3);  // 6 → 4 → 2 → 0
  EXPECT_EQ(game.Var(0), 0);
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 1);
}

TEST(Interpreter, AutoStartEventRestartsInTheSameFrameWhileItsConditionHolds) {
  ScriptGame game;
  // Runs while V0 < 3, adding 1 each pass; three passes in the first frame.
  game.AddCommonEvent({Add(V(0), 1)}, Trigger(1, 4), V(0), 3);
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 3);
  EXPECT_TRUE(game.reporter.notices.empty());
}

TEST(Interpreter, AutoStartOperatorsDifferFromParallelOnes) {
  struct Case {
    int op;
    int32_t left, right;
    bool autoStart, parallel;
  };
  const Case cases[] = {
      {0, 5, 4, true, true},    {1, 4, 4, true, true},   {2, 4, 5, false, false}, {3, 5, 4, false, false},
      {4, 3, 4, true, true},    {5, 6, 2, true, true},   {5, 4, 2, false, true},  {5, 2, 2, true, false},
      {6, 6, 2, false, true},   {6, 4, 2, false, false}, {7, 0, 0, false, false}, {-8, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    ScriptGame game;
    WriteInt(game.rt, V(0), c.left);
    CommonEvent ev;
    ev.trigger = static_cast<uint8_t>(((c.op & 0xF) << 4) | 1);
    ev.conditionVariable = V(0);
    ev.conditionValue = c.right;
    EXPECT_EQ(TriggerHolds(game.rt, ev, false), c.autoStart) << "op " << c.op << " " << c.left << "," << c.right;
    EXPECT_EQ(TriggerHolds(game.rt, ev, true), c.parallel) << "op " << c.op << " " << c.left << "," << c.right;
  }
}

TEST(Interpreter, EndlessInstantAutoStartCycleHitsTheGuard) {
  ScriptGame game;
  game.AddCommonEvent({Add(V(0), 1)}, Trigger(1, 2), V(1), 0);
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_GT(game.Var(0), 0);
}

TEST(Interpreter, PassesOfCalledEventsCountTowardTheCallersTurn) {
  ScriptGame game;
  // An auto-start event that calls itself: a chain as deep as calls may
  // nest, rebuilt whenever it unwinds.
  game.AddCommonEvent({Add(V(0), 1), CallCommon(0)}, Trigger(1, 2), V(1), 0);
  game.Begin();
  game.RunFrame();
  EXPECT_LE(game.rt.frame.commandsThisFrame, 3 * kCommandsPerTurn);
  EXPECT_LE(game.Var(0), kCommandsPerTurn);
  ASSERT_FALSE(game.reporter.notices.empty());
  // The guard paused the chain: the next frames run nothing.
  const int32_t after = game.Var(0);
  game.RunFrames(10);
  EXPECT_EQ(game.Var(0), after);
}

// The guard tripping inside a called event that then ends at once (it has no
// commands) must still pause the caller: found by fuzzing, this looped for
// ever within one frame, because the pause went with the finished callee.
TEST(Interpreter, RunawayInAFinishedCalleeStillEndsTheFrame) {
  ScriptGame game;
  game.rt.commandsPerTurn = 500;  // a whole number of the cycle's passes, as in the finding
  game.AddCommonEvent({CallCommon(1)}, Trigger(1, 2), V(1), 0);
  game.AddCommonEvent({});
  game.Begin();
  game.RunFrame();  // returns
  EXPECT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_LE(game.rt.frame.commandsThisFrame, 3 * 500);
  game.RunFrames(5);  // paused: no further notice
  EXPECT_EQ(game.reporter.notices.size(), 1u);
}

// Copying long strings costs the guard passes by their length, so a loop over a
// string at the length cap cannot hold a frame for minutes (found by fuzzing);
// strings shorter than the unit leave the count of passes exactly as it was.
TEST(Interpreter, GuardChargesLongStringsByTheirLength) {
  auto loopsInOneTurn = [](size_t length) {
    ScriptGame game;
    game.rt.commandsPerTurn = 500;
    const EventCommand copyText = Cmd(122, {S(1), 1, S(0)});  // S1 = S0
    game.AddCommonEvent({SetText(S(0), std::string(length, 'x')), LoopStart(), At(1, copyText), At(1, Add(V(0), 1)),
                         LoopEnd()},
                        Trigger(1, 2), V(9), 0);
    game.Begin();
    game.RunFrame();
    EXPECT_EQ(game.reporter.notices.size(), 1u) << length;
    return game.Var(0);
  };
  const int32_t empty = loopsInOneTurn(0);
  EXPECT_GT(empty, 100);
  EXPECT_EQ(loopsInOneTurn(kStringBytesPerPass - 1), empty);
  // Each loop reads and writes 1 MiB: 32 passes more than its 3.
  EXPECT_LE(loopsInOneTurn(size_t{1} << 20), 500 / 35 + 1);
}

TEST(Interpreter, CalleeOfInstantCommandsFinishesBeforeTheCallersNextCommand) {
  ScriptGame game;
  const int32_t callee = 1;
  game.AddCommonEvent({CallCommon(callee), Copy(V(1), V(0)), Let(V(5), 1)}, Trigger(1, 2), V(5), 0);
  game.AddCommonEvent({Let(V(0), 42)});
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(1), 42);
}

TEST(Interpreter, CallerWaitsWhileItsChildRunsEvenWithExpiredWaits) {
  ScriptGame game;
  game.AddCommonEvent({CallCommon(1), Let(V(1), 1), Let(V(5), 1)}, Trigger(1, 2), V(5), 0);
  game.AddCommonEvent({Wait(3), Let(V(0), 1)});
  game.Begin();
  game.RunFrame();
  game.RunFrames(2);
  EXPECT_EQ(game.Var(0), 0);
  EXPECT_EQ(game.Var(1), 0);
  game.RunFrame();  // the callee ends and the caller goes on in the same turn
  EXPECT_EQ(game.Var(0), 1);
  EXPECT_EQ(game.Var(1), 1);
}

TEST(Interpreter, ReservedCommonEventStartsWhenTheMainInterpreterIsIdle) {
  ScriptGame game;
  game.AddCommonEvent({});
  game.AddCommonEvent({Cmd(211, {500002}), Wait(1), Let(V(0), 1)}, Trigger(1, 2), V(9), 0);
  game.AddCommonEvent({Let(V(1), 7), Let(V(9), 1)});
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(1), 0) << "the reservation waits for the running event";
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 1);
  EXPECT_EQ(game.Var(1), 7) << "the reserved event starts as soon as the main interpreter is idle";
}

TEST(Interpreter, ReservationOfCommonEventZeroIsNeverTakenUp) {
  ScriptGame game;
  game.AddCommonEvent({Let(V(0), 1)});
  game.AddCommonEvent({Cmd(211, {500000}), Let(V(9), 1)}, Trigger(1, 2), V(9), 0);
  game.Begin();
  game.RunFrames(2);
  EXPECT_EQ(game.Var(0), 0);
}

TEST(Interpreter, ParallelCommonEventsRunEveryFrameWhileTheirConditionHolds) {
  ScriptGame game;
  game.AddCommonEvent({Add(V(0), 1)}, Trigger(3));
  game.AddCommonEvent({Add(V(1), 1)}, Trigger(2, 2), V(9), 0);  // while V9 == 0
  game.Begin();
  game.RunFrames(3);
  EXPECT_EQ(game.Var(0), 3);
  EXPECT_EQ(game.Var(1), 3);
  WriteInt(game.rt, V(9), 1);
  RefreshParallelCommonEvents(game.rt);
  game.RunFrames(2);
  EXPECT_EQ(game.Var(0), 5);
  EXPECT_EQ(game.Var(1), 3);
}

TEST(Interpreter, ParallelEventIsRestartedAtItsNextTurnAfterEnding) {
  ScriptGame game;
  game.AddCommonEvent({Add(V(0), 1), Wait(1), Add(V(1), 1)}, Trigger(3));
  game.Begin();
  game.RunFrames(4);
  EXPECT_EQ(game.Var(0), 2);
  EXPECT_EQ(game.Var(1), 2);
}

TEST(Interpreter, ErrorsInParallelEventsShowTheMainInterpretersLocation) {
  ScriptGame game;
  game.AddCommonEvent({Wait(1), Let(999, 1)}, Trigger(3));        // an invalid write target
  game.AddCommonEvent({Let(V(0), 1), Wait(100)}, Trigger(1, 2), V(0), 0);
  game.Begin();
  game.RunFrames(2);
  ASSERT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_EQ(game.reporter.notices[0].second,
            "処理地点:【マップEv 0 コモンEv 1 行1】  \u3000※もし並列処理のｴﾗｰなら地点不明です");
}

TEST(Interpreter, DatabaseReadErrorsAreReportedOncePerCommand) {
  ScriptGame game;
  // Reads of type 50 of the user database, which does not exist.
  game.AddCommonEvent({Let(V(3), 1), Copy(V(0), 1050000000), Cmd(172)}, Trigger(1, 2), V(3), 0);
  game.Begin();
  game.RunFrame();
  const auto lines = game.NoticeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Ev0 Common0 Line1 DBの存在しない部分を読みに行こうとしました");
  EXPECT_EQ(game.rt.databases.errors.readError, 0);
}

TEST(Interpreter, RunStateAndFrameAbortStopTheTurn) {
  ScriptGame game;
  game.AddCommonEvent({Let(V(0), 1), Let(V(1), 1)}, Trigger(1, 2), V(9), 0);
  game.Begin();
  game.rt.frame.runState = 0;
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 0);
  game.rt.frame.runState = 1;
  game.rt.frame.frameAbort = true;
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 0);
}

TEST(Interpreter, CodesWithoutHandlersDoNothing) {
  ScriptGame game;
  EventCommand empty;  // no ints: no code
  game.AddCommonEvent({empty, Cmd(0), Cmd(103), Cmd(106), Cmd(999999), Cmd(-5), Let(V(0), 1)}, Trigger(1, 2),
                      V(0), 0);
  game.Begin();
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 1);
  EXPECT_EQ(FindCommand(103), nullptr);
  ASSERT_NE(FindCommand(111), nullptr);
  EXPECT_EQ(FindCommand(111)->code, 111);
}

TEST(Interpreter, CommandTableHasOneEntryPerCode) {
  const auto table = CommandTable();
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].code, table[i].code);
}

TEST(Interpreter, ResetAndStartFollowTheirDefinitions) {
  ScriptGame game;
  Interpreter in;
  in.branchResults[3] = 9;
  in.loopStack = {1};
  in.waitFrames = 4;
  Start(game.rt, in, Script(CommandList{Cmd(0)}), 5, 6);
  EXPECT_EQ(in.mapEventNumber, 5);
  EXPECT_EQ(in.commonEventNumber, 6);
  EXPECT_EQ(in.branchResults[3], 0);
  EXPECT_TRUE(in.loopStack.empty());
  EXPECT_EQ(in.waitFrames, 0);
  EXPECT_TRUE(in.IsRunning());
  Reset(in);
  EXPECT_FALSE(in.IsRunning());
  EXPECT_EQ(in.mapEventNumber, -1);
}

TEST(Interpreter, LocationLineReachesVariableErrors) {
  ScriptGame game;
  game.AddCommonEvent({Let(V(0), 1), Let(5, 1)}, Trigger(1, 2), V(0), 0);
  game.Begin();
  game.RunFrame();
  ASSERT_EQ(game.reporter.notices.size(), 1u);
  EXPECT_EQ(game.reporter.notices[0].second,
            "処理地点:【マップEv 0 コモンEv 0 行1】  \u3000※もし並列処理のｴﾗｰなら地点不明です");
}

// A text entry opened by a string operation is finished by the next turn.
class FakeEntry : public TextEntry {
 public:
  void Begin(int, bool, const TextEntryStyle&) override {}
  bool Active() override { return active; }
  std::string Text() override { return text; }
  bool Cancelled() override { return cancelled; }
  void End() override { ended = true; }
  bool active = true, cancelled = false, ended = false;
  std::string text;
};

TEST(Interpreter, FinishedTextEntryIsWrittenByTheNextTurn) {
  ScriptGame game;
  FakeEntry entry;
  game.rt.kit.textEntry = &entry;
  game.AddCommonEvent({Wait(1), Let(V(0), 1)}, Trigger(1, 2), V(0), 0);
  game.Begin();
  game.rt.interpreter.textEntry = {true, "pre:", S(2)};
  game.RunFrame();
  EXPECT_EQ(game.Var(0), 0) << "scripts wait while the player types";
  entry.active = false;
  entry.text = "a\\b\xE3\x82\xBD";  // "a\b" and a character whose second byte is 0x5C
  game.RunFrame();
  EXPECT_TRUE(entry.ended);
  EXPECT_EQ(game.Text(2), std::string("pre:a\x01\x01" "b\x83\x5C"));
  EXPECT_EQ(game.rt.engine.textEntryResult, 0);
  EXPECT_FALSE(game.rt.interpreter.textEntry.active);

  entry = FakeEntry{};
  entry.active = false;
  entry.cancelled = true;
  game.rt.interpreter.textEntry = {true, "keep", S(3)};
  game.RunFrame();
  EXPECT_EQ(game.Text(3), "keep");
  EXPECT_EQ(game.rt.engine.textEntryResult, -1);
}

}  // namespace
}  // namespace lantern
