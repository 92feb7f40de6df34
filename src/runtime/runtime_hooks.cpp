#include "runtime/runtime_hooks.h"

#include "shell/key_config.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The character at a place of the character list; only the player exists
// until map characters are built.
Character* CharacterAt(Runtime& rt, int place) { return place == VariableHooks::kPlayer ? &rt.player : nullptr; }

// Pad code 301–308 of a pad bit, 0 when the bit is none of the eight buttons.
int32_t PadCode(uint32_t bit) {
  for (int b = 0; b < 8; ++b)
    if (bit == (0x10u << b)) return 301 + b;
  return 0;
}

}  // namespace

int32_t RuntimeVariableHooks::CurrentMap() {
  return rt.map.transfer.requested ? rt.map.transfer.map : rt.map.mapNumber;
}

int32_t RuntimeVariableHooks::GetCharacter(int place, CharacterField field) {
  const Character* c = CharacterAt(rt, place);
  if (!c) return 0;
  switch (field) {
    case CharacterField::PreciseX: return c->cellX;
    case CharacterField::PreciseY: return c->cellY;
    case CharacterField::Height: return c->heightOffset;
  }
  return 0;
}

void RuntimeVariableHooks::SetCharacter(int place, CharacterField field, int32_t value) {
  Character* c = CharacterAt(rt, place);
  if (!c) return;
  const int32_t finePerCell = 2 * rt.tileSize;
  switch (field) {
    case CharacterField::PreciseX: c->cellX = value, c->fineX = value * finePerCell; break;
    case CharacterField::PreciseY: c->cellY = value, c->fineY = value * finePerCell; break;
    case CharacterField::Height: c->heightOffset = value; break;
  }
}

std::string RuntimeVariableHooks::CharacterImage(int follower) {
  return follower == 0 ? rt.player.image : std::string();
}

int32_t RuntimeVariableHooks::ButtonKey(int button, bool keyboard) {
  if (button < 0 || button > 2) return 0;
  return keyboard ? rt.keyConfig.keyboard[button] : PadCode(rt.keyConfig.padBits[button]);
}

void RuntimeVariableHooks::SetButtonKey(int button, int32_t code, bool keyboard) {
  lantern::SetButtonKey(rt.keyConfig, code, button, keyboard, rt.reporter);
}

std::string RuntimeVariableHooks::GetButtonKeyName(int button, bool keyboard) {
  return lantern::GetButtonKeyName(rt.keyConfig, button, keyboard);
}

uint32_t RuntimeVariableHooks::ClockMillis() { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

int32_t RuntimeVariableHooks::InternalFps() { return rt.frameClock.internalFps; }

int32_t RuntimeVariableHooks::TileSize() { return rt.tileSize; }

bool RuntimeVariableHooks::SoftMode() { return rt.launchSettings.softMode == 1; }

DateTime RuntimeVariableHooks::Now() { return LocalDateTime(rt.kit); }

void RuntimeVariableHooks::WarpMouse(int32_t x, int32_t y) {
  if (rt.kit.input) rt.kit.input->WarpMouse(x, y);
}

void RuntimeVariableHooks::SetMouseVisible(bool visible) {
  if (rt.kit.input) rt.kit.input->SetMouseVisible(visible);
}

}  // namespace lantern
