/*
 * Converts event commands and movement routes to JSON and reads them back with range checks. The
 * writers run CommandListToJson, then CommandToJson, then RouteToJson, with TextList for strings,
 * and they leave out empty or zero members. The readers run CommandListFromJson, then
 * CommandFromJson, then RouteFromJson, built on IntMember, TextArray and IntArray, and they accept
 * those members when absent. Every reader stops at the first bad value and returns false, leaving
 * "<path>: <message>" in `error` through Fail. The path names the element, such as
 * "list[2].route.steps[0].args".
 */
#include "formats/command_json.h"

namespace lantern::tool {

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
    // A step's args and text are written only when non-empty, and RouteFromJson reads both as
    // optional keys.
    if (!s.args.empty()) step["args"] = s.args;
    if (!s.text.empty()) step["text"] = TextToJson(s.text);
    steps.push_back(std::move(step));
  }
  r["steps"] = std::move(steps);
  return r;
}

Json CommandToJson(const EventCommand& c) {
  Json j = Json::object();
  // The first int of a command is its code and goes under "code", and the rest go under "ints".
  // For example, ints {101, 0, 1} gives "code": 101 and "ints": [0, 1]. A command with no ints
  // gets neither key.
  if (!c.ints.empty()) {
    j["code"] = c.ints[0];
    if (c.ints.size() > 1) j["ints"] = std::vector<int32_t>(c.ints.begin() + 1, c.ints.end());
  }
  // An indent of 0 is left out, and CommandFromJson passes 0 as the fallback when reading it back.
  if (c.indent != 0) j["indent"] = c.indent;
  if (!c.strings.empty()) j["strings"] = TextList(c.strings);
  if (c.route) j["route"] = RouteToJson(*c.route);
  return j;
}

Json CommandListToJson(const CommandList& commands) {
  Json list = Json::array();
  for (const EventCommand& c : commands) list.push_back(CommandToJson(c));
  return list;
}

bool Fail(std::string& error, const std::string& where, const std::string& what) {
  error = where + ": " + what;
  return false;
}

bool IntMember(const Json& object, const char* key, int64_t min, int64_t max, int64_t fallback,
               const std::string& where, int64_t& out, std::string& error) {
  // The key is appended to the path, so where "events[3]" with key "trigger" reports errors as
  // "events[3].trigger".
  return IntFromJson(object, key, min, max, fallback, where + "." + key, out, error);
}

bool TextArray(const Json& value, const std::string& where, std::vector<std::string>& out, std::string& error) {
  if (!value.is_array()) return Fail(error, where, "expected an array of texts");
  // `out` is sized to the array first and each text is parsed in place, so on failure the later
  // elements stay empty.
  out.assign(value.size(), {});
  for (size_t i = 0; i < value.size(); ++i) {
    if (!TextFromJson(value[i], where + "[" + std::to_string(i) + "]", out[i], error)) return false;
  }
  return true;
}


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
    // Each of the six route bytes must be 0..255, with 0 passed as the fallback, and is written
    // through the table's pointer into `route`.
    if (!IntMember(j, f.key, 0, 255, 0, where, v, error)) return false;
    *f.target = static_cast<uint8_t>(v);
  }
  auto steps = j.find("steps");
  // Without a "steps" member the route keeps the steps it already had, which is none for the
  // freshly emplaced route that CommandFromJson passes.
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
    // Steps are appended, so `route` must start with no steps for the result to match the JSON.
    route.steps.push_back(std::move(step));
  }
  return true;
}

bool CommandFromJson(const Json& j, const std::string& where, EventCommand& c, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "expected an object");
  int64_t v = 0;
  // The code is pushed before the arguments so it lands at ints[0], as CommandToJson expects.
  // Because both are appended, `c` must start with empty ints, which CommandListFromJson provides.
  if (auto code = j.find("code"); code != j.end()) {
    if (!IntMember(j, "code", kI32Min, kI32Max, 0, where, v, error)) return false;
    c.ints.push_back(static_cast<int32_t>(v));
    if (auto ints = j.find("ints"); ints != j.end()) {
      std::vector<int32_t> args;
      if (!IntArray(*ints, kI32Min, kI32Max, where + ".ints", args, error)) return false;
      c.ints.insert(c.ints.end(), args.begin(), args.end());
    }
    // The limit counts the code as well: one code plus 126 arguments makes 127 ints.
    if (c.ints.size() > 127) return Fail(error, where + ".ints", "at most 126 arguments");
  } else if (j.contains("ints")) {
    // Arguments without a code are rejected because the code must fill ints[0] before any
    // argument.
    return Fail(error, where, "\"ints\" needs a \"code\"");
  }
  if (!IntMember(j, "indent", -128, 127, 0, where, v, error)) return false;
  c.indent = static_cast<int8_t>(v);
  if (auto s = j.find("strings"); s != j.end()) {
    if (!TextArray(*s, where + ".strings", c.strings, error)) return false;
    if (c.strings.size() > 127) return Fail(error, where + ".strings", "at most 127 strings");
  }
  if (auto r = j.find("route"); r != j.end()) {
    // A new route is emplaced before parsing. On failure c.route stays set but only partly filled.
    c.route.emplace();
    if (!RouteFromJson(*r, where + ".route", *c.route, error)) return false;
  }
  return true;
}

bool CommandListFromJson(const Json& j, const std::string& where, CommandList& out, std::string& error) {
  if (!j.is_array()) return Fail(error, where, "expected an array of commands");
  // Every slot is reset to EventCommand{} so CommandFromJson's appends start from empty. On
  // failure the earlier commands are filled and the later ones stay default.
  out.assign(j.size(), EventCommand{});
  for (size_t i = 0; i < j.size(); ++i)
    if (!CommandFromJson(j[i], where + "[" + std::to_string(i) + "]", out[i], error)) return false;
  return true;
}

}  // namespace lantern::tool
