// System variables (engine values), system strings and character positions.
#include <string>
#include <utility>

#include "platform/text.h"
#include "variables/variable_space.h"
#include "variables/variable_internal.h"

namespace lantern {
namespace {

// Used for the key-repeat values, so 0 or a negative number becomes 1.
int32_t AtLeastOne(int32_t v) { return v < 1 ? 1 : v; }

}  // namespace

// The ranges are inclusive. Numbers 26–28, 34–35, 38, 42, 49–51, 58, 69–70, 75–76, 83, 86 and
// those above 91 have no case and read as -1.
bool SystemVariableHasEntry(int32_t n) {
  // Keep in step with the cases of ReadSystemVariable below.
  static constexpr std::pair<int32_t, int32_t> kRanges[] = {{0, 25},  {29, 33}, {36, 37}, {39, 41},
                                                            {43, 48}, {52, 57}, {59, 68}, {71, 74},
                                                            {77, 82}, {84, 85}, {87, 91}};
  for (auto [lo, hi] : kRanges)
    if (n >= lo && n <= hi) return true;
  return false;
}

int32_t ReadSystemVariable(VariableSpace& vs, int32_t n) {
  const EngineValues& v = vs.engine;
  switch (n) {
    case 0: return v.atNumber;
    case 1: return v.messageX;
    case 2: return v.messageY;
    case 3: return v.choiceX;
    case 4: return v.choiceY;
    case 5: return v.waitCursorX;
    case 6: return v.waitCursorY;
    case 7: return v.choiceStartRow;
    case 8: return v.fontSize;
    case 9: return v.messageSpeed;
    case 10: return v.messageDelay;
    case 11: return v.typingSpeed;
    case 12: return v.messageWindowOpen;
    // Number 13 is computed live from the hooks and is not stored; WriteSystemVariable has no case
    // for it, so writes to it are ignored.
    case 13: return vs.Hooks().MainEventRunning() ? 1 : 0;
    case 14: return v.choiceFrameMode;
    case 15: return v.keyRepeatDelay;
    case 16: return v.keyRepeatInterval;
    case 17: return v.choiceDecideSound;
    case 18: return v.choiceMoveSound;
    case 19: return v.choiceCancelSound;
    case 20: return v.choiceRow;
    case 21: return v.textShadow;
    case 22: return v.choiceCursorBlend;
    case 23: return vs.Hooks().CurrentMap();
    case 24: return v.unused24;
    case 25: return v.lastLoadedSlot;
    case 29: return v.playSeconds;
    case 30: return v.playMillis;
    case 31: return vs.Hooks().InternalFps();
    case 32: return v.drawnFps;
    case 33: return v.frameSkipWritten;
    case 36: return v.playerShadow;
    case 37: return v.partySpacing;
    case 39: return v.textEntryResult;
    case 40: return v.textEntryX;
    case 41: return v.textEntryY;
    // Numbers 43–48 index the download array at positions 0–5.
    case 43: case 44: case 45: case 46: case 47: case 48: return v.download[n - 43];
    // Numbers 52–54 query button slots 0–2 with the flag true, and 55–57 query the same slots with
    // the flag false.
    case 52: case 53: case 54: return vs.Hooks().ButtonKey(n - 52, true);
    case 55: case 56: case 57: return vs.Hooks().ButtonKey(n - 55, false);
    case 59: return v.confirmRepeat;
    case 60: return v.cancelRepeat;
    case 61: return v.fogImage;
    case 62: return v.fogSpeedX;
    case 63: return v.fogSpeedY;
    case 64: return v.fogBlend;
    case 65: return v.fogOpacity;
    case 66: return v.panoramaImage;
    case 67: return v.panoramaSpeedX;
    case 68: return v.panoramaSpeedY;
    case 71: return v.mouseX;
    case 72: return v.mouseY;
    case 73: return v.mouseOperation;
    case 74: return v.mouseVisible ? 1 : 0;
    case 77: return vs.Hooks().Now().year;
    case 78: return vs.Hooks().Now().month;
    case 79: return vs.Hooks().Now().day;
    case 80: return vs.Hooks().Now().hour;
    case 81: return vs.Hooks().Now().minute;
    case 82: return vs.Hooks().Now().second;
    // This reads 1 for every tile size other than 16.
    case 84: return vs.Hooks().TileSize() != 16 ? 1 : 0;
    case 85: return vs.Hooks().SoftMode() ? 1 : 0;
    case 87: case 88: case 89: case 90: case 91: return v.followerShadows[n - 87];
    // Negative numbers also land here and read as -1.
    default: return -1;
  }
}

void WriteSystemVariable(VariableSpace& vs, int32_t n, int32_t value) {
  EngineValues& v = vs.engine;
  // Keeps the low 16 bits as a signed value: 70000 becomes 4464, and 40000 becomes -25536.
  auto i16 = [](int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x)); };
  switch (n) {
    case 0: v.atNumber = value; break;
    case 1: v.messageX = value; break;
    case 2: v.messageY = value; break;
    case 3: v.choiceX = value; break;
    case 4: v.choiceY = value; break;
    case 5: v.waitCursorX = i16(value); break;
    case 6: v.waitCursorY = i16(value); break;
    case 7: v.choiceStartRow = value; break;
    case 8: v.fontSize = value; break;
    case 9: v.messageSpeed = value; break;
    case 10: v.messageDelay = value; break;
    case 11: v.typingSpeed = value; break;
    case 14: v.choiceFrameMode = static_cast<uint8_t>(value); break;
    case 15: v.keyRepeatDelay = AtLeastOne(value); break;
    case 16: v.keyRepeatInterval = AtLeastOne(value); break;
    case 17: v.choiceDecideSound = value; break;
    case 18: v.choiceMoveSound = value; break;
    case 19: v.choiceCancelSound = value; break;
    case 21: v.textShadow = value; break;
    // Stored clamped to 0–3, so writing 7 reads back as 3.
    case 22: v.choiceCursorBlend = value < 0 ? 0 : value > 3 ? 3 : value; break;
    case 25: v.lastLoadedSlot = value; break;
    case 29: v.playSeconds = value; break;
    case 30: v.playMillis = value; break;
    case 33:
      // Reads return the written value, while frameSkipLevel is clamped to 0–5. Writing 9
      // therefore reads back 9 but sets level 5.
      v.frameSkipWritten = value;
      v.frameSkipLevel = value < 0 ? 0 : value > 5 ? 5 : value;
      break;
    case 36: v.playerShadow = i16(value); break;
    case 37: v.partySpacing = i16(value); break;
    case 40: v.textEntryX = i16(value); break;
    case 41: v.textEntryY = i16(value); break;
    case 52: case 53: case 54: case 55: case 56: case 57:
      // (n - 52) % 3 maps 52 and 55 to slot 0, 53 and 56 to slot 1, and 54 and 57 to slot 2; n <=
      // 54 picks the same flag the read uses.
      vs.Hooks().SetButtonKey((n - 52) % 3, value, n <= 54);
      break;
    case 59: v.confirmRepeat = value; break;
    case 60: v.cancelRepeat = value; break;
    case 61: v.fogImage = value; break;
    case 62: v.fogSpeedX = value; break;
    case 63: v.fogSpeedY = value; break;
    case 64: v.fogBlend = value; break;
    case 65: v.fogOpacity = value; break;
    case 66: v.panoramaImage = value; break;
    case 67: v.panoramaSpeedX = value; break;
    case 68: v.panoramaSpeedY = value; break;
    case 71:
      v.mouseX = value;
      // The stored coordinate is updated first, and the warp pairs it with the other stored
      // coordinate.
      vs.Hooks().WarpMouse(value, v.mouseY);
      break;
    case 72:
      v.mouseY = value;
      vs.Hooks().WarpMouse(v.mouseX, value);
      break;
    case 73: v.mouseOperation = value; break;
    case 74:
      // Only exactly 1 shows the mouse; any other value, such as 2, hides it.
      v.mouseVisible = value == 1;
      vs.Hooks().SetMouseVisible(v.mouseVisible);
      break;
    case 87: case 88: case 89: case 90: case 91: v.followerShadows[n - 87] = value; break;
    default: break;  // read-only or without entry
  }
}

std::string ReadSystemString(VariableSpace& vs, int32_t n) {
  // Only 1–6 and 10–15 give text. Numbers 1–3 give button slots 0–2 with the flag true, 4–6 give
  // the same slots with it false, and 10–15 give character images 0–5.
  if (n < 1 || n > 15 || (n > 6 && n < 10)) return {};
  if (n <= 6) return vs.Hooks().GetButtonKeyName((n - 1) % 3, n <= 3);
  return vs.Hooks().CharacterImage(n - 10);
}

// ---- characters ----------------------------------------------------------------

namespace {

// Place of the character a 9100000–9189999 number names, or -1 for none.
int CharacterPlace(VariableSpace& vs, int32_t id) {
  // Without hooks there is no character, so reads give 0 and writes are dropped.
  if (!vs.hooks) return -1;
  // Every number from 9180000 to 9189999 names the player.
  if (id >= 9180000) return VariableHooks::kPlayer;
  // For example, 9100053 gives 53 / 10 = map event 5, and its last digit 3 selects the field.
  return vs.hooks->FindMapEvent((id % 9100000) / 10);
}

}  // namespace

int32_t ReadCharacter(VariableSpace& vs, int32_t id) {
  // The last digit selects the field: 0 and 1 give the halved precise position, 2 and 3 the raw
  // precise position, and 4 the height; 5–9 read as 0.
  int k = id % 10;
  if (k > 4) return 0;
  int place = CharacterPlace(vs, id);
  if (place == -1) return 0;
  VariableHooks& h = *vs.hooks;
  switch (k) {
    // Integer division truncates toward zero, so a precise value of -3 reads as -1.
    case 0: return h.GetCharacter(place, CharacterField::PreciseX) / 2;
    case 1: return h.GetCharacter(place, CharacterField::PreciseY) / 2;
    case 2: return h.GetCharacter(place, CharacterField::PreciseX);
    case 3: return h.GetCharacter(place, CharacterField::PreciseY);
    default: return h.GetCharacter(place, CharacterField::Height);
  }
}

void WriteCharacter(VariableSpace& vs, int32_t id, int32_t value) {
  int k = id % 10;
  if (k > 4) return;
  int place = CharacterPlace(vs, id);
  if (place == -1) return;
  VariableHooks& h = *vs.hooks;
  // Doubling wraps like the 32-bit field it lands in.
  int32_t doubled = static_cast<int32_t>(static_cast<uint32_t>(value) * 2u);
  switch (k) {
    // This mirrors the halving on read: writing 7 stores 14, which reads back as 7.
    case 0: h.SetCharacter(place, CharacterField::PreciseX, doubled); break;
    case 1: h.SetCharacter(place, CharacterField::PreciseY, doubled); break;
    case 2: h.SetCharacter(place, CharacterField::PreciseX, value); break;
    case 3: h.SetCharacter(place, CharacterField::PreciseY, value); break;
    default: h.SetCharacter(place, CharacterField::Height, value); break;
  }
}

}  // namespace lantern
