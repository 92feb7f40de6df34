// Saving and loading: save files by slot (`Save\SaveData01.sav`, …) or by a
// file name of their own, the in-memory snapshots that answer queries for
// values inside saves, and loads that start a replay.
//
// A save is written through a temporary file renamed over the old one, so a
// failed save never destroys the previous one, and a failure is reported as
// one. A load reads and checks the whole file before anything of the running
// game changes: a damaged, truncated or foreign file leaves it as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/save_format.h"

namespace lantern {

struct Runtime;

/// The name prefix of numbered saves that scripts use by default.
inline constexpr std::string_view kDefaultSavePrefix = "Save\\SaveData";

/// What a save slot holds in memory.
struct SlotSnapshot {
  SaveFile save;
  bool valid = false;    ///< `save` holds a complete game state
  bool cached = false;   ///< `save` holds the file's contents: queries need not read it
  bool damaged = false;  ///< the file was found damaged: queries answer from an empty state
};

/// Which save: slot ≥ 1 with a name prefix, or slot 0 with a file name.
struct SaveKey {
  int32_t slot = 0;
  std::string name;
  bool operator==(const SaveKey&) const = default;
  // By slot, then name; spelled out, as the browser build's standard library
  // has no <=> for std::string.
  bool operator<(const SaveKey& o) const { return slot != o.slot ? slot < o.slot : name < o.name; }
};

/// The snapshots of saves, replaced at every game cycle. Keyed by slot and
/// name, so a large slot number costs only its own snapshot.
struct SnapshotStore {
  std::map<SaveKey, SlotSnapshot> slots;
  /// A load whose state goes live once the frame's scripts have stopped.
  std::optional<SaveKey> pendingLoad;
};

/// The game path of a save: prefix + the slot as at least two digits +
/// ".sav" for slot ≥ 1, the name itself for slot 0. Nothing for a negative
/// slot or a path that is absolute, names a drive or a stream, or leaves the
/// game folder.
std::optional<std::string> SaveFilePath(int32_t slot, std::string_view prefixOrName);

/// Removes the temporary files that saves killed while writing left in the
/// folder of numbered saves (start-up; each save also cleans its own folder).
void RemoveStaleSaveTemporaries(Runtime& rt);

/// Writes a save. `copyLive`: the running game is copied into the slot first
/// (the save command); otherwise the snapshot is written as it stands. True
/// when the file was written (or a replay is being played back: saving is
/// skipped); false, with a notice, when it could not be.
bool SaveGame(Runtime& rt, int32_t slot, bool copyLive, std::string_view prefixOrName);

enum class LoadMode {
  Query,   ///< read into the slot's snapshot only (values inside saves)
  Apply,   ///< the running game becomes the saved one (ApplyPendingLoad)
  Replay,  ///< the saved play is replayed from the title
};

/// Loads a save; true on success. Failures are reported as the load
/// requires (a missing file silently) and change nothing of the running
/// game. A file whose checksum fails ends the program (`fatalExitStatus`).
bool LoadGame(Runtime& rt, int32_t slot, LoadMode mode, std::string_view prefixOrName);

/// Puts an applied load in place. The frame calls it once the scripts of
/// the frame have stopped (the load command sets the frame-abort flag), so
/// no list is replaced under a running interpreter.
void ApplyPendingLoad(Runtime& rt);

/// A value inside a save without loading it: slot ≥ 1 uses the default
/// prefix, slot 0 the name. 0 / empty when there is no such save.
int32_t ReadSaveVariable(Runtime& rt, int32_t slot, int32_t id, std::string_view name);
std::string ReadSaveString(Runtime& rt, int32_t slot, int32_t id, std::string_view name);

/// Changes a value inside a save and writes the file again. A missing file
/// starts from a fresh state; a file that exists but cannot be used
/// (damaged, another game's) is left as it is. True when written.
bool WriteSaveVariable(Runtime& rt, int32_t slot, int32_t id, int32_t value, std::string_view name);
bool WriteSaveString(Runtime& rt, int32_t slot, int32_t id, std::string_view value, std::string_view name);

/// Seconds of the kit's local date and time (counted as if it were UTC) that
/// seed a save's header; headless runs start at 2001-01-01 00:00:00 and
/// follow the virtual clock, so identical runs write identical saves.
uint32_t SaveClockSeconds(Runtime& rt);

}  // namespace lantern
