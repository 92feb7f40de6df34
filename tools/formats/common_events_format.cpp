// Data/BasicData/CommonEvent.dat ⇄ CommonEvent.dat.json.
#include "formats/format_registry.h"
#include "interpreter/common_events.h"

namespace lantern::tool {
namespace {

bool Matches(std::string_view path) { return EqualsIgnoringCase(path, "Data/BasicData/CommonEvent.dat"); }

// ---- dump -------------------------------------------------------------------

Json TextList(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const auto& t : texts) list.push_back(TextToJson(t));
  return list;
}

Json RouteToJson(const MoveRoute& route) {
  Json r = Json::object();
  r["moveType"] = route.moveType;
  r["animationSpeed"] = route.animationSpeed;
  r["moveSpeed"] = route.moveSpeed;
  r["moveFrequency"] = route.moveFrequency;
  r["optionBits"] = route.optionBits;
  r["routeFlags"] = route.routeFlags;
  Json steps = Json::array();
  for (const MoveStep& s : route.steps) {
    Json step = Json::object();
    step["code"] = s.code;
    if (!s.args.empty()) step["args"] = s.args;
    if (!s.text.empty()) step["text"] = TextToJson(s.text);
    steps.push_back(std::move(step));
  }
  r["steps"] = std::move(steps);
  return r;
}

Json CommandToJson(const EventCommand& c) {
  Json j = Json::object();
  if (!c.ints.empty()) {
    j["code"] = c.ints[0];
    if (c.ints.size() > 1) j["ints"] = std::vector<int32_t>(c.ints.begin() + 1, c.ints.end());
  }
  if (c.indent != 0) j["indent"] = c.indent;
  if (!c.strings.empty()) j["strings"] = TextList(c.strings);
  if (c.route) j["route"] = RouteToJson(*c.route);
  return j;
}

Json EventToJson(const CommonEvent& ev) {
  static const CommonEvent kDefault;
  Json j = Json::object();
  j["name"] = TextToJson(ev.name);
  j["trigger"] = ev.trigger;
  j["conditionVariable"] = ev.conditionVariable;
  j["conditionValue"] = ev.conditionValue;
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
  if (s.recordMarker != kDefault.shape.recordMarker) shape["recordMarker"] = s.recordMarker;
  if (s.fileNumber) shape["fileNumber"] = *s.fileNumber;
  if (s.layoutMarker != kDefault.shape.layoutMarker) shape["layoutMarker"] = s.layoutMarker;
  if (s.endMarker != kDefault.shape.endMarker) shape["endMarker"] = s.endMarker;
  auto count = [&](const char* key, int32_t stored, size_t size) {
    if (stored >= 0 && static_cast<size_t>(stored) != size) shape[key] = stored;
  };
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
  out["header"] = list.header;
  Json events = Json::array();
  for (const CommonEvent& ev : list.events) events.push_back(EventToJson(ev));
  out["events"] = std::move(events);
  return true;
}

// ---- build ------------------------------------------------------------------

bool Fail(std::string& error, const std::string& where, const std::string& what) {
  error = where + ": " + what;
  return false;
}

bool IntMember(const Json& object, const char* key, int64_t min, int64_t max, int64_t fallback,
               const std::string& where, int64_t& out, std::string& error) {
  return IntFromJson(object, key, min, max, fallback, where + "." + key, out, error);
}

template <typename T>
bool IntArray(const Json& value, int64_t min, int64_t max, const std::string& where, std::vector<T>& out,
              std::string& error) {
  if (!value.is_array()) return Fail(error, where, "expected an array of whole numbers");
  out.clear();
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& v = value[i];
    if (!v.is_number_integer() || v.get<int64_t>() < min || v.get<int64_t>() > max) {
      return Fail(error, where + "[" + std::to_string(i) + "]",
                  "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    out.push_back(static_cast<T>(v.get<int64_t>()));
  }
  return true;
}

bool TextArray(const Json& value, const std::string& where, std::vector<std::string>& out, std::string& error) {
  if (!value.is_array()) return Fail(error, where, "expected an array of texts");
  out.assign(value.size(), {});
  for (size_t i = 0; i < value.size(); ++i) {
    if (!TextFromJson(value[i], where + "[" + std::to_string(i) + "]", out[i], error)) return false;
  }
  return true;
}

constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;

bool RouteFromJson(const Json& j, const std::string& where, MoveRoute& route, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  struct Field {
    const char* key;
    uint8_t* target;
  } fields[] = {{"moveType", &route.moveType},           {"animationSpeed", &route.animationSpeed},
                {"moveSpeed", &route.moveSpeed},         {"moveFrequency", &route.moveFrequency},
                {"optionBits", &route.optionBits},       {"routeFlags", &route.routeFlags}};
  for (auto& f : fields) {
    if (!IntMember(j, f.key, 0, 255, 0, where, v, error)) return false;
    *f.target = static_cast<uint8_t>(v);
  }
  auto steps = j.find("steps");
  if (steps == j.end()) return true;
  if (!steps->is_array() || steps->size() > size_t{kMaxRouteSteps}) {
    return Fail(error, where + ".steps", "expected an array of at most 65536 steps");
  }
  for (size_t i = 0; i < steps->size(); ++i) {
    const Json& s = (*steps)[i];
    const std::string at = where + ".steps[" + std::to_string(i) + "]";
    if (!s.is_object()) return Fail(error, at, "expected an object");
    MoveStep step;
    if (!IntMember(s, "code", 0, 255, 0, at, v, error)) return false;
    step.code = static_cast<uint8_t>(v);
    if (auto a = s.find("args"); a != s.end()) {
      if (!IntArray(*a, kI32Min, kI32Max, at + ".args", step.args, error)) return false;
      if (step.args.size() > 255) return Fail(error, at + ".args", "at most 255 numbers");
    }
    if (auto t = s.find("text"); t != s.end()) {
      if (!TextFromJson(*t, at + ".text", step.text, error)) return false;
      if (step.text.size() > 254) return Fail(error, at + ".text", "at most 254 bytes of Shift-JIS text");
    }
    route.steps.push_back(std::move(step));
  }
  return true;
}

bool CommandFromJson(const Json& j, const std::string& where, EventCommand& c, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  if (auto code = j.find("code"); code != j.end()) {
    if (!IntMember(j, "code", kI32Min, kI32Max, 0, where, v, error)) return false;
    c.ints.push_back(static_cast<int32_t>(v));
    if (auto ints = j.find("ints"); ints != j.end()) {
      std::vector<int32_t> args;
      if (!IntArray(*ints, kI32Min, kI32Max, where + ".ints", args, error)) return false;
      c.ints.insert(c.ints.end(), args.begin(), args.end());
    }
    if (c.ints.size() > 127) return Fail(error, where + ".ints", "at most 126 arguments");
  } else if (j.contains("ints")) {
    return Fail(error, where, "\"ints\" needs a \"code\"");
  }
  if (!IntMember(j, "indent", -128, 127, 0, where, v, error)) return false;
  c.indent = static_cast<int8_t>(v);
  if (auto s = j.find("strings"); s != j.end()) {
    if (!TextArray(*s, where + ".strings", c.strings, error)) return false;
    if (c.strings.size() > 127) return Fail(error, where + ".strings", "at most 127 strings");
  }
  if (auto r = j.find("route"); r != j.end()) {
    c.route.emplace();
    if (!RouteFromJson(*r, where + ".route", *c.route, error)) return false;
  }
  return true;
}

bool EventFromJson(const Json& j, const std::string& where, CommonEvent& ev, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  if (auto n = j.find("name"); n != j.end() && !TextFromJson(*n, where + ".name", ev.name, error)) return false;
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
    CommandList list(cmds->size());
    for (size_t i = 0; i < cmds->size(); ++i) {
      if (!CommandFromJson((*cmds)[i], where + ".commands[" + std::to_string(i) + "]", list[i], error)) return false;
    }
    ev.commands = Script(std::move(list));
  }
  if (auto b = j.find("settingBytes"); b != j.end() && !IntArray(*b, 0, 255, where + ".settingBytes", ev.settingBytes, error))
    return false;
  if (auto n = j.find("note"); n != j.end() && !TextFromJson(*n, where + ".note", ev.note, error)) return false;
  if (auto t = j.find("labelTexts"); t != j.end() && !TextArray(*t, where + ".labelTexts", ev.labelTexts, error))
    return false;
  if (auto b = j.find("labelBytes"); b != j.end() && !IntArray(*b, 0, 255, where + ".labelBytes", ev.labelBytes, error))
    return false;
  if (auto lists = j.find("choiceTexts"); lists != j.end()) {
    if (!lists->is_array()) return Fail(error, where + ".choiceTexts", "expected an array of text arrays");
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
    if (header.size() != list.header.size()) return Fail(error, "header", "expected 10 numbers");
    std::copy(header.begin(), header.end(), list.header.begin());
  }
  if (auto evs = source.find("events"); evs != source.end()) {
    if (!evs->is_array()) return Fail(error, "events", "expected an array of common events");
    list.events.assign(evs->size(), CommonEvent{});
    for (size_t i = 0; i < evs->size(); ++i) {
      list.events[i].number = static_cast<int32_t>(i);
      if (!EventFromJson((*evs)[i], "events[" + std::to_string(i) + "]", list.events[i], error)) return false;
    }
  }
  out[std::string(mainPath)] = WriteCommonEvents(list);
  return true;
}

}  // namespace

const FileFormat& CommonEventsFormat() {
  static const FileFormat kFormat{"common-events", Matches, nullptr, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
