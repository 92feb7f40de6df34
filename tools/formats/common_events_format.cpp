// Data/BasicData/CommonEvent.dat ⇄ CommonEvent.dat.json.
#include "formats/command_json.h"
#include "formats/format_registry.h"
#include "interpreter/common_events.h"
#include "platform/text.h"

namespace lantern::tool {
namespace {

// Only this one path is handled by the format, compared with ASCII case ignored.
bool Matches(std::string_view path) { return EqualsIgnoringAsciiCase(path, "Data/BasicData/CommonEvent.dat"); }

// ---- dump -------------------------------------------------------------------

Json EventToJson(const CommonEvent& ev) {
  // A default-constructed event is the baseline. Members equal to it are left out of the JSON, and
  // Build starts every event from CommonEvent{}, so an omitted member comes back with the same
  // value.
  static const CommonEvent kDefault;
  Json j = Json::object();
  j["name"] = TextToJson(ev.name);
  j["trigger"] = ev.trigger;
  j["conditionVariable"] = ev.conditionVariable;
  j["conditionValue"] = ev.conditionValue;
  // extra1 and extra2 are written only when nonzero, and EventFromJson reads them with fallback 0.
  if (ev.extra1) j["extra1"] = ev.extra1;
  if (ev.extra2) j["extra2"] = ev.extra2;
  Json commands = Json::array();
  for (const EventCommand& c : ev.commands) commands.push_back(CommandToJson(c));
  j["commands"] = std::move(commands);
  if (ev.settingBytes != kDefault.settingBytes) j["settingBytes"] = ev.settingBytes;
  if (!ev.note.empty()) j["note"] = TextToJson(ev.note);
  if (ev.labelTexts != kDefault.labelTexts) j["labelTexts"] = TextList(ev.labelTexts);
  if (ev.labelBytes != kDefault.labelBytes) j["labelBytes"] = ev.labelBytes;
  if (ev.choiceTexts != kDefault.choiceTexts) {
    Json lists = Json::array();
    for (const auto& l : ev.choiceTexts) lists.push_back(TextList(l));
    j["choiceTexts"] = std::move(lists);
  }
  if (ev.choiceNumbers != kDefault.choiceNumbers) j["choiceNumbers"] = ev.choiceNumbers;
  if (ev.defaultNumbers != kDefault.defaultNumbers) j["defaultNumbers"] = ev.defaultNumbers;

  // How the record was stored, where it differs from what the writer does by itself.
  const auto& s = ev.shape;
  Json shape = Json::object();
  // Each shape value is recorded only when it differs from the default event's shape. On build, an
  // absent key falls back to the fresh event's current shape value.
  if (s.recordMarker != kDefault.shape.recordMarker) shape["recordMarker"] = s.recordMarker;
  if (s.fileNumber) shape["fileNumber"] = *s.fileNumber;
  if (s.layoutMarker != kDefault.shape.layoutMarker) shape["layoutMarker"] = s.layoutMarker;
  if (s.endMarker != kDefault.shape.endMarker) shape["endMarker"] = s.endMarker;
  // A stored count is written only when it is non-negative and differs from the list's real size.
  // With 5 label texts, a stored labelTextCount of 3 writes "labelTextCount": 3, while a stored 5
  // or -1 writes nothing.
  auto count = [&](const char* key, int32_t stored, size_t size) {
    if (stored >= 0 && static_cast<size_t>(stored) != size) shape[key] = stored;
  };
  // When layoutMarker is 0x8E only the setting-byte count is compared; for any other marker all
  // six counts are.
  if (s.layoutMarker != 0x8E) {
    count("settingByteCount", s.settingByteCount, ev.settingBytes.size());
    count("labelTextCount", s.labelTextCount, ev.labelTexts.size());
    count("labelByteCount", s.labelByteCount, ev.labelBytes.size());
    count("choiceTextCount", s.choiceTextCount, ev.choiceTexts.size());
    count("choiceNumberCount", s.choiceNumberCount, ev.choiceNumbers.size());
    count("defaultNumberCount", s.defaultNumberCount, ev.defaultNumbers.size());
  } else {
    count("settingByteCount", s.settingByteCount, ev.settingBytes.size());
  }
  if (!shape.empty()) j["shape"] = std::move(shape);
  return j;
}

bool Dump(const FileBytes& files, std::string_view mainPath, Json& out, std::string& error) {
  const std::vector<uint8_t>& bytes = files.at(std::string(mainPath));
  CommonEventList list;
  // A Tampered status gets its own message. Any other non-Ok status reports the parser's damage
  // text, or a fixed message when that text is empty.
  CommonEventParse parse = ParseCommonEvents(bytes, list, nullptr);
  if (parse.status == CommonEventStatus::Tampered) {
    error = "the checksum does not match the content";
    return false;
  }
  if (parse.status != CommonEventStatus::Ok) {
    error = parse.damage.empty() ? "a section or end marker is not 0x8F" : parse.damage;
    return false;
  }
  out = Json::object();
  out["format"] = "common-events";
  // The header is written as it stands, and Build requires exactly as many numbers as list.header
  // holds.
  out["header"] = list.header;
  Json events = Json::array();
  for (const CommonEvent& ev : list.events) events.push_back(EventToJson(ev));
  out["events"] = std::move(events);
  return true;
}

// ---- build ------------------------------------------------------------------

bool EventFromJson(const Json& j, const std::string& where, CommonEvent& ev, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  // The name is replaced only when the key is present; otherwise the default name stays.
  if (auto n = j.find("name"); n != j.end() && !TextFromJson(*n, where + ".name", ev.name, error)) return false;
  // The fallbacks are the event's current values, so an absent trigger or conditionVariable keeps
  // the fresh event's default. conditionValue, extra1 and extra2 fall back to 0.
  if (!IntMember(j, "trigger", 0, 255, ev.trigger, where, v, error)) return false;
  ev.trigger = static_cast<uint8_t>(v);
  if (!IntMember(j, "conditionVariable", kI32Min, kI32Max, ev.conditionVariable, where, v, error)) return false;
  ev.conditionVariable = static_cast<int32_t>(v);
  if (!IntMember(j, "conditionValue", kI32Min, kI32Max, 0, where, v, error)) return false;
  ev.conditionValue = static_cast<int32_t>(v);
  if (!IntMember(j, "extra1", 0, 255, 0, where, v, error)) return false;
  ev.extra1 = static_cast<uint8_t>(v);
  if (!IntMember(j, "extra2", 0, 255, 0, where, v, error)) return false;
  ev.extra2 = static_cast<uint8_t>(v);
  if (auto cmds = j.find("commands"); cmds != j.end()) {
    if (!cmds->is_array()) return Fail(error, where + ".commands", "expected an array of commands");
    // Each command is parsed in place into a fresh EventCommand in a local list. The list reaches
    // ev.commands only after every command parses, so a failure leaves ev.commands unchanged.
    CommandList list(cmds->size());
    for (size_t i = 0; i < cmds->size(); ++i) {
      if (!CommandFromJson((*cmds)[i], where + ".commands[" + std::to_string(i) + "]", list[i], error)) return false;
    }
    ev.commands = Script(std::move(list));
  }
  // These optional members replace the defaults only when their key is present, and IntArray
  // clears the target before filling it.
  if (auto b = j.find("settingBytes"); b != j.end() && !IntArray(*b, 0, 255, where + ".settingBytes", ev.settingBytes, error))
    return false;
  if (auto n = j.find("note"); n != j.end() && !TextFromJson(*n, where + ".note", ev.note, error)) return false;
  if (auto t = j.find("labelTexts"); t != j.end() && !TextArray(*t, where + ".labelTexts", ev.labelTexts, error))
    return false;
  if (auto b = j.find("labelBytes"); b != j.end() && !IntArray(*b, 0, 255, where + ".labelBytes", ev.labelBytes, error))
    return false;
  if (auto lists = j.find("choiceTexts"); lists != j.end()) {
    if (!lists->is_array()) return Fail(error, where + ".choiceTexts", "expected an array of text arrays");
    // The outer list is sized first and each inner list is parsed in place. An error path looks
    // like "events[0].choiceTexts[1][2]".
    ev.choiceTexts.assign(lists->size(), {});
    for (size_t i = 0; i < lists->size(); ++i) {
      if (!TextArray((*lists)[i], where + ".choiceTexts[" + std::to_string(i) + "]", ev.choiceTexts[i], error))
        return false;
    }
  }
  if (auto lists = j.find("choiceNumbers"); lists != j.end()) {
    if (!lists->is_array()) return Fail(error, where + ".choiceNumbers", "expected an array of number arrays");
    ev.choiceNumbers.assign(lists->size(), {});
    for (size_t i = 0; i < lists->size(); ++i) {
      if (!IntArray((*lists)[i], kI32Min, kI32Max, where + ".choiceNumbers[" + std::to_string(i) + "]",
                    ev.choiceNumbers[i], error))
        return false;
    }
  }
  if (auto d = j.find("defaultNumbers"); d != j.end() &&
                                         !IntArray(*d, kI32Min, kI32Max, where + ".defaultNumbers", ev.defaultNumbers, error))
    return false;

  if (auto shape = j.find("shape"); shape != j.end()) {
    const std::string at = where + ".shape";
    if (!shape->is_object()) return Fail(error, at, "expected an object");
    auto& s = ev.shape;
    if (!IntMember(*shape, "recordMarker", 0, 255, s.recordMarker, at, v, error)) return false;
    s.recordMarker = static_cast<uint8_t>(v);
    // fileNumber is set only when the key is present, so its absence leaves it unset, and
    // EventToJson writes it only when set.
    if (shape->contains("fileNumber")) {
      if (!IntMember(*shape, "fileNumber", kI32Min, kI32Max, 0, at, v, error)) return false;
      s.fileNumber = static_cast<int32_t>(v);
    }
    if (!IntMember(*shape, "layoutMarker", 0, 255, s.layoutMarker, at, v, error)) return false;
    s.layoutMarker = static_cast<uint8_t>(v);
    if (!IntMember(*shape, "endMarker", 0, 255, s.endMarker, at, v, error)) return false;
    s.endMarker = static_cast<uint8_t>(v);
    struct Count {
      const char* key;
      int32_t* target;
    } counts[] = {{"settingByteCount", &s.settingByteCount}, {"labelTextCount", &s.labelTextCount},
                  {"labelByteCount", &s.labelByteCount},     {"choiceTextCount", &s.choiceTextCount},
                  {"choiceNumberCount", &s.choiceNumberCount}, {"defaultNumberCount", &s.defaultNumberCount}};
    for (auto& c : counts) {
      // Counts range from -1 to INT32_MAX, and -1 is the fallback for an absent key. EventToJson
      // never writes a negative count, so absent and -1 come back the same.
      if (!IntMember(*shape, c.key, -1, kI32Max, -1, at, v, error)) return false;
      *c.target = static_cast<int32_t>(v);
    }
  }
  return true;
}

bool Build(const Json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  CommonEventList list;
  if (auto h = source.find("header"); h != source.end()) {
    std::vector<uint8_t> header;
    if (!IntArray(*h, 0, 255, "header", header, error)) return false;
    // The header array must hold exactly as many numbers as list.header.
    if (header.size() != list.header.size()) return Fail(error, "header", "expected 10 numbers");
    std::copy(header.begin(), header.end(), list.header.begin());
  }
  if (auto evs = source.find("events"); evs != source.end()) {
    if (!evs->is_array()) return Fail(error, "events", "expected an array of common events");
    // Every event starts from CommonEvent{}, the same default that EventToJson compares against,
    // so omitted members come back unchanged.
    list.events.assign(evs->size(), CommonEvent{});
    for (size_t i = 0; i < evs->size(); ++i) {
      // The event's number is its position in the array and is not read from the JSON.
      list.events[i].number = static_cast<int32_t>(i);
      if (!EventFromJson((*evs)[i], "events[" + std::to_string(i) + "]", list.events[i], error)) return false;
    }
  }
  // Output is stored under mainPath only after every event has parsed.
  out[std::string(mainPath)] = WriteCommonEvents(list);
  return true;
}

}  // namespace

const FileFormat& CommonEventsFormat() {
  // With no companions function, the format reads and writes the one file only.
  static const FileFormat kFormat{"common-events", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
