// The scene object: the per-frame loop of a game cycle, its frame pacer and
// the drawing of a frame.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/diagnostics.h"
#include "shell/frame_pacer.h"

namespace lantern {

struct Runtime;

struct Scene {
  FramePacer pacer;
  int64_t framesRun = 0;                // logic frames since the program started
  std::optional<int64_t> frameLimit;    // --frames: stop after this many
  bool pacing = true;                   // false: no waits (benchmarks)
  bool drawOnlyLastFrame = false;       // with frameLimit: skip drawing until the last frame
  bool stopRequested = false;           // window closed or frame limit reached
  std::array<int, 5> logicTimes{};      // newest first (test-play statistics)
  TitleBarState titleBar;               // title-bar statistics and the diagnostics' fonts
};

// Runs frames while the run state is 1; returns when it changes, when the
// window is closed or when the frame limit is reached (then stopRequested).
void RunFrameLoop(Runtime& rt, Scene& scene);

// One frame of logic and, when due, drawing.
void UpdateFrame(Runtime& rt, Scene& scene);

// Draws the whole frame into the back buffer and presents it.
void DrawFrame(Runtime& rt, Scene& scene);

// The frame's input from the devices into the runtime's records (key
// configuration, repeat timing from the engine values); also keeps the
// engine's mouse position (system variables 71 and 72) current.
void UpdateInput(Runtime& rt);

}  // namespace lantern
