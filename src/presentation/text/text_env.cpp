/*
 * Builds a TextEnv from the runtime. It points at the runtime's fonts, font manager, colour table,
 * system database and renderer, and copies the size, speed, shadow and spacing settings as they
 * stand at this call.
 */
#include "data/game_info.h"
#include "presentation/text/text_block.h"
#include "runtime/runtime.h"

namespace lantern {

TextEnv MakeTextEnv(Runtime& rt) {
  TextEnv env;
  // These five pointers lead into `rt`, so the environment is usable only while that runtime
  // lives; later changes to the copied settings are not seen.
  env.fonts = &rt.fonts;
  env.fontManager = &rt.fontManager;
  env.colours = &rt.textColours;
  env.system = &rt.databases.system;
  env.renderer = &rt.renderer;
  env.reporter = rt.reporter;
  env.tileSize = rt.tileSize;
  env.drawScale = rt.drawScale;
  env.frameDivider = rt.frameDivider;
  env.osPlatform = rt.osPlatform;
  env.defaultFontSize = rt.engine.fontSize;
  env.markerSpeed = rt.engine.typingSpeed;
  env.shadow = rt.engine.textShadow != 0;
  env.letterTightening = rt.gameInfo.Setting(kSettingLetterTightening);
  env.messageLineSpacing = rt.gameInfo.Setting(kSettingMessageLineSpacing);
  env.choiceLineSpacing = rt.gameInfo.Setting(kSettingChoiceLineSpacing);
  return env;
}

}  // namespace lantern
