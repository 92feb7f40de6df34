/*
 * Reads and writes event commands in the layout the header describes. A list is an int32 count of
 * commands. Each command holds signed byte-counted ints and strings, an indent, and a flag byte; a
 * flag of 1 or more is followed by a route of six setting bytes and an int32-counted list of
 * steps. Readers go list → command → route → step on one ByteReader and stop at the first failure.
 * Writers use the same order and cut counts to the widths the readers accept.
 */
#include "data/command_codec.h"

#include <limits>

#include "data/byte_reader.h"
#include "data/byte_writer.h"

namespace lantern {
namespace {

// Command strings have no length cap of their own; only the data left bounds them.
constexpr int32_t kAnyLength = std::numeric_limits<int32_t>::max();

// Smallest encodings, used to reject counts that cannot fit in the data left.
constexpr size_t kMinCommandBytes = 4;  // int count, indent, string count, route flag
constexpr size_t kMinStepBytes = 3;     // code, arg count, text length

}  // namespace

bool ReadMoveStep(ByteReader& in, MoveStep& out) {
  out.code = in.U8();
  const uint8_t argCount = in.U8();
  // Checked before the resize so that a damaged count, up to 255, cannot allocate more arguments
  // than there are four-byte groups left.
  if (!in.Has(size_t{argCount} * 4)) {
    in.Fail();
    return false;
  }
  out.args.resize(argCount);
  for (auto& a : out.args) a = in.I32();
  const uint8_t textLength = in.U8();
  auto text = in.Take(textLength);
  // This one check covers the argument reads, the length byte and the Take.
  if (in.Failed()) return false;
  size_t n = 0;
  while (n < text.size() && text[n] != 0) ++n;
  out.text.assign(reinterpret_cast<const char*>(text.data()), n);
  return true;
}

bool ReadMoveRoute(ByteReader& in, MoveRoute& out) {
  out.animationSpeed = in.U8();
  out.moveSpeed = in.U8();
  out.moveFrequency = in.U8();
  out.moveType = in.U8();
  out.optionBits = in.U8();
  out.routeFlags = in.U8();
  const int32_t count = in.Count(kMaxRouteSteps, kMinStepBytes);
  if (in.Failed()) return false;
  out.steps.resize(static_cast<size_t>(count));
  for (auto& step : out.steps) {
    if (!ReadMoveStep(in, step)) return false;
  }
  return true;
}

bool ReadEventCommand(ByteReader& in, EventCommand& out) {
  const int8_t intCount = in.I8();
  // A negative count, or one with fewer than four bytes left per int, fails before anything is
  // allocated.
  if (intCount < 0 || !in.Has(size_t(intCount) * 4)) {
    in.Fail();
    return false;
  }
  out.ints.resize(static_cast<size_t>(intCount));
  for (auto& v : out.ints) v = in.I32();
  out.indent = in.I8();
  const int8_t stringCount = in.I8();
  if (stringCount < 0 || !in.Has(size_t(stringCount) * 4)) {
    in.Fail();
    return false;
  }
  out.strings.resize(static_cast<size_t>(stringCount));
  for (auto& s : out.strings) {
    if (!in.StringInto(kAnyLength, s)) return false;
  }
  const int8_t routeFlag = in.I8();
  if (in.Failed()) return false;
  // A flag of 0 or below means no route, and the reset clears any route `out` held before.
  if (routeFlag >= 1) {
    out.route.emplace();
    return ReadMoveRoute(in, *out.route);
  }
  out.route.reset();
  return true;
}

bool ReadCommandList(ByteReader& in, CommandList& out) {
  const int32_t count = in.Count(std::numeric_limits<int32_t>::max(), kMinCommandBytes);
  if (in.Failed()) return false;
  // Clearing before the resize makes every element freshly constructed; after a failure, `out`
  // still has `count` elements and those past the failed one stay default.
  out.clear();
  out.resize(static_cast<size_t>(count));
  for (auto& c : out) {
    if (!ReadEventCommand(in, c)) return false;
  }
  return true;
}

void WriteMoveStep(ByteWriter& out, const MoveStep& step) {
  // Lengths that do not fit the byte-wide counts are cut to fit.
  const size_t argCount = step.args.size() < 255 ? step.args.size() : 255;
  const size_t textLength = step.text.size() < 254 ? step.text.size() : 254;
  out.U8(step.code);
  out.U8(static_cast<uint8_t>(argCount));
  for (size_t i = 0; i < argCount; ++i) out.I32(step.args[i]);
  // The length byte also counts the trailing zero, which is why text is cut to 254.
  out.U8(static_cast<uint8_t>(textLength + 1));
  out.Raw(std::string_view(step.text).substr(0, textLength));
  out.U8(0);
}

void WriteMoveRoute(ByteWriter& out, const MoveRoute& route) {
  out.U8(route.animationSpeed);
  out.U8(route.moveSpeed);
  out.U8(route.moveFrequency);
  out.U8(route.moveType);
  out.U8(route.optionBits);
  out.U8(route.routeFlags);
  // Steps are cut to kMaxRouteSteps, the most ReadMoveRoute accepts.
  const size_t count = route.steps.size() < size_t{kMaxRouteSteps} ? route.steps.size() : size_t{kMaxRouteSteps};
  out.I32(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) WriteMoveStep(out, route.steps[i]);
}

void WriteEventCommand(ByteWriter& out, const EventCommand& command) {
  // 127 is the largest value a signed count byte holds; the reader rejects negative counts, so 128
  // would read as −128 and fail.
  const size_t intCount = command.ints.size() < 127 ? command.ints.size() : 127;
  const size_t stringCount = command.strings.size() < 127 ? command.strings.size() : 127;
  out.U8(static_cast<uint8_t>(intCount));
  for (size_t i = 0; i < intCount; ++i) out.I32(command.ints[i]);
  out.U8(static_cast<uint8_t>(command.indent));
  out.U8(static_cast<uint8_t>(stringCount));
  for (size_t i = 0; i < stringCount; ++i) out.String(command.strings[i]);
  out.U8(command.route ? 1 : 0);
  if (command.route) WriteMoveRoute(out, *command.route);
}

void WriteCommandList(ByteWriter& out, const CommandList& commands) {
  out.I32(static_cast<int32_t>(commands.size()));
  for (const auto& c : commands) WriteEventCommand(out, c);
}

}  // namespace lantern
