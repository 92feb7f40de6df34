// Screen transitions driven by codes 160–162: freezing, the plain and the
// rule fade frame by frame, the wait flag and refused starts.
#include "presentation/transitions/transition.h"

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "platform/render/png_writer.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

EventCommand Settings(int32_t rule, int32_t duration, bool wait) {
  return Cmd(160, {rule, (duration & 0xFFFF) | (wait ? 1 << 16 : 0)});
}
EventCommand Prepare() { return Cmd(161); }
EventCommand RunTransition() { return Cmd(162); }

uint32_t At(Runtime& rt, int x, int y) { return rt.renderer.Screen().At(x, y) & 0xFFFFFF; }

// The scene's part of a frame that transitions need: the script, the
// countdown, then (unless frozen) the live scene — plain white here — and
// the transition over it.
struct TransitionGame : ScriptGame {
  TempGame folder;
  int drawn = 0;
  explicit TransitionGame(int fps = 60) {
    rt.files = FileLayer(folder.Root());
    rt.frameDivider = 60 / fps;
    // The "old" screen the transition starts from: black.
    rt.renderer.Clear(PackRgb(0, 0, 0));
  }
  void Play(CommandList list) {
    AddCommonEvent(std::move(list), Trigger(1, 2), V(999), 0);
    Begin();
  }
  void Frame() {
    RunFrame();
    UpdateTransition(rt);
    if (rt.system.screenFrozen) return;
    rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
    rt.renderer.Clear(PackRgb(255, 255, 255));
    DrawTransition(rt);
    ++drawn;
  }
};

TEST(Transitions, PlainFadeDrawsTheOldScreenFadingOverTheNewOne) {
  struct Case {
    int fps;
    std::vector<int> greys;  // the screen after each frame from the start on
  };
  // 60 fps, 4 frames: remaining 3, 2, 1, 0 over 4, then over.
  // 30 fps, 4 frames of sixtieths: remaining 2, 0, then over.
  for (const Case& c : {Case{60, {255 - 255 * 3 / 4, 255 - 255 * 2 / 4, 255 - 255 / 4, 255, 255}},
                        Case{30, {255 - 255 * 2 / 4, 255, 255}}}) {
    TransitionGame g(c.fps);
    g.Play({Settings(-1, 4, false), Prepare(), RunTransition(), Let(V(999), 1)});
    std::vector<int> greys;
    for (size_t i = 0; i < c.greys.size(); ++i) {
      g.Frame();
      greys.push_back(static_cast<int>(At(g.rt, 10, 10) & 0xFF));
    }
    // Alpha blending rounds: allow one step.
    for (size_t i = 0; i < greys.size(); ++i) EXPECT_NEAR(greys[i], c.greys[i], 1) << c.fps << " fps, frame " << i;
    EXPECT_FALSE(g.rt.system.transition.running);
  }
}

TEST(Transitions, PrepareFreezesUntilTheRun) {
  TransitionGame g;
  g.Play({Settings(-1, 10, false), Prepare(), Wait(4), RunTransition(), Let(V(999), 1)});
  g.Frame();
  EXPECT_TRUE(g.rt.system.screenFrozen);
  for (int i = 0; i < 3; ++i) g.Frame();
  EXPECT_EQ(g.drawn, 0);  // frozen: the last picture stays
  g.Frame();
  EXPECT_FALSE(g.rt.system.screenFrozen);
  EXPECT_TRUE(g.rt.system.transition.running);
  EXPECT_EQ(g.drawn, 1);
}

TEST(Transitions, TheWaitFlagHoldsScriptsUntilTheEnd) {
  TransitionGame g;
  g.Play({Settings(-1, 5, true), RunTransition(), Let(V(1), 1), Let(V(999), 1)});
  int frames = 0;
  while (g.Var(1) == 0 && frames < 20) {
    g.Frame();
    ++frames;
  }
  // Frame 1 starts it; remaining 4..0 are drawn in frames 1–5, frame 6 ends
  // it while drawing, and the script goes on in frame 7.
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(g.rt.interpreter.transition, (TransitionSetting{-1, 5, true}));
}

TEST(Transitions, AStartWhileOneRunsWaitsForItsEnd) {
  TransitionGame g;
  g.Play({Settings(-1, 3, false), RunTransition(), RunTransition(), Let(V(1), 1), Let(V(999), 1)});
  std::vector<int> marks;
  for (int i = 0; i < 8; ++i) {
    g.Frame();
    marks.push_back(g.Var(1));
  }
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(Transitions, APlayerTransferWaitsForAnyRunningTransition) {
  TransitionGame g;
  g.Play({Settings(-1, 3, false), RunTransition(), Cmd(130, {-1, 1, 1, -1}), Let(V(1), 1), Let(V(999), 1)});
  std::vector<int> marks;
  for (int i = 0; i < 6; ++i) {
    g.Frame();
    marks.push_back(g.Var(1));
  }
  // No wait flag: scripts go on, but the transfer yields until the end.
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

TEST(Transitions, PrepareWaitsWhileAWindowIsBusy) {
  TransitionGame g;
  g.Play({Prepare(), Let(V(1), 1), Let(V(999), 1)});
  g.rt.windows.requests.windowBusy = true;
  for (int i = 0; i < 3; ++i) g.Frame();
  EXPECT_EQ(g.Var(1), 0);
  EXPECT_FALSE(g.rt.system.screenFrozen);
  g.rt.windows.requests.windowBusy = false;
  g.Frame();
  EXPECT_EQ(g.Var(1), 1);
  EXPECT_TRUE(g.rt.system.screenFrozen);
}

TEST(Transitions, DurationZeroShowsNothing) {
  TransitionGame g;
  g.Play({Settings(-1, 0, true), RunTransition(), Let(V(999), 1)});
  g.Frame();
  EXPECT_EQ(At(g.rt, 10, 10), 0xFFFFFFu);
  EXPECT_FALSE(g.rt.system.transition.running);
}

TEST(Transitions, RuleImagesDissolveDarkAreasFirstAndAMissingRuleShowsTheLiveScene) {
  TransitionGame g;
  Surface rule(640, 480, PackRgb(255, 255, 255));
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) rule.At(x, y) = PackRgb(0, 0, 0);
  g.folder.Write("Data\\rule.png", EncodePng(rule, false));
  DbErrors errors;
  Database& sys = g.rt.databases.system;
  sys = EmptyDatabase();
  for (int t = 0; t < 11; ++t) AddType(sys, {{2000}}, {{std::string()}});
  AddType(sys, {{2000}}, {{std::string("rule.png")}, {std::string("none.png")}});
  g.Play({Settings(0, 10, false), RunTransition(), Wait(20), Settings(1, 10, false), RunTransition(), Let(V(999), 1)});
  for (int i = 0; i < 5; ++i) g.Frame();
  // Half way: the dark half of the rule has given way to the white scene,
  // the bright half still shows the black old screen.
  EXPECT_EQ(At(g.rt, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(At(g.rt, 600, 10), 0u);
  for (int i = 0; i < 20; ++i) g.Frame();
  EXPECT_TRUE(g.rt.system.transition.running);
  EXPECT_FALSE(g.rt.renderer.IsGraphic(g.rt.system.transition.ruleHandle));
  EXPECT_EQ(At(g.rt, 600, 10), 0xFFFFFFu);
  EXPECT_TRUE(g.reporter.boxes.empty());
}

}  // namespace
}  // namespace lantern::testing
