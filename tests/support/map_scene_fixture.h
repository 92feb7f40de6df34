// A runtime that draws the map scene at the tile size of the test's
// parameter (32, or 16 drawn at double size) from a temporary game folder,
// with a reporter that records every box and notice.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "presentation/scene/map_draw.h"
#include "runtime/runtime.h"
#include "support/game_folder.h"
#include "support/recording_reporter.h"

namespace lantern::testing {

struct MapSceneFixture : ::testing::TestWithParam<int> {
  MapSceneFixture() : t(GetParam()), s(t == 16 ? 2 : 1) {
    rt.files = game.Files();
    rt.reporter = &reporter;
    rt.databases.errors.reporter = &reporter;
    rt.tileSize = t;
    rt.drawScale = s;
  }

  // The whole scene drawn onto a black screen.
  const Surface& Draw() {
    rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
    rt.renderer.Clear(PackRgb(0, 0, 0));
    DrawMapScene(rt);
    return rt.renderer.Screen();
  }
  // A golden frame's name at this tile size.
  std::string Name(const std::string& what) const { return what + "-" + std::to_string(t); }

  const int t, s;  // tile size and draw scale
  TempGame game;
  RecordingReporter reporter;
  Runtime rt;
};

}  // namespace lantern::testing
