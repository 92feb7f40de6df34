// Shared by the variable-space sources; not part of the public interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct VariableSpace;
struct Database;

// Error notice with the interpreter's location as second line, or an empty one.
void NoticeWithLocation(VariableSpace& vs, const std::string& line1);
void NoticePlain(VariableSpace& vs, const std::string& line1);

// The generic write errors of numbers that have no target.
void IntWriteError(VariableSpace& vs, int32_t id, int32_t value);
void StringWriteError(VariableSpace& vs, int32_t id, std::string_view value);

// System variables 9000000 + n and system strings 9900000 + n.
int32_t ReadSystemVariable(VariableSpace& vs, int32_t n);
void WriteSystemVariable(VariableSpace& vs, int32_t n, int32_t value);
std::string ReadSystemString(VariableSpace& vs, int32_t n);

// Characters 9100000–9189999: `id` is the full number.
int32_t ReadCharacter(VariableSpace& vs, int32_t id);
void WriteCharacter(VariableSpace& vs, int32_t id, int32_t value);

// Database cells 1000000000–1399999999 (the caller checked the range and
// that it is not the unused 1200000000 block).
int32_t ReadDatabaseInt(VariableSpace& vs, int32_t id, Database* altChangeable);
std::string ReadDatabaseString(VariableSpace& vs, int32_t id, Database* altChangeable);
void WriteDatabaseInt(VariableSpace& vs, int32_t id, int32_t value);
void WriteDatabaseString(VariableSpace& vs, int32_t id, std::string_view value);

}  // namespace lantern
