// The mapping between the running game and the save file's records: what a
// save takes from the live records and what a load puts back.
#pragma once

#include <array>
#include <cstdint>

namespace lantern {

struct EngineValues;
struct Runtime;
struct SaveFile;
struct SaveInterpreterBlock;

/// Save-file values that no runtime record uses; kept from a load so that
/// the next save writes them back. Per game cycle.
struct SaveKept {
  std::array<uint8_t, 2> reservedBytes{};
  int32_t reservedValue = 0;
  uint8_t partyReserved = 0;
};

/// The live game as a save record: title, version, every block but the
/// replay block (the header is left as it is).
void CaptureGame(Runtime& rt, SaveFile& out);

/// Puts a save record in place of the live game: map (loaded and set up),
/// interpreter record and engine values, variables with the random state,
/// player, changeable database. The live records were reset first; values
/// a damaged or foreign file could make dangerous are checked here.
void RestoreGame(Runtime& rt, const SaveFile& save);

/// The engine values (system variables) a save's interpreter block holds,
/// over fresh values for the runtime's tile size; and back.
void EngineFromSave(const SaveInterpreterBlock& block, EngineValues& engine);
void EngineToSave(const EngineValues& engine, SaveInterpreterBlock& block);

}  // namespace lantern
