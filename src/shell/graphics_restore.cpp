#include "shell/graphics_restore.h"

#include "presentation/graphics/graphic_cache.h"
#include "runtime/runtime.h"

namespace lantern {

void RestoreGraphics(Runtime& rt) {
  // Order: the choice and message window graphics, the graphic cache, then
  // the picture images. The file layer reads by absolute game paths, so no
  // working directory needs resetting first.
  ReLoadGraphic(rt);
}

void InstallDisplayRestoreHook(Runtime& rt) {
  if (rt.kit.window) rt.kit.window->SetDisplayRestoreHook([&rt] { RestoreGraphics(rt); });
}

}  // namespace lantern
