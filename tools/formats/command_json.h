// The JSON form of event commands and movement routes, shared by every
// lantern-tool format that holds command lists (common events, map pages),
// with the small checked readers the formats build on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "data/command.h"

namespace lantern::tool {

inline constexpr int64_t kI32Min = INT32_MIN;
inline constexpr int64_t kI32Max = INT32_MAX;

Json TextList(const std::vector<std::string>& texts);
Json RouteToJson(const MoveRoute& route);
Json CommandToJson(const EventCommand& c);
Json CommandListToJson(const CommandList& commands);

// Sets `error` to "<where>: <what>" and returns false.
bool Fail(std::string& error, const std::string& where, const std::string& what);
bool IntMember(const Json& object, const char* key, int64_t min, int64_t max, int64_t fallback,
               const std::string& where, int64_t& out, std::string& error);
bool TextArray(const Json& value, const std::string& where, std::vector<std::string>& out, std::string& error);
bool RouteFromJson(const Json& j, const std::string& where, MoveRoute& route, std::string& error);
bool CommandFromJson(const Json& j, const std::string& where, EventCommand& c, std::string& error);
bool CommandListFromJson(const Json& j, const std::string& where, CommandList& out, std::string& error);

// An array of whole numbers, each in min..max.
template <typename T>
inline bool IntArray(const Json& value, int64_t min, int64_t max, const std::string& where, std::vector<T>& out,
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

}  // namespace lantern::tool
