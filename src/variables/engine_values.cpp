// Engine values: defaults that depend on the tile size; the variable space's
// default hooks.
#include "variables/variable_space.h"

namespace lantern {

EngineValues DefaultEngineValues(int tileSize) {
  EngineValues v;
  v.waitCursorX = static_cast<int16_t>(10 * tileSize);
  v.waitCursorY = static_cast<int16_t>(tileSize * 43 / 10);
  v.fontSize = tileSize == 32 ? 22 : 12;
  v.textEntryX = static_cast<int16_t>(tileSize * 47 / 10);
  v.textEntryY = static_cast<int16_t>(tileSize * 125 / 10);
  return v;
}

VariableHooks& VariableSpace::Hooks() const {
  static VariableHooks defaults;  // stateless
  return hooks ? *hooks : defaults;
}

}  // namespace lantern
