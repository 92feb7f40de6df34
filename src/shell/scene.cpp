#include "shell/scene.h"

#include "interpreter/interpreter.h"
#include "map/map_state.h"
#include "platform/text.h"
#include "shell/function_keys.h"
#include "shell/input_state.h"
#include "shell/runtime.h"
#include "shell/screen_effects.h"

namespace lantern {
namespace {

uint32_t Now(Runtime& rt) { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

// Stand-in for the map scene until map drawing exists: the game's title on
// a dark field, so that a frame always shows what is running.
void DrawMapScene(Runtime& rt) {
  Renderer& r = rt.renderer;
  r.DrawBox(0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight, PackRgb(16, 20, 40), true);
  if (rt.titleFont < 0) rt.titleFont = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], 32, 4, true);
  if (rt.titleFont >= 0) {
    const std::string& title = rt.gameInfo.Title();
    int w = rt.fonts.MeasureString(title, rt.titleFont);
    rt.fonts.DrawString(r.Target(), (Renderer::kScreenWidth - w) / 2, 200, title, PackRgb(255, 255, 255), rt.titleFont);
  }
}

}  // namespace

void DrawFrame(Runtime& rt, Scene& scene) {
  Renderer& r = rt.renderer;
  r.SetDrawTarget(Renderer::kScreenTarget);
  r.SetBlendMode(BlendMode::None, 255);
  r.SetDrawBright(255, 255, 255);
  r.Clear(PackRgb(0, 0, 0));
  if (auto bright = TintBrightness(rt.screenEffects)) r.SetDrawBright(bright->r, bright->g, bright->b);
  if (rt.system.mapDisplayOn) {
    DrawMapScene(rt);
  } else if (rt.system.surfaces[1] > 0) {
    r.Draw(0, 0, rt.system.surfaces[1], false);
  }
  r.SetDrawBright(255, 255, 255);
  if (auto add = TintAddColor(rt.screenEffects)) {
    r.SetBlendMode(BlendMode::Add, 255);
    r.DrawBox(0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight, PackRgb(add->r, add->g, add->b), true);
  }
  r.SetBlendMode(BlendMode::None, 255);
  if (auto alpha = FlashAlpha(rt.screenEffects)) {
    const auto& c = rt.screenEffects.flashColor;
    r.SetBlendMode(BlendMode::Alpha, *alpha);
    r.DrawBox(0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight, PackRgb(c[0], c[1], c[2]), true);
    r.SetBlendMode(BlendMode::None, 255);
  }
  if (rt.kit.window) rt.kit.window->Present(r.Screen());
}

void UpdateFrame(Runtime& rt, Scene& scene) {
  if (rt.map.mapNumber == -1) ChangeMap(rt);
  if (rt.frame.restarted) {
    rt.frame.restarted = false;
    rt.frame.frameAbort = false;
  }
  UpdateMap(rt);
  RunMainInterpreter(rt);
  if (rt.frame.frameAbort || rt.frame.restarted) return;
  scene.logicTimes[0] = static_cast<int>(Now(rt) - static_cast<uint32_t>(scene.logicTimes[0]));
  if (rt.map.transfer.requested) ChangeMap(rt);
  UpdateScreenEffects(rt.screenEffects, rt.frameDivider);

  bool draw = scene.pacer.DecideDraw(FramePacer::DrawRatio(rt.engine.frameSkipLevel), ReplaySpeed::Normal,
                                     rt.system.screenFrozen);
  if (draw) DrawFrame(rt, scene);
}

void RunFrameLoop(Runtime& rt, Scene& scene) {
  Clock* clock = rt.kit.clock;
  if (clock) scene.pacer.Start(*clock, rt.frameDivider, FramePacer::DrawRatio(rt.engine.frameSkipLevel));
  while (true) {
    if (scene.frameLimit && scene.framesRun >= *scene.frameLimit) {
      scene.stopRequested = true;
      return;
    }
    if (rt.kit.window && rt.kit.window->PumpMessages()) {
      scene.stopRequested = true;
      return;
    }
    rt.frame.commandsThisFrame = 0;
    if (rt.kit.input) rt.kit.input->BeginFrame(scene.framesRun);
    UpdateInput(rt);
    for (size_t i = scene.logicTimes.size() - 1; i > 0; --i) scene.logicTimes[i] = scene.logicTimes[i - 1];
    scene.logicTimes[0] = static_cast<int>(Now(rt));

    UpdateFrame(rt, scene);
    ++scene.framesRun;

    FunctionKeyEffects keys = HandleFunctionKeys(rt);
    if (keys.toggleTitleMode) rt.system.titleBarMode = 1 - rt.system.titleBarMode;
    CountFrame(rt, true);
    if (rt.frame.runState != 1) return;

    if (clock) {
      clock->OnLogicFrame(FramePacer::NominalFrameMs(rt.frameDivider));
      if (scene.pacing) scene.pacer.EndFrame(*clock, ReplaySpeed::Normal);
    }
  }
}

}  // namespace lantern
