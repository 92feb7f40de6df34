// Shared by the variable-space sources; not part of the public interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct Runtime;
struct Database;

// Error notice with the interpreter's location as second line, or an empty one.
void NoticeWithLocation(Runtime& rt, const std::string& line1);
void NoticePlain(Runtime& rt, const std::string& line1);

// The generic write errors of numbers that have no target.
void IntWriteError(Runtime& rt, int32_t id, int32_t value);
void StringWriteError(Runtime& rt, int32_t id, std::string_view value);

// System variables 9000000 + n and system strings 9900000 + n.
int32_t ReadSystemVariable(Runtime& rt, int32_t n);
void WriteSystemVariable(Runtime& rt, int32_t n, int32_t value);
std::string ReadSystemString(Runtime& rt, int32_t n);

// Characters 9100000–9189999: `id` is the full number.
int32_t ReadCharacter(Runtime& rt, int32_t id);
void WriteCharacter(Runtime& rt, int32_t id, int32_t value);

// Database cells 1000000000–1399999999 (the caller checked the range and
// that it is not the unused 1200000000 block).
int32_t ReadDatabaseInt(Runtime& rt, int32_t id, Database* altChangeable);
std::string ReadDatabaseString(Runtime& rt, int32_t id, Database* altChangeable);
void WriteDatabaseInt(Runtime& rt, int32_t id, int32_t value);
void WriteDatabaseString(Runtime& rt, int32_t id, std::string_view value);

}  // namespace lantern
