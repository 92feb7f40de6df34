/*
 * Builds the JSON state dump from the runtime, the scene and the reporter. Each helper turns one
 * part of the state into a json value: Shift-JIS text becomes UTF-8, databases become arrays of
 * entries with their numbers and texts, self variables become objects keyed by number that leave
 * out empty ones, and characters, pictures, sound and camera become objects of named fields.
 * StateDumpJson fills one top-level object and serialises it; as nlohmann::json's default object
 * is ordered by key, the output lists keys alphabetically whatever order they are set in.
 */
#include "shell/state_dump.h"

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "presentation/pictures/pictures.h"
#include "presentation/pictures/text_picture.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/scene.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

using json = nlohmann::json;

// Each string is converted and the order kept.
json Utf8Strings(const std::vector<std::string>& sjis) {
  json out = json::array();
  for (const std::string& s : sjis) out.push_back(SjisToUtf8(s));
  return out;
}

// Each pair becomes a two-element array, first line then second.
json Pairs(const std::vector<RuntimeReporter::Pair>& pairs) {
  json out = json::array();
  for (const auto& [a, b] : pairs) out.push_back({a, b});
  return out;
}

// A type stores its entries flat: entry e's numbers start at e·numberSlots and its texts at
// e·textSlots; e.g. with 4 number slots entry 2 holds numbers 8 to 11.
json ChangeableDatabase(const Database& db) {
  json types = json::array();
  for (const TypeData& type : db.types) {
    json entries = json::array();
    for (int32_t e = 0; e < type.entryCount; ++e) {
      auto n0 = type.numbers.begin() + static_cast<ptrdiff_t>(e) * type.numberSlots;
      const size_t t0 = static_cast<size_t>(e) * type.textSlots;
      json texts = json::array();
      for (size_t t = t0; t < t0 + type.textSlots; ++t) texts.push_back(SjisToUtf8(type.texts[t]));
      entries.push_back({{"numbers", std::vector<int32_t>(n0, n0 + type.numberSlots)}, {"texts", texts}});
    }
    types.push_back({{"entries", entries}});
  }
  return types;
}

json SelfVariables(const VariableStore& store) {
  json common = json::object();
  // The two lists may differ in length; the longer one sets the count and the shorter one supplies
  // empty vectors past its end.
  size_t count = std::max(store.commonSelfInts.size(), store.commonSelfStrings.size());
  for (size_t c = 0; c < count; ++c) {
    static const std::vector<int32_t> kNoInts;
    static const std::vector<std::string> kNoStrings;
    const auto& ints = c < store.commonSelfInts.size() ? store.commonSelfInts[c] : kNoInts;
    const auto& strs = c < store.commonSelfStrings.size() ? store.commonSelfStrings[c] : kNoStrings;
    // Common events without any self value are left out; the event number becomes the key, as JSON
    // object keys are strings.
    if (ints.empty() && strs.empty()) continue;
    common[std::to_string(c)] = {{"ints", ints}, {"strings", Utf8Strings(strs)}};
  }
  return common;
}

json MapSelfVariables(const VariableStore& store) {
  json maps = json::object();
  for (size_t m = 0; m < store.mapSelf.size(); ++m) {
    json events = json::object();
    for (size_t e = 0; e < store.mapSelf[m].size(); ++e) {
      // Only events with values appear, and a map with none is left out; the values are written as
      // stored.
      if (!store.mapSelf[m][e].empty()) events[std::to_string(e)] = store.mapSelf[m][e];
    }
    if (!events.empty()) maps[std::to_string(m)] = events;
  }
  return maps;
}

// Both tables are indexed by the log entry's kind and action numbers, so their order gives each
// number its name.
const char* const kSoundKindNames[] = {"music", "backgroundSound", "effect"};
const char* const kSoundActionNames[] = {"play", "stop", "fade", "preload", "release"};

json Sound(const Runtime& rt) {
  json log = json::array();
  for (const SoundLogEntry& e : rt.soundLog.entries) {
    log.push_back({{"frame", e.frame},
                   {"kind", kSoundKindNames[e.kind]},
                   {"action", kSoundActionNames[e.action]},
                   {"number", e.number},
                   {"file", SjisToUtf8(e.file)},
                   {"volume", e.volume},
                   {"pitch", e.pitch}});
  }
  // Besides the log, the dump records the music and background-sound numbers the interpreter holds
  // now.
  return {{"music", rt.interpreter.musicNumber},
          {"backgroundSound", rt.interpreter.backgroundSoundNumber},
          {"log", log}};
}

json CharacterJson(const Character& c) {
  return {{"event", c.eventNumber},
          {"x", c.cellX},
          {"y", c.cellY},
          {"fineX", c.fineX},
          {"fineY", c.fineY},
          {"direction", c.direction},
          {"pattern", c.pattern},
          {"opacity", c.opacity},
          {"moveType", c.moveType},
          {"moveSpeed", c.moveSpeed},
          {"jumping", c.jumpRemaining > 0},
          {"graphic", SjisToUtf8(c.graphic)},
          {"tile", c.tile},
          {"page", c.pageIndex},
          {"erased", c.erased}};
}

void MapKeys(Runtime& rt, json& d) {
  const MapState& map = rt.map;
  // Shake amounts are converted to pixels with the tile size.
  d["camera"] = {{"x", map.cameraX},
                 {"y", map.cameraY},
                 {"shakeX", ShakePixels(map.shakeX, rt.tileSize)},
                 {"shakeY", ShakePixels(map.shakeY, rt.tileSize)},
                 {"scrolling", IsScrolling(map)},
                 {"locked", CameraLocked(rt)}};
  // Before a map is entered the player is null and the party empty; map characters are listed in
  // either case.
  const bool entered = map.mapNumber != -1;
  d["player"] = entered ? CharacterJson(rt.player) : json(nullptr);
  json party = json::array();
  if (entered) {
    for (const Character& m : map.party.members) party.push_back(CharacterJson(m));
  }
  d["party"] = party;
  json characters = json::array();
  for (const Character& c : map.characters) characters.push_back(CharacterJson(c));
  d["mapCharacters"] = characters;
}

// Every picture in number order, with the values it shows now.
json PicturesJson(const Pictures& pictures) {
  json out = json::array();
  for (const Picture& p : pictures.list) {
    // Position, opacity, angle and zoom are the values shown now; pattern and blend are their
    // targets.
    const PictureNow now = CurrentPictureValues(p);
    out.push_back({{"number", p.number},
                   {"kind", PictureKindName(p)},
                   {"name", SjisToUtf8(p.isText ? PictureTextPlain(p.text) : p.imageName)},
                   {"x", now.x},
                   {"y", now.y},
                   {"opacity", now.opacity},
                   {"angle", now.angle},
                   {"zoomX", now.zoomX},
                   {"zoomY", now.zoomY},
                   {"pattern", p.pattern.target},
                   {"blend", p.blend.target}});
  }
  return out;
}

}  // namespace

std::string StateDumpJson(Runtime& rt, const Scene& scene, const RuntimeReporter& reporter) {
  json d;
  // The frame count is the scene's logic frame count.
  d["frame"] = scene.framesRun;
  d["runState"] = rt.frame.runState;
  d["testPlay"] = rt.testPlay;
  d["tileSize"] = rt.tileSize;
  d["drawScale"] = rt.drawScale;
  d["frameDivider"] = rt.frameDivider;
  d["title"] = SjisToUtf8(rt.gameInfo.Title());
  d["currentMap"] = rt.map.mapNumber;
  d["variableSets"] = json::array();
  // Always exactly ten sets: a missing set appears as an empty array and sets beyond ten are left
  // out.
  for (int s = 0; s < 10; ++s) {
    d["variableSets"].push_back(s < static_cast<int>(rt.variables.sets.size()) ? rt.variables.sets[s]
                                                                                : std::vector<int32_t>{});
  }
  d["stringVariables"] = Utf8Strings(rt.variables.strings);
  json sys = json::object();
  for (int n = 0; n < 100; ++n) {
    // System variables 0 to 99 that have an entry are read through the ordinary variable ids
    // 9000000 + n.
    if (SystemVariableHasEntry(n)) sys[std::to_string(n)] = ReadInt(rt, 9000000 + n);
  }
  d["systemVariables"] = sys;
  json sysStrings = json::object();
  for (int n : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15})
    sysStrings[std::to_string(n)] = SjisToUtf8(ReadString(rt, 9900000 + n));
  d["systemStrings"] = sysStrings;
  d["commonEventSelf"] = SelfVariables(rt.variables);
  d["mapEventSelf"] = MapSelfVariables(rt.variables);
  d["changeableDatabase"] = ChangeableDatabase(rt.databases.changeable);
  d["sound"] = Sound(rt);
  d["pictures"] = PicturesJson(rt.pictures);
  // The message and choice windows appear as their current views.
  const MessageView message = ViewMessage(rt);
  d["message"] = {{"open", message.open}, {"text", SjisToUtf8(message.text)}, {"waiting", message.waiting}};
  const ChoiceView choice = ViewChoice(rt);
  d["choice"] = {{"open", choice.open}, {"rows", Utf8Strings(choice.rows)}, {"cursor", choice.cursor}};
  MapKeys(rt, d);
  d["notices"] = Pairs(reporter.Notices());
  d["messageBoxes"] = Pairs(reporter.MessageBoxes());
  // The store keeps the first ones of the run.
  d["noticesDropped"] = reporter.DroppedNotices();
  d["messageBoxesDropped"] = reporter.DroppedMessageBoxes();
  // One-space indentation, non-ASCII text kept as is, and invalid UTF-8 replaced instead of
  // raising an exception.
  return d.dump(1, ' ', false, json::error_handler_t::replace);
}

}  // namespace lantern
