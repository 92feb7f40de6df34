#include "persistence/save_game.h"

#include <ctime>

#include "data/game_text_format.h"
#include "persistence/replay.h"
#include "persistence/save_state.h"
#include "platform/text.h"
#include "presentation/transitions/transition.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

std::optional<SaveKey> KeyOf(int32_t slot, std::string_view prefixOrName) {
  if (slot < 0 || (slot == 0 && prefixOrName.empty())) return std::nullopt;
  return SaveKey{slot, std::string(prefixOrName)};
}

void Notice(Runtime& rt, const std::string& line1, const std::string& line2) {
  if (rt.reporter) rt.reporter->ErrorNotice(line1, line2);
}

// Values relative to the running interpreter have no meaning inside a save.
bool InterpreterRelative(int32_t id) {
  return (id >= 1100000 && id <= 1199999) || (id >= 1600000 && id <= 1699999);
}

// Swaps a snapshot's variable store, changeable database and engine values
// into the runtime for the duration of `use`, so that the variable space
// reads and writes the snapshot. `writeBack` keeps engine values changed.
template <class F>
auto WithSnapshot(Runtime& rt, SaveFile& save, bool writeBack, F use) {
  EngineValues engine = DefaultEngineValues(rt.tileSize);
  EngineFromSave(save.interpreter, engine);
  std::swap(rt.variables, save.variables.store);
  std::swap(rt.databases.changeable.types, save.changeable.types);
  std::swap(rt.engine, engine);
  auto result = use();
  std::swap(rt.engine, engine);
  std::swap(rt.databases.changeable.types, save.changeable.types);
  std::swap(rt.variables, save.variables.store);
  if (writeBack) EngineToSave(engine, save.interpreter);
  return result;
}

// The damaged-save notice. Its number is 0, what the emptied snapshot of
// the slot would give, computed without starting another load.
void ReportDamaged(Runtime& rt, int32_t slot) {
  Notice(rt, FormatGameText(LANTERN_SJIS("セーブデータ%.2iが破損しています %d秒"), slot, 0), {});
}

// A snapshot made ready for queries: read from the file when it is not cached.
SlotSnapshot* CachedSnapshot(Runtime& rt, const SaveKey& key) {
  auto it = rt.snapshots.slots.find(key);
  if (it == rt.snapshots.slots.end() || !it->second.cached) {
    LoadGame(rt, key.slot, LoadMode::Query, key.name);
    it = rt.snapshots.slots.find(key);
  }
  if (it == rt.snapshots.slots.end() || !it->second.cached || !it->second.valid) return nullptr;
  return &it->second;
}

// A fresh game state for a save that does not exist yet.
SaveFile FreshSave(Runtime& rt) {
  SaveFile save;
  save.title = rt.gameInfo.Title();
  save.map.mapNumber = -1;
  EngineToSave(DefaultEngineValues(rt.tileSize), save.interpreter);
  save.changeable.types = Database().types;
  return save;
}

template <class Write>
bool WriteInSave(Runtime& rt, int32_t slot, int32_t id, std::string_view name, Write write) {
  std::string_view prefix = slot == 0 ? name : kDefaultSavePrefix;
  auto key = KeyOf(slot, prefix);
  auto path = SaveFilePath(slot, prefix);
  if (!key || !path || InterpreterRelative(id)) return false;
  SlotSnapshot* snap = CachedSnapshot(rt, *key);
  if (!snap) {
    // Only a save that does not exist starts from a fresh state: a damaged
    // or foreign file, or one that cannot be read, is never overwritten.
    if (rt.files.Exists(*path)) return false;
    SlotSnapshot& fresh = rt.snapshots.slots[*key];
    fresh = SlotSnapshot{FreshSave(rt), true, true, false};
    snap = &fresh;
  }
  WithSnapshot(rt, snap->save, true, [&] {
    write();
    return 0;
  });
  return SaveGame(rt, slot, false, prefix);
}

// The game path of the folder a save's game path lies in ("" for the game
// folder itself). Split by the file layer: a Shift-JIS character may end in
// the byte of a backslash.
std::string SaveFolderOf(std::string_view savePath) {
  std::string folder;
  auto parts = FileLayer::SplitPath(savePath);
  if (!parts || parts->empty()) return folder;
  parts->pop_back();
  for (const std::string& part : *parts) folder += (folder.empty() ? "" : "\\") + part;
  return folder;
}

}  // namespace

uint32_t SaveClockSeconds(Runtime& rt) {
  const DateTime now = LocalDateTime(rt.kit);
  std::tm tm{};
  tm.tm_year = now.year - 1900;
  tm.tm_mon = now.month - 1;
  tm.tm_mday = now.day;
  tm.tm_hour = now.hour;
  tm.tm_min = now.minute;
  tm.tm_sec = now.second;
  return static_cast<uint32_t>(timegm(&tm));
}

std::optional<std::string> SaveFilePath(int32_t slot, std::string_view prefixOrName) {
  if (slot < 0) return std::nullopt;
  std::string path(prefixOrName);
  if (slot > 0) path += FormatGameText("%.2i.sav", slot);
  // A ':' names a drive or a stream on the systems the games come from.
  if (path.find(':') != std::string::npos) return std::nullopt;
  auto parts = FileLayer::SplitPath(path);
  if (!parts || parts->empty()) return std::nullopt;
  return path;
}

void RemoveStaleSaveTemporaries(Runtime& rt) { rt.files.RemoveStaleTemporaryFiles(SaveFolderOf(kDefaultSavePrefix)); }

bool SaveGame(Runtime& rt, int32_t slot, bool copyLive, std::string_view prefixOrName) {
  if (rt.replayFlags.playing) return true;
  auto key = KeyOf(slot, prefixOrName);
  auto path = SaveFilePath(slot, prefixOrName);
  if (!key || !path) return false;

  SlotSnapshot& snap = rt.snapshots.slots[*key];
  SaveFile save;
  if (copyLive) {
    CaptureGame(rt, save);
    MarkSaveCheckpoint(rt.replay, RandomState(rt));
    save.replay = rt.replay.entries;
  } else {
    save = snap.save;
  }
  save.header = MakeSaveHeader(SaveClockSeconds(rt));
  std::string error;
  std::vector<uint8_t> bytes = WriteSaveFile(save, &error);
  if (bytes.empty()) {
    Notice(rt, LANTERN_SJIS("セーブエラー"), Utf8ToSjis(error));
    return false;
  }
  auto free = rt.files.FreeSpace();
  if (free && *free + kSaveTrailingSlack < bytes.size()) {
    Notice(rt, LANTERN_SJIS("システムエラー：ハードディスク容量が足りませんでした"),
           LANTERN_SJIS("不要なデータを削除して、ファイル容量を増やしてください"));
  }
  rt.files.RemoveStaleTemporaryFiles(SaveFolderOf(*path));
  WriteResult written = rt.files.WriteAtomic(*path, bytes);
  if (!written.ok) {
    Notice(rt, LANTERN_SJIS("セーブエラー"), Utf8ToSjis(written.error));
    return false;
  }
  snap.save = std::move(save);
  snap.valid = snap.cached = true;
  snap.damaged = false;
  return true;
}

bool LoadGame(Runtime& rt, int32_t slot, LoadMode mode, std::string_view prefixOrName) {
  auto key = KeyOf(slot, prefixOrName);
  auto path = SaveFilePath(slot, prefixOrName);
  if (!key || !path) return false;
  if (mode == LoadMode::Query) {
    // Only queries take the shortcut: a load always reads the file again.
    auto it = rt.snapshots.slots.find(*key);
    if (it != rt.snapshots.slots.end() && (it->second.damaged || it->second.cached)) return true;
  }
  if (mode == LoadMode::Apply) {
    for (auto& [k, snap] : rt.snapshots.slots) snap.cached = snap.damaged = false;
  }
  auto bytes = rt.files.Read(*path);
  if (!bytes) return false;

  SaveFile loaded;
  SaveReadResult read = ReadSaveFile(std::move(*bytes), loaded);
  bytes.reset();
  if (read.status == SaveReadStatus::Short) return false;
  if (read.titleRead && loaded.title != rt.gameInfo.Title()) {
    Notice(rt, LANTERN_SJIS("セーブエラー"),
           FormatGameText(LANTERN_SJIS("異なるゲーム「%s」のセーブデータをロードしようとしました"),
                          loaded.title.c_str()));
    return false;
  }
  SlotSnapshot& snap = rt.snapshots.slots[*key];
  if (read.status == SaveReadStatus::ChecksumFailed) {
    Notice(rt,
           FormatGameText(LANTERN_SJIS("ファイル %s が改竄されたか、破損している可能性があります。\nロードを中止します。"),
                          path->c_str()),
           {});
    rt.fatalExitStatus = 1;
    rt.frame.runState = -1;
    return false;
  }
  if (!read.Ok()) {
    snap = SlotSnapshot{};
    snap.damaged = true;
    ReportDamaged(rt, slot);
    return false;
  }

  ReplayLog log;
  log.entries = loaded.replay;
  uint32_t seed = 0;
  // A log that does not begin with its start seed cannot be replayed.
  if (mode == LoadMode::Replay && !ReplayStartSeed(log, seed)) return false;

  snap.save = std::move(loaded);
  snap.valid = snap.cached = true;
  snap.damaged = false;
  if (mode == LoadMode::Replay) {
    rt.frame.runState = 0;
    rt.replayFlags = ReplayFlags{true, false};
    rt.replay = std::move(log);
  } else if (mode == LoadMode::Apply) {
    snap.cached = false;
    rt.snapshots.pendingLoad = key;
    rt.frame.frameAbort = true;
  }
  return true;
}

void ApplyPendingLoad(Runtime& rt) {
  if (!rt.snapshots.pendingLoad) return;
  SaveKey key = *rt.snapshots.pendingLoad;
  rt.snapshots.pendingLoad.reset();
  auto it = rt.snapshots.slots.find(key);
  if (it == rt.snapshots.slots.end() || !it->second.valid) return;
  const SaveFile& save = it->second.save;
  RestoreGame(rt, save);
  // The loaded screen is revealed by the transition the loaded state had
  // set, started at once: a transition still running gives way to it.
  const TransitionSetting& setting = rt.interpreter.transition;
  SetTransition(rt, setting.ruleNumber, setting.duration, setting.wait);
  rt.system.transition.running = false;
  StartTransition(rt);
  rt.replay = ReplayLog{};
  rt.replay.entries = save.replay;
  rt.engine.lastLoadedSlot = key.slot;
  rt.frame.restarted = true;
  rt.frame.frameAbort = true;
}

int32_t ReadSaveVariable(Runtime& rt, int32_t slot, int32_t id, std::string_view name) {
  auto key = KeyOf(slot, slot == 0 ? name : kDefaultSavePrefix);
  if (!key || InterpreterRelative(id)) return 0;
  SlotSnapshot* snap = CachedSnapshot(rt, *key);
  if (!snap) return 0;
  return WithSnapshot(rt, snap->save, false, [&] { return ReadInt(rt, id); });
}

std::string ReadSaveString(Runtime& rt, int32_t slot, int32_t id, std::string_view name) {
  auto key = KeyOf(slot, slot == 0 ? name : kDefaultSavePrefix);
  if (!key || InterpreterRelative(id)) return {};
  SlotSnapshot* snap = CachedSnapshot(rt, *key);
  if (!snap) return {};
  return WithSnapshot(rt, snap->save, false, [&] { return ReadString(rt, id); });
}

bool WriteSaveVariable(Runtime& rt, int32_t slot, int32_t id, int32_t value, std::string_view name) {
  return WriteInSave(rt, slot, id, name, [&] { WriteInt(rt, id, value); });
}

bool WriteSaveString(Runtime& rt, int32_t slot, int32_t id, std::string_view value, std::string_view name) {
  return WriteInSave(rt, slot, id, name, [&] { WriteString(rt, id, value); });
}

}  // namespace lantern
