#include "runtime/runtime_hooks.h"

#include "shell/key_config.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The character at a place of the character list; only the player exists
// until map characters are built.
Character* CharacterAt(Runtime& rt, int place) { return place == VariableHooks::kPlayer ? &rt.player : nullptr; }

}  // namespace

int32_t RuntimeVariableHooks::CurrentMap(const Runtime& rt) {
  return rt.map.transfer.requested ? rt.map.transfer.map : rt.map.mapNumber;
}

int32_t RuntimeVariableHooks::GetCharacter(Runtime& rt, int place, CharacterField field) {
  const Character* c = CharacterAt(rt, place);
  if (!c) return 0;
  switch (field) {
    case CharacterField::PreciseX: return c->cellX;
    case CharacterField::PreciseY: return c->cellY;
    case CharacterField::Height: return c->heightOffset;
  }
  return 0;
}

void RuntimeVariableHooks::SetCharacter(Runtime& rt, int place, CharacterField field, int32_t value) {
  Character* c = CharacterAt(rt, place);
  if (!c) return;
  const int32_t finePerCell = 2 * rt.tileSize;
  switch (field) {
    case CharacterField::PreciseX: c->cellX = value, c->fineX = value * finePerCell; break;
    case CharacterField::PreciseY: c->cellY = value, c->fineY = value * finePerCell; break;
    case CharacterField::Height: c->heightOffset = value; break;
  }
}

std::string RuntimeVariableHooks::CharacterImage(Runtime& rt, int follower) {
  return follower == 0 ? rt.player.image : std::string();
}

void RuntimeVariableHooks::SetButtonKey(Runtime& rt, int button, int32_t code, bool keyboard) {
  lantern::SetButtonKey(rt.keyConfig, code, button, keyboard, rt.reporter);
}

std::string RuntimeVariableHooks::GetButtonKeyName(Runtime& rt, int button, bool keyboard) {
  return lantern::GetButtonKeyName(rt.keyConfig, button, keyboard);
}

}  // namespace lantern
