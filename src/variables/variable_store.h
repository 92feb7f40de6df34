// The variable store: every script-owned value addressed by a VariableId
// (self variables of map events, normal and spare variable sets, string
// variables, common-event self variables), the engine values that scripts see
// as system variables, and the hooks through which the store reaches values
// owned by the map and the interpreter.
//
// Growth rules: a new store is empty; a write past the end of any level first
// extends that level to exactly index + 1 (new integers 0, new strings empty);
// a read never extends anything and returns 0 / "" outside the stored range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace lantern {

class ByteReader;
struct VariableSpace;
class ByteWriter;

// Script-owned areas. Plain data: copied whole for saves and snapshots;
// reset with `store = VariableStore{}`.
struct VariableStore {
  // One-shot map number for the next map-event self-variable access; -1 unset.
  int32_t mapOverride = -1;
  // [map number][map event number][slot]; slots 0–9 are addressable.
  std::vector<std::vector<std::vector<int32_t>>> mapSelf;
  // [set][index]: set 0 the normal variables, sets 1–9 the spare sets.
  std::vector<std::vector<int32_t>> sets;
  // String variables (Shift-JIS bytes).
  std::vector<std::string> strings;
  // [common event][slot]: integer slots 0–4 and 10–99, indexed by slot.
  std::vector<std::vector<int32_t>> commonSelfInts;
  // [common event][slot − 5]: string slots 5–9.
  std::vector<std::vector<std::string>> commonSelfStrings;
};

// The engine values of the main event object that scripts address as system
// variables 9000000 + n. The field widths are the stored widths: 16-bit fields
// keep the low 16 bits of a write (read sign-extended), 8-bit fields the low
// 8 bits (read zero-extended). Values that other subsystems own but that have
// no record of their own yet are kept here too and marked "kept current by".
struct EngineValues {
  int32_t atNumber = 0;             // 0: last "@" number of a message text
  int32_t messageX = -1;            // 1
  int32_t messageY = -1;            // 2
  int32_t choiceX = -1;             // 3
  int32_t choiceY = -1;             // 4
  int16_t waitCursorX = 320;        // 5: 10·T
  int16_t waitCursorY = 137;        // 6: T·4.3
  int32_t choiceStartRow = 0;       // 7
  int32_t fontSize = 22;            // 8: 22 for T = 32, else 12
  int32_t messageSpeed = 120;       // 9
  int32_t messageDelay = 1;         // 10
  int32_t typingSpeed = 1000000;    // 11
  int32_t messageWindowOpen = 0;    // 12 (read-only; kept current by the message window)
  uint8_t choiceFrameMode = 1;      // 14
  int32_t keyRepeatDelay = 16;      // 15, at least 1
  int32_t keyRepeatInterval = 5;    // 16, at least 1
  int32_t choiceDecideSound = -1;   // 17
  int32_t choiceMoveSound = -1;     // 18
  int32_t choiceCancelSound = -1;   // 19
  int32_t choiceRow = 0;            // 20 (read-only; kept current by the choice window)
  int32_t textShadow = 0;           // 21
  int32_t choiceCursorBlend = 0;    // 22, clamped into 0–3
  int32_t unused24 = 0;             // 24 (read-only, always 0)
  int32_t lastLoadedSlot = 0;       // 25
  int32_t playSeconds = 0;          // 29
  int32_t playMillis = 0;           // 30
  int32_t drawnFps = 0;             // 32 (read-only; kept current by the frame statistics)
  int32_t frameSkipWritten = 0;     // 33 as written
  int32_t frameSkipLevel = 0;       // effective level: 33 clamped into 0–5
  int16_t playerShadow = 0;         // 36
  int16_t partySpacing = 2;         // 37
  int32_t textEntryResult = 0;      // 39 (read-only for scripts)
  int16_t textEntryX = 150;         // 40: T·4.7
  int16_t textEntryY = 400;         // 41: T·12.5
  std::array<int32_t, 6> download{};  // 43–48 (read-only; kept current by the download)
  int32_t confirmRepeat = 0;        // 59
  int32_t cancelRepeat = 0;         // 60
  int32_t fogImage = -1;            // 61
  int32_t fogSpeedX = 0;            // 62
  int32_t fogSpeedY = 0;            // 63
  int32_t fogBlend = 0;             // 64
  int32_t fogOpacity = 255;         // 65
  int32_t panoramaImage = -1;       // 66
  int32_t panoramaSpeedX = 0;       // 67
  int32_t panoramaSpeedY = 0;       // 68
  int32_t panoramaDivisor = 0;      // panorama camera divisor (no system variable; saved with these)
  int32_t fogDivisor = 0;           // fog camera divisor (likewise)
  int32_t mouseX = 0;               // 71 (kept current by the input state)
  int32_t mouseY = 0;               // 72 (kept current by the input state)
  int32_t mouseOperation = 0;       // 73
  bool mouseVisible = true;         // 74
  std::array<int32_t, 5> followerShadows{-1, -1, -1, -1, -1};  // 87–91
};

// Fresh engine values for a game with the given tile size (16 or 32).
EngineValues DefaultEngineValues(int tileSize);

// Fields of a character that the variable space reads and writes.
enum class CharacterField { PreciseX, PreciseY, Height };

// What the variable space needs from the floors above it: the map, the
// characters, the key configuration, the running interpreter, the clock and
// the input devices. The defaults describe "no map loaded, nothing attached";
// the runtime installs a subclass that answers from its records
// (`Runtime::variableHooks`, may be null: then the defaults apply).
class VariableHooks {
 public:
  virtual ~VariableHooks() = default;
  // The current map number (while a map change is pending, the map being entered).
  virtual int32_t CurrentMap() { return 0; }
  // True while the main interpreter runs an event (system variable 13).
  virtual bool MainEventRunning() { return false; }
  // Second line of script error notices: the main interpreter's location.
  virtual std::string LocationLine() { return {}; }
  // Place of map event `eventNumber` in the current map's character list, or -1.
  virtual int FindMapEvent(int32_t eventNumber) { return -1; }
  // Character fields by place in the character list, or kPlayer.
  virtual int32_t GetCharacter(int place, CharacterField) { return 0; }
  virtual void SetCharacter(int place, CharacterField, int32_t value) {}
  // Image file name of the player (0) or follower 1–5; empty when there is none.
  virtual std::string CharacterImage(int follower) { return {}; }
  // The key configuration (system variables 52–57, system strings 1–6):
  // the code assigned to button 0–2 (keyboard 100–255, pad 301–308, 0 none),
  // assigning a code with the configuration's swap and range rules, and the
  // Shift-JIS name of the assigned key.
  virtual int32_t ButtonKey(int button, bool keyboard) { return 0; }
  virtual void SetButtonKey(int button, int32_t code, bool keyboard) {}
  virtual std::string GetButtonKeyName(int button, bool keyboard) { return {}; }
  // The millisecond clock that seeds the random generator.
  virtual uint32_t ClockMillis() { return 0; }
  // Internal frames per second (system variable 31).
  virtual int32_t InternalFps() { return 0; }
  // The game's tile size (system variable 84 tells 32 from 16).
  virtual int32_t TileSize() { return 32; }
  // The launch settings' software-mode flag (system variable 85).
  virtual bool SoftMode() { return false; }
  // Local date and time (system variables 77–82).
  virtual DateTime Now() { return {}; }
  // The mouse, moved and shown by system variables 71, 72 and 74.
  virtual void WarpMouse(int32_t x, int32_t y) {}
  virtual void SetMouseVisible(bool visible) {}
  static constexpr int kPlayer = -2;
};

// Empties every area and resets the map override.
void ClearStore(VariableStore& store);

// Longest text a stored string of the save file holds: its 16-bit length
// counts the closing NUL and must stay positive for every reader.
inline constexpr size_t kMaxSavedText = 32766;

// Appends the store in save-file byte form: the random generator state
// first, then map self variables, variable sets, string variables and the
// common-event self areas. False (with `error` set, UTF-8) when a text or a
// count does not fit its field; what was appended is then unusable.
bool WriteStoreBlock(ByteWriter& out, const VariableStore& store, uint32_t randomState, std::string* error);

// Reads a block written by WriteStoreBlock into `store` (replacing it) from
// the cursor. Every count and length is checked against the data left before
// anything is sized; a truncated block or a negative count returns false and
// leaves `store` as it was (the cursor's error flag is set on a short read).
// Text lengths are taken as unsigned 16-bit.
bool ReadStoreBlock(ByteReader& in, VariableStore& store, uint32_t& randomState);

}  // namespace lantern
