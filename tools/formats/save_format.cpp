// Save files (*.sav) ⇄ <name>.sav.json: every record of the file by name.
// One visitor walks the records in both directions, so the JSON form and
// the file's fields cannot drift apart.
#include <algorithm>
#include <limits>

#include "formats/command_json.h"
#include "formats/format_registry.h"
#include "persistence/save_format.h"

namespace lantern::tool {
namespace {

// Only the extension is checked, in any letter case, so every `.sav` path is claimed whatever
// folder it is in.
bool Matches(std::string_view path) { return EndsWithIgnoringCase(path, ".sav"); }

// Reads (from JSON into a record) or writes (a record into JSON) one member
// at a time. Members absent from the JSON keep the record's defaults.
class Io {
 public:
  // `j` is the JSON node for this level. `reading` picks the direction. `where` is the dotted path
  // used in messages. `error` is one string shared by every nested Io, so the first message
  // reaches the caller.
  Io(Json& j, bool reading, std::string where, std::string& error)
      : j_(j), reading_(reading), where_(std::move(where)), error_(error) {}

  bool Ok() const { return ok_; }

  template <class T>
  void Int(const char* key, T& v) {
    if (!reading_) {
      j_[key] = v;
      return;
    }
    int64_t out = 0;
    // The bounds come from the member's own type, so a `uint8_t` member rejects 256 and an
    // `int32_t` member accepts anything that fits 32 bits. The current value is passed along as
    // the value to use when the key is absent.
    if (ok_ && !IntMember(j_, key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v,
                          Where(key), out, error_))
      ok_ = false;
    // After an earlier failure, IntMember is skipped and `v` becomes 0. Build then discards the
    // record, because Ok() is false.
    v = static_cast<T>(out);
  }
  void Float(const char* key, float& v) {
    if (!reading_) {
      j_[key] = v;
      return;
    }
    // An absent key, or an Io that has already failed, leaves the float untouched. A present but
    // non-numeric value is the only failure.
    auto it = j_.find(key);
    if (it == j_.end() || !ok_) return;
    if (!it->is_number()) return Failed(Where(key), "expected a number");
    v = it->get<float>();
  }
  void Text(const char* key, std::string& v) {
    if (!reading_) {
      j_[key] = TextToJson(v);
      return;
    }
    auto it = j_.find(key);
    if (it != j_.end() && ok_ && !TextFromJson(*it, Where(key), v, error_)) ok_ = false;
  }
  template <class T>
  void Ints(const char* key, std::vector<T>& v) {
    if (!reading_) {
      j_[key] = v;
      return;
    }
    auto it = j_.find(key);
    if (it != j_.end() && ok_ &&
        !IntArray(*it, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), Where(key), v, error_))
      ok_ = false;
  }
  template <class T, size_t N>
  void Ints(const char* key, std::array<T, N>& v) {
    // The array is widened to a vector so the vector overload does both directions. When reading,
    // the JSON list replaces the vector and must then hold exactly N entries: a JSON list of 2 for
    // a 3-slot array gives "expected 3 numbers". An absent key leaves the N current values, so the
    // check passes.
    std::vector<T> list(v.begin(), v.end());
    Ints(key, list);
    if (list.size() != N) return Failed(Where(key), "expected " + std::to_string(N) + " numbers");
    std::copy(list.begin(), list.end(), v.begin());
  }
  void Texts(const char* key, std::vector<std::string>& v) {
    if (!reading_) {
      j_[key] = TextList(v);
      return;
    }
    auto it = j_.find(key);
    if (it != j_.end() && ok_ && !TextArray(*it, Where(key), v, error_)) ok_ = false;
  }
  template <size_t N>
  void Texts(const char* key, std::array<std::string, N>& v) {
    // Same round trip as the numeric array overload: the JSON list must have exactly N texts, or
    // the member is left as it was and the Io fails.
    std::vector<std::string> list(v.begin(), v.end());
    Texts(key, list);
    if (list.size() != N) return Failed(Where(key), "expected " + std::to_string(N) + " texts");
    std::copy(list.begin(), list.end(), v.begin());
  }
  void Route(const char* key, MoveRoute& route) {
    if (!reading_) {
      j_[key] = RouteToJson(route);
      return;
    }
    auto it = j_.find(key);
    if (it != j_.end() && ok_ && !RouteFromJson(*it, Where(key), route, error_)) ok_ = false;
  }
  // A nested object, visited by `each(Io&)`.
  template <class F>
  void Object(const char* key, F each) {
    // When writing, an empty object is put under the key first, so the same find-and-descend path
    // serves both directions. When reading, an absent key leaves the nested record at its
    // defaults.
    if (!ok_) return;
    if (!reading_) j_[key] = Json::object();
    auto it = j_.find(key);
    if (it == j_.end()) return;
    if (!it->is_object()) return Failed(Where(key), "expected an object");
    Io inner(*it, reading_, Where(key), error_);
    each(inner);
    // The nested Io's failure is copied up, so one bad leaf makes every enclosing Io fail.
    ok_ = inner.ok_;
  }
  // A list of objects, each visited by `each(Io&, T&)`.
  template <class T, class F>
  void List(const char* key, std::vector<T>& list, F each) {
    if (!ok_) return;
    if (!reading_) j_[key] = Json::array();
    auto it = j_.find(key);
    if (it == j_.end()) return;
    if (!it->is_array()) return Failed(Where(key), "expected an array of objects");
    // When reading, the JSON decides the count: the list is replaced by as many default-built
    // elements as the array has. When writing, the record's own size is used.
    if (reading_) list.assign(it->size(), T{});
    for (size_t i = 0; i < list.size() && ok_; ++i) {
      // When writing, exactly i elements exist before this push, so the new object is the one at
      // index i.
      if (!reading_) it->push_back(Json::object());
      Json& element = (*it)[i];
      // Paths in messages name the element, for example `map.characters[3].route`.
      if (!element.is_object()) return Failed(Where(key) + "[" + std::to_string(i) + "]", "expected an object");
      Io inner(element, reading_, Where(key) + "[" + std::to_string(i) + "]", error_);
      each(inner, list[i]);
      ok_ = inner.ok_;
    }
  }

 private:
  // A top-level Io has an empty prefix, so its keys stand alone, while nested ones read like
  // `party.player.cellX`.
  std::string Where(const char* key) const { return where_.empty() ? key : where_ + "." + key; }
  void Failed(const std::string& where, const std::string& what) {
    // Only the first failure writes a message. Later ones just keep `ok_` false, so the reported
    // place is where reading first went wrong.
    if (ok_) Fail(error_, where, what);
    ok_ = false;
  }

  Json& j_;
  bool reading_;
  std::string where_;
  std::string& error_;
  // `ok_` stays false once set, and every visitor method checks it before touching JSON or record.
  bool ok_ = true;
};

// The same visitor serves map characters, the party's player and its followers, so all three share
// one key set.
void VisitCharacter(Io& io, SaveCharacter& c) {
  io.Int("event", c.eventNumber);
  io.Int("cellX", c.cellX);
  io.Int("cellY", c.cellY);
  io.Int("drawOffsetY", c.drawOffsetY);
  io.Int("erased", c.erased);
  io.Int("tile", c.tileNumber);
  io.Text("graphic", c.graphic);
  io.Int("opacity", c.opacity);
  io.Int("blend", c.blendMode);
  io.Int("direction", c.direction);
  io.Int("pattern", c.pattern);
  io.Int("forcedRoute", c.forcedRoute);
  io.Int("passThrough", c.passThrough);
  io.Route("route", c.route);
  io.Route("savedRoute", c.savedRoute);
  io.Int("moveType", c.moveType);
  io.Int("moveSpeed", c.moveSpeed);
  io.Int("moveFrequency", c.moveFrequency);
  io.Int("animationSpeed", c.animationSpeed);
  io.Int("routeIndex", c.routeIndex);
  io.Int("savedRouteIndex", c.savedRouteIndex);
  io.Int("directionFix", c.directionFix);
  io.Int("aboveAll", c.aboveAll);
  io.Int("talking", c.talking);
  io.Ints("kept", c.kept);
}

void VisitInterpreter(Io& io, SaveInterpreterBlock& b) {
  io.Ints("reservedBytes", b.reservedBytes);
  io.Int("playTime", b.playTime);
  io.Int("reservedValue", b.reservedValue);
  io.Int("music", b.music);
  io.Int("backgroundSound", b.backgroundSound);
  io.Float("drawRatio", b.drawRatio);
  io.Int("frameSkip", b.frameSkipWritten);
  io.Ints("windowValues", b.windowValues);
  io.Ints("tint", b.tint);
  io.Int("tintRemaining", b.tintRemaining);
  io.Int("tintDuration", b.tintDuration);
  io.Ints("flashColor", b.flashColor);
  io.Int("flashRemaining", b.flashRemaining);
  io.Int("flashDuration", b.flashDuration);
  io.Ints("sceneValues", b.sceneValues);
  io.Int("ownMovement", b.ownMovement);
  io.Int("playerShadow", b.playerShadow);
  io.Int("keyRepeatDelay", b.keyRepeatDelay);
  io.Int("keyRepeatInterval", b.keyRepeatInterval);
  io.Ints("messageLayout", b.messageLayout);
  io.Ints("textEntryPosition", b.textEntryPosition);
  io.Ints("messageValues", b.messageValues);
  io.Int("choicePlacement", b.choicePlacement);
  io.Int("legacyExtra", b.legacyExtra);
  io.Int("cameraLock", b.cameraLock);
  io.Int("textShadow", b.textShadow);
  io.Int("mouseOperation", b.mouseOperation);
  io.Ints("transitionNumbers", b.transitionNumbers);
  io.Int("transitionFlag", b.transitionFlag);
  io.Texts("partyGraphics", b.partyGraphics);
  io.Ints("followerSettings", b.followerSettings);
  io.Int("choiceCursorBlend", b.choiceCursorBlend);
  io.Int("panoramaDivisor", b.panoramaDivisor);
  io.Int("fogDivisor", b.fogDivisor);
  io.Int("confirmRepeat", b.confirmRepeat);
  io.Int("cancelRepeat", b.cancelRepeat);
  io.Ints("keyConfig", b.keyConfig);
}

void VisitVariables(Io& io, SaveVariableBlock& v) {
  io.Int("random", v.randomState);
  VariableStore& s = v.store;
  // List requires objects, so each inner vector is wrapped in a one-key object. mapSelf becomes
  // `[{"events":[{"slots":[...]}]}]`: one object per map, one per event.
  io.List("mapSelf", s.mapSelf, [](Io& m, std::vector<std::vector<int32_t>>& events) {
    m.List("events", events, [](Io& e, std::vector<int32_t>& slots) { e.Ints("slots", slots); });
  });
  io.List("sets", s.sets, [](Io& set, std::vector<int32_t>& values) { set.Ints("values", values); });
  io.Texts("strings", s.strings);
  io.List("commonSelfInts", s.commonSelfInts, [](Io& e, std::vector<int32_t>& slots) { e.Ints("slots", slots); });
  io.List("commonSelfStrings", s.commonSelfStrings,
          [](Io& e, std::vector<std::string>& slots) { e.Texts("slots", slots); });
}

void VisitPicture(Io& io, SavePicture& p) {
  io.Int("number", p.number);
  io.Int("erasing", p.erasing);
  io.Int("removed", p.removed);
  io.Int("anchor", p.anchor);
  io.Int("text", p.text);
  io.Int("window", p.window);
  io.Text("name", p.name);
  io.Int("x", p.x);
  io.Int("y", p.y);
  io.Int("splitAcross", p.splitAcross);
  io.Int("splitDown", p.splitDown);
  io.Int("pattern", p.pattern);
  io.Int("opacity", p.opacity);
  io.Int("blend", p.blendMode);
  io.Int("remaining", p.remaining);
  io.Int("duration", p.duration);
  io.Int("zoomX", p.zoomX);
  io.Int("zoomY", p.zoomY);
  io.Int("angle", p.angle);
  io.Ints("tint", p.tint);
  io.Ints("tintStart", p.tintStart);
}

// A type of the changeable database: its head, field codes and entries.
void VisitType(Io& io, TypeData& t) {
  // The enum goes through a 32-bit integer for the Io. When reading, any value is then pulled into
  // 0..2: 5 becomes 2 and -1 becomes 0.
  int32_t head = static_cast<int32_t>(t.head);
  io.Int("head", head);
  t.head = static_cast<DatHead>(std::clamp(head, 0, 2));
  io.Int("marker", t.layoutMarker);
  io.Int("nameMode", t.entryNameMode);
  io.Ints("fields", t.fieldCodes);
  io.Int("entries", t.entryCount);
  io.Ints("numbers", t.numbers);
  // TextCells is not a vector, so the texts are flattened for the Io and rebuilt from the same
  // strings afterwards, in both directions.
  std::vector<std::string> texts = t.texts.Strings();
  io.Texts("texts", texts);
  t.texts = TextCells(texts);
}

void VisitSave(Io& io, SaveFile& f) {
  io.Ints("header", f.header);
  io.Int("startMarker", f.startMarker);
  io.Text("title", f.title);
  io.Int("version", f.version);
  io.Object("map", [&](Io& m) {
    m.Int("number", f.map.mapNumber);
    m.Int("cameraX", f.map.cameraX);
    m.Int("cameraY", f.map.cameraY);
    m.Text("baseTileImage", f.map.baseTileImage);
    m.Texts("autotileImages", f.map.autotileImages);
    m.Ints("attributes", f.map.attributes);
    m.List("characters", f.map.characters, VisitCharacter);
    m.Ints("kept", f.map.kept);
  });
  io.Object("interpreter", [&](Io& b) { VisitInterpreter(b, f.interpreter); });
  io.Object("variables", [&](Io& v) { VisitVariables(v, f.variables); });
  io.Object("party", [&](Io& p) {
    p.Object("player", [&](Io& c) { VisitCharacter(c, f.party.player); });
    p.List("followers", f.party.followers, VisitCharacter);
    p.Int("reserved", f.party.reserved);
    p.Int("playerStepped", f.party.playerStepped);
    p.Ints("stepHistory", f.party.stepHistory);
  });
  io.List("pictures", f.pictures, VisitPicture);
  io.Object("changeableDatabase", [&](Io& c) {
    c.Int("lead", f.changeable.lead);
    c.List("types", f.changeable.types, VisitType);
  });
  io.Int("replayLead", f.replayLead);
  // The log is held in the file's encoding: an input run's value is one byte.
  std::vector<ReplayEntry> replay = f.replay.ToVector();
  io.List("replay", replay, [](Io& e, ReplayEntry& entry) {
    e.Int("code", entry.code);
    // Codes at or above kReplayStartSeed keep their full value. Lower codes are input runs, whose
    // value is narrowed to one byte: writing a stored 300 gives 44, and reading rejects anything
    // outside 0..255.
    if (entry.code >= kReplayStartSeed) return e.Int("value", entry.value);
    auto input = static_cast<uint8_t>(entry.value);
    e.Int("value", input);
    entry.value = input;
  });
  // The log is emptied first, because when writing it still holds the entries that were just
  // copied out.
  f.replay = {};
  for (const ReplayEntry& entry : replay) f.replay.push_back(entry);
  io.Int("endMarker", f.endMarker);
  io.Ints("trailing", f.trailing);
}

// Entries must match their field codes, or the writer would produce a type
// that does not read back.
bool CheckTypes(SaveFile& f, std::string& error) {
  for (size_t i = 0; i < f.changeable.types.size(); ++i) {
    TypeData& t = f.changeable.types[i];
    t.numberSlots = static_cast<int32_t>(std::count_if(t.fieldCodes.begin(), t.fieldCodes.end(),
                                                       [](int32_t c) { return c / 1000 == 1; }));
    t.textSlots = static_cast<int32_t>(std::count_if(t.fieldCodes.begin(), t.fieldCodes.end(),
                                                     [](int32_t c) { return c / 1000 == 2; }));
    const int64_t entries = t.entryCount;
    // The products are taken in 64 bits, so a large entry count cannot wrap around.
    if (entries < 0 || static_cast<int64_t>(t.numbers.size()) != entries * t.numberSlots ||
        static_cast<int64_t>(t.texts.size()) != entries * t.textSlots)
      return Fail(error, "changeableDatabase.types[" + std::to_string(i) + "]",
                  "numbers and texts must hold entries × the slots of the field codes");
  }
  return true;
}

bool Build(const Json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  SaveFile f;
  // Io holds a non-const reference, so the const source is read through a copy.
  Json copy = source;
  Io io(copy, true, {}, error);
  VisitSave(io, f);
  if (!io.Ok() || !CheckTypes(f, error)) return false;
  std::vector<uint8_t> bytes = WriteSaveFile(f, &error);
  // WriteSaveFile was handed the error string, and an empty result is taken as failure.
  if (bytes.empty()) return false;
  out[std::string(mainPath)] = std::move(bytes);
  return true;
}

bool Dump(const FileBytes& files, std::string_view mainPath, Json& out, std::string& error) {
  SaveFile f;
  switch (ReadSaveFile(files.at(std::string(mainPath)), f).status) {
    case SaveReadStatus::Ok: break;
    case SaveReadStatus::ChecksumFailed: error = "the checksum does not match the content"; return false;
    // Every status other than Ok and ChecksumFailed gets this one general message.
    default: error = "the file is damaged (it ends early, a marker is wrong or a count does not fit)"; return false;
  }
  out = Json::object();
  // The format tag is never asked for by VisitSave, so reading such a JSON back ignores it.
  out["format"] = "save";
  Io io(out, false, {}, error);
  VisitSave(io, f);
  return io.Ok();
}

}  // namespace

const FileFormat& SaveFormat() {
  // Built once, on the first call, and shared by every caller afterwards.
  static const FileFormat kFormat{"save", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
