/*
 * Runs the screen transition held in rt.system.transition. SetTransition picks a rule image or a
 * plain fade, the length and the wait flag. PrepareTransition freezes the screen and captures it,
 * and StartTransition starts the countdown. UpdateTransition counts down each frame, while
 * DrawTransition draws the captured picture fading out or dissolving through the rule until the
 * count runs out. ReleaseTransition frees both graphics.
 */
#include "presentation/transitions/transition.h"

#include "data/database.h"
#include "platform/render/renderer.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The soft edge of a rule dissolve, in rule brightness steps.
constexpr int kRuleEdge = 64;

ScreenTransition& State(Runtime& rt) { return rt.system.transition; }

}  // namespace

void SetTransition(Runtime& rt, int32_t ruleNumber, int32_t duration, bool wait) {
  ScreenTransition& t = State(rt);
  rt.renderer.DeleteGraphic(t.ruleHandle);
  t.ruleHandle = -1;
  // A negative rule number selects the plain fade, with no rule image.
  if (ruleNumber < 0) {
    t.plainFade = true;
  } else {
    // A rule image that cannot be read leaves no rule: the transition then
    // shows only the live scene.
    DbErrors quiet;
    const std::string name = GetText(rt.databases.system, 11, ruleNumber, 0, quiet);
    if (!name.empty()) {
      // The file read is "Data\" followed by field 0 of entry `ruleNumber` in system database type
      // 11.
      if (auto bytes = rt.files.Read("Data\\" + name)) t.ruleHandle = rt.renderer.LoadGraphic(*bytes);
    }
    t.plainFade = false;
  }
  t.duration = duration;
  t.waitFlag = wait;
}

bool PrepareTransition(Runtime& rt) {
  ScreenTransition& t = State(rt);
  // While a window is busy or a transition runs, this returns false and does not freeze the
  // screen.
  if (WindowBusy(rt) || t.running) return false;
  rt.system.screenFrozen = true;
  Renderer& r = rt.renderer;
  r.DeleteGraphic(t.captured);
  const int target = r.DrawTarget();
  r.SetDrawTarget(Renderer::kScreenTarget);
  const int side = rt.tileSize * rt.drawScale;
  // The capture covers 20 × 15 tiles. With a tile size of 16 and a draw scale of 2 it is 640 ×
  // 480, after which the earlier draw target is restored.
  t.captured = r.CaptureScreen(0, 0, 20 * side, 15 * side);
  r.SetDrawTarget(target);
  return true;
}

bool StartTransition(Runtime& rt) {
  ScreenTransition& t = State(rt);
  // Starting without a prior prepare captures the screen now; a transition already running makes
  // this return false.
  if (!rt.system.screenFrozen) PrepareTransition(rt);
  if (t.running) return false;
  rt.system.screenFrozen = false;
  t.running = true;
  t.remaining = t.duration;
  return true;
}

void UpdateTransition(Runtime& rt) {
  ScreenTransition& t = State(rt);
  // Each update takes off frameDivider but never goes below −10.
  t.remaining = t.remaining - rt.frameDivider < -9 ? -10 : t.remaining - rt.frameDivider;
}

void DrawTransition(Runtime& rt) {
  ScreenTransition& t = State(rt);
  if (!t.running) return;
  // The transition ends on the first draw once the count is below 0, or at once for a zero
  // duration. Clearing waitFlag there releases TransitionHolds.
  if (t.remaining < 0 || t.duration <= 0) {
    t.running = t.waitFlag = false;
    return;
  }
  Renderer& r = rt.renderer;
  r.SetDrawBright(255, 255, 255);
  // With a duration of 60 and 15 remaining, fade = 63. The plain fade lowers the picture's alpha
  // toward 0, while the rule dissolve raises its threshold 255 − fade toward 255.
  const int fade = static_cast<int>(255LL * t.remaining / t.duration);
  if (t.plainFade) {
    r.SetBlendMode(BlendMode::Alpha, fade);
    r.Draw(0, 0, t.captured, false);
  } else {
    r.SetBlendMode(BlendMode::Alpha, 255);
    r.DrawThroughRule(0, 0, t.captured, true, t.ruleHandle, 255 - fade, kRuleEdge);
  }
  r.SetBlendMode(BlendMode::None);
}

// The transition holds only while it runs and a wait was asked for.
bool TransitionHolds(const Runtime& rt) { return rt.system.transition.running && rt.system.transition.waitFlag; }

bool TransitionRunning(const Runtime& rt) { return rt.system.transition.running; }

void ReleaseTransition(Runtime& rt) {
  rt.renderer.DeleteGraphic(rt.system.transition.ruleHandle);
  rt.renderer.DeleteGraphic(rt.system.transition.captured);
  // −1 marks that no graphic is held.
  rt.system.transition.ruleHandle = rt.system.transition.captured = -1;
}

}  // namespace lantern
