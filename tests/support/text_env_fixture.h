// What the text engine draws with: the font system with the fonts of a game,
// a colour table, an empty system database and a renderer, wired into a
// TextEnv. The canvas is there for those that batch; env.canvas stays unset.
#pragma once

#include "data/database.h"
#include "data/game_info.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "presentation/text/text_block.h"
#include "presentation/text/text_canvas.h"
#include "presentation/text/text_fonts.h"

namespace lantern::testing {

struct TextEnvFixture {
  FontSystem fonts;
  FontManager manager;
  ColourTable colours;
  Database system;
  Renderer renderer;
  TextCanvas canvas;
  TextEnv env;

  explicit TextEnvFixture(const GameInfo& info = GameInfo{}) {
    InitialiseFontManager(manager, fonts, info);
    env.fonts = &fonts;
    env.fontManager = &manager;
    env.colours = &colours;
    env.system = &system;
    env.renderer = &renderer;
  }
};

}  // namespace lantern::testing
