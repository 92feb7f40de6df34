// The interpreter's view of the variable space: numbers that mean "the
// running event" are rewritten before the store is called.
#include "variables/variable_space.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

// Keeps only the low 32 bits of the 64-bit address, so an event number large enough to push the
// sum past the int32 range wraps around instead of overflowing.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

int32_t RewriteRelative(int32_t id, const EventContext& ctx, AccessKind kind) {
  bool integer = kind == AccessKind::ReadInt || kind == AccessKind::WriteInt;
  // This range is rewritten for every access kind, integer or string. For example, 1600007 with
  // commonEvent 12 gives 15000000 + 1200 + 7 = 15001207.
  if (id >= 1600000 && id <= 1699999) return Wrap(15000000 + int64_t{ctx.commonEvent} * 100 + id % 100);
  if (!integer) return id;
  // The map-event ranges are rewritten only for integer access. For example, 1100003 with mapEvent
  // 5 gives 1000000 + 50 + 3 = 1000053.
  if (id >= 1100000 && id <= 1199999) return Wrap(1000000 + int64_t{ctx.mapEvent} * 10 + id % 10);
  if (id >= 9190000 && id <= 9199999) return Wrap(9100000 + int64_t{ctx.mapEvent} * 10 + id % 10);
  return id;
}

int32_t ReadIntAs(VariableSpace& vs, const EventContext& ctx, int32_t id) {
  // A literal returns before the override is set, so a pending override stays in place for the
  // next access.
  if (id < 1000000) return id;
  id = RewriteRelative(id, ctx, AccessKind::ReadInt);
  // The override is set just before the store call because the store consumes it and resets it to
  // -1 on its next access.
  vs.store.mapOverride = ctx.mapNumber;
  return ReadInt(vs, id);
}

std::string ReadStringAs(VariableSpace& vs, const EventContext& ctx, int32_t id) {
  id = RewriteRelative(id, ctx, AccessKind::ReadString);
  vs.store.mapOverride = ctx.mapNumber;
  return ReadString(vs, id);
}

void WriteIntAs(VariableSpace& vs, const EventContext& ctx, int32_t id, int32_t value) {
  id = RewriteRelative(id, ctx, AccessKind::WriteInt);
  vs.store.mapOverride = ctx.mapNumber;
  WriteInt(vs, id, value);
}

void WriteStringAs(VariableSpace& vs, const EventContext& ctx, int32_t id, std::string_view value) {
  id = RewriteRelative(id, ctx, AccessKind::WriteString);
  vs.store.mapOverride = ctx.mapNumber;
  WriteString(vs, id, value);
}

}  // namespace lantern
