#include "shell/scene.h"

#include "data/database.h"
#include "download/download.h"
#include "frontend/layer_frame.h"
#include "frontend/settings_scene.h"
#include "interpreter/interpreter.h"
#include "map/characters.h"
#include "presentation/scene/map_draw.h"
#include "map/map_state.h"
#include "platform/text.h"
#include "presentation/sound/sound.h"
#include "presentation/pictures/pictures.h"
#include "presentation/transitions/transition.h"
#include "presentation/windows/windows.h"
#include "shell/function_keys.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "presentation/screen_effects.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

// Without a clock time reads 0, so logic timings come out as 0 and the fast-forward draw check
// always sees the same time.
uint32_t Now(Runtime& rt) { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

// The player's text-entry field, coloured by system database type 12
// entries 10–12 (text, background, cursor), at its position times the scale.
void DrawTextEntry(Runtime& rt) {
  // Fields 0, 1 and 2 of the entry are read as red, green and blue.
  auto colour = [&rt](int entry) {
    const Database& sys = rt.databases.system;
    DbErrors quiet;  // a game without these entries keeps the defaults silently
    return PackRgb(GetNumber(sys, 12, entry, 0, quiet), GetNumber(sys, 12, entry, 1, quiet),
                   GetNumber(sys, 12, entry, 2, quiet));
  };
  // The position is scaled by drawScale; e.g. textEntryX 150 at scale 2 draws at 300.
  TextEntryStyle style{colour(10), colour(11), colour(12), rt.engine.textEntryX * rt.drawScale,
                       rt.engine.textEntryY * rt.drawScale};
  rt.kit.textEntry->SetStyle(style);
  rt.kit.textEntry->Draw(rt.renderer.Target());
}

// A frame of a run that shows only its last one.
bool Unseen(const Scene& scene) {
  // True for every frame before the last one of the limit; e.g. with frameLimit 100, framesRun 0
  // to 98 are unseen and framesRun 99, the hundredth frame, is shown.
  return scene.drawOnlyLastFrame && scene.frameLimit && scene.framesRun + 1 < *scene.frameLimit;
}

}  // namespace

void DrawFrame(Runtime& rt, Scene& scene) {
  Renderer& r = rt.renderer;
  r.SetDrawTarget(Renderer::kScreenTarget);
  // Blend mode and brightness are reset first so that nothing left by the previous frame's drawing
  // carries over.
  r.SetBlendMode(BlendMode::None, 255);
  r.SetDrawBright(255, 255, 255);
  DrawTintBeforeMap(r, rt.screenEffects);
  // With the map display off, the second off-screen surface is drawn in the map's place when it
  // has a number above 0.
  if (rt.system.mapDisplayOn) {
    r.Clear(PackRgb(0, 0, 0));
    DrawMapScene(rt);
  } else {
    r.Clear(PackRgb(0, 0, 0));
    if (rt.system.surfaces[1] > 0) r.Draw(0, 0, rt.system.surfaces[1], false);
  }
  DrawTintAfterMap(r, rt.screenEffects);
  // Pictures are drawn in two passes, the first below and the second above the message and choice
  // windows.
  DrawPictures(rt, false);
  DrawMessageWindow(rt);
  DrawChoiceWindow(rt);
  // The windows may leave a blend mode set, so it is reset before the upper picture pass.
  r.SetBlendMode(BlendMode::None, 255);
  DrawPictures(rt, true);
  DrawFlash(r, rt.screenEffects);
  DrawTransition(rt);
  r.SetBlendMode(BlendMode::None, 255);
  r.SetDrawBright(255, 255, 255);
  if (rt.kit.textEntry && rt.kit.textEntry->Active()) DrawTextEntry(rt);
  UpdateTitleBar(rt, scene.titleBar, scene.logicTimes);
  // Unseen frames are still drawn and update the title bar but are not presented.
  if (!Unseen(scene)) PresentWithPlayerLayer(rt, r.Screen());
}

void UpdateFrame(Runtime& rt, Scene& scene) {
  // Map number -1 means no map is entered, so one is loaded before the map update.
  if (rt.map.mapNumber == -1) ChangeMap(rt);
  // The flag is cleared before the reload; frameAbort is cleared so that this frame's logic runs
  // in full after the restart.
  if (rt.frame.restarted) {
    rt.frame.restarted = false;
    ReloadWindowGraphics(rt);
    rt.frame.frameAbort = false;
    RestartRememberedSound(rt);
  }
  // The request is turned into the map's refresh flag here so that UpdateMap, called next, picks
  // it up in the same frame.
  if (rt.frame.pageRefreshRequested) {
    rt.map.refreshPages = true;
    rt.frame.pageRefreshRequested = false;
  }
  UpdateMap(rt);
  RunMainInterpreter(rt);
  ApplyPendingLoad(rt);
  // A frame aborted or restarted by the interpreter or a load ends here: the player, windows,
  // pictures, sound and effects are not updated and nothing is drawn.
  if (rt.frame.frameAbort || rt.frame.restarted) return;
  // Slot 0 held the frame's start time; the unsigned subtraction gives the elapsed milliseconds
  // even across a clock wrap, e.g. start 1000 and now 1016 gives 16.
  scene.logicTimes[0] = static_cast<int>(Now(rt) - static_cast<uint32_t>(scene.logicTimes[0]));
  UpdatePlayer(rt);
  // A transfer requested while the player moved takes effect within the same frame.
  if (rt.map.transfer.requested) ChangeMap(rt);
  UpdateWindows(rt);
  UpdateMapCharactersAgain(rt);
  UpdatePictures(rt);
  UpdateSound(rt);
  UpdateTransition(rt);
  UpdateScreenEffects(rt.screenEffects, rt.frameDivider);
  UpdateDownload(rt);

  // The pacer decides from the frame-skip level's draw ratio, the replay speed and whether the
  // screen is frozen.
  bool draw = scene.pacer.DecideDraw(DrawRatio(rt.engine.frameSkipLevel),
                                     ReplaySpeedFor(rt.input, rt.replayFlags.playing),
                                     rt.system.screenFrozen);
  // While fast-forwarding, a frame the pacer would draw is drawn only when its clock-based check
  // says one is due.
  if (draw && FastForwarding(rt)) draw = scene.pacer.FastDrawDue(Now(rt));
  if (!draw) return;
  // Drawing acts on the game (text codes take effect as the text is drawn, a
  // transition ends on a drawn frame), so a frame nobody sees is drawn all
  // the same, onto nothing.
  rt.renderer.SetScreenDiscarded(Unseen(scene));
  DrawFrame(rt, scene);
  rt.renderer.SetScreenDiscarded(false);
}

void RunFrameLoop(Runtime& rt, Scene& scene) {
  Clock* clock = rt.kit.clock;
  // The pacer is started only with a clock; without one every pacer call below is skipped as well.
  if (clock) scene.pacer.Start(*clock, rt.frameDivider, DrawRatio(rt.engine.frameSkipLevel));
  while (true) {
    // The limit is checked before a frame runs, so exactly frameLimit frames run; a limit of 0
    // runs none.
    if (scene.frameLimit && scene.framesRun >= *scene.frameLimit) {
      scene.stopRequested = true;
      return;
    }
    // PumpMessages returning true is taken as the window being closed.
    if (rt.kit.window && rt.kit.window->PumpMessages()) {
      scene.stopRequested = true;
      return;
    }
    rt.frame.commandsThisFrame = 0;
    if (rt.kit.input) rt.kit.input->BeginFrame(scene.framesRun);
    // These frames still count toward the frame limit.
    if (UpdateSettingsScene(rt)) {
      // The game waits while the settings are open: it reads no input (a
      // replay records nothing) and runs no logic; time and sound go on.
      ++scene.framesRun;
      if (clock) {
        clock->OnLogicFrame(NominalFrameMs(rt.frameDivider));
        if (scene.pacing) scene.pacer.EndFrame(*clock, ReplaySpeed::Normal);
      }
      continue;
    }
    UpdateInput(rt);
    UpdatePlayerLayer(rt);
    // The end of a replay clears every replay flag and sets run state 0, ending the loop before
    // this frame's logic.
    if (rt.replayFlags.playing && rt.replayFlags.endRequested) {
      rt.replayFlags = ReplayFlags{};
      rt.frame.runState = 0;
      return;
    }
    const ReplaySpeed speed = ReplaySpeedFor(rt.input, rt.replayFlags.playing);
    // Timings move one slot older and the oldest is dropped; slot 0 gets the start time, which
    // UpdateFrame turns into a duration.
    for (size_t i = scene.logicTimes.size() - 1; i > 0; --i) scene.logicTimes[i] = scene.logicTimes[i - 1];
    scene.logicTimes[0] = static_cast<int>(Now(rt));

    // Sound log entries made during this frame carry its number.
    rt.soundLog.frame = scene.framesRun;
    UpdateFrame(rt, scene);
    ++scene.framesRun;

    FunctionKeyEffects keys = HandleFunctionKeys(rt);
    // The mode flips between 0 and 1.
    if (keys.toggleTitleMode) rt.system.titleBarMode = 1 - rt.system.titleBarMode;
    if (keys.showVariableDump) ShowVariableDump(rt, scene.titleBar);
    CountFrame(rt, true);
    // A run state other than 1 ends the loop after the frame is counted, without the pacing wait.
    if (rt.frame.runState != 1) return;
    // The live cancel button ends a replay (seen at the next frame's start).
    if (rt.replayFlags.playing && rt.input.livePressed[1]) rt.replayFlags.endRequested = true;

    // The clock advances by the nominal frame time; fast-forward ends the frame at the player
    // layer's speed, otherwise at the replay speed read before the frame ran.
    if (clock) {
      clock->OnLogicFrame(NominalFrameMs(rt.frameDivider));
      if (scene.pacing && FastForwarding(rt))
        scene.pacer.EndFrameFast(*clock, rt.playerLayer.fastForward.speed);
      else if (scene.pacing)
        scene.pacer.EndFrame(*clock, speed);
    }
  }
}

void UpdateInput(Runtime& rt) {
  if (!rt.kit.input) return;
  // Repeat timing comes from the engine values, so a script's change to them applies from the next
  // read.
  InputContext context{
      rt.frameDivider, rt.tileSize, rt.drawScale, rt.engine.keyRepeatDelay, rt.engine.keyRepeatInterval,
      rt.inputReplay};
  UpdateInput(rt.input, rt.inputMemory, *rt.kit.input, rt.keyConfig, context);
  // The engine keeps its own copy of the mouse position for scripts to read.
  rt.engine.mouseX = rt.input.mouseX;
  rt.engine.mouseY = rt.input.mouseY;
}

}  // namespace lantern
