// Reading and writing script values by VariableId: the four operations of the
// variable space, and the interpreter-relative forms that first rewrite the
// numbers that mean "the running event".
//
// Below 1000000 a number read as an integer is its own value; from 1000000 up
// it is an address: 1000000 map-event self variables, 2000000 variable sets,
// 3000000 string variables, 8000000 random numbers, 9000000 system variables,
// 9100000 characters, 9900000 system strings, 15000000 common-event self
// variables, 1000000000 / 1100000000 / 1300000000 user / changeable / system
// database cells (type·1000000 + entry·100 + field).
//
// Errors are shown with the runtime's error notice and never stop the game:
// the access finishes with its fixed fallback (0, -1, "" or "<<ERROR>>").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern {

struct VariableSpace;
struct Database;

// The fallback text of string reads that have no string behind them.
inline constexpr std::string_view kErrorText = "<<ERROR>>";

// Integer read. `altChangeable`, when given, serves changeable-database reads
// instead of the live database, and nothing is grown.
int32_t ReadInt(VariableSpace& vs, int32_t id, Database* altChangeable = nullptr);

// String read (Shift-JIS bytes). Leaves the map override untouched.
std::string ReadString(VariableSpace& vs, int32_t id, Database* altChangeable = nullptr);

void WriteInt(VariableSpace& vs, int32_t id, int32_t value);
// Longest string a write stores (16 MiB); a longer one is cut at a whole
// character with a notice.
inline constexpr size_t kMaxStringBytes = size_t{16} << 20;
void WriteString(VariableSpace& vs, int32_t id, std::string_view value);

// Sets the one-shot map override for the next map-event self-variable access.
void SetMapOverride(VariableSpace& vs, int32_t mapNumber);

// The running event of an interpreter, for the relative numbers
// 1100000–1199999 (self variable of the running map event), 1600000–1699999
// (self variable of the running common event) and 9190000–9199999 (the running
// map event's character).
struct EventContext {
  int32_t mapEvent = 0;     // running map-event number
  int32_t commonEvent = 0;  // running common-event number
  int32_t mapNumber = -1;   // map on which the event was started (the map override)
};

enum class AccessKind { ReadInt, WriteInt, ReadString, WriteString };

// The number the store is called with after the interpreter's rewrite.
int32_t RewriteRelative(int32_t id, const EventContext& ctx, AccessKind kind);

// The interpreter's forms: a number below 1000000 is returned at once by the
// integer read; otherwise the number is rewritten, the map override set to
// `ctx.mapNumber` and the store called.
int32_t ReadIntAs(VariableSpace& vs, const EventContext& ctx, int32_t id);
std::string ReadStringAs(VariableSpace& vs, const EventContext& ctx, int32_t id);
void WriteIntAs(VariableSpace& vs, const EventContext& ctx, int32_t id, int32_t value);
void WriteStringAs(VariableSpace& vs, const EventContext& ctx, int32_t id, std::string_view value);

// True for the system variable numbers 0–99 that have an entry (a read of
// any other number gives -1).
bool SystemVariableHasEntry(int32_t n);

}  // namespace lantern
