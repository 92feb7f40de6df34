// How a script waits on the message and choice windows it opened: each
// waiting interpreter holds a ticket that names it as the owner of its
// windows, and collects its choice result when they close.
#pragma once

#include <cstdint>

namespace lantern {

struct Interpreter;
struct Runtime;

/// The ticket an interpreter waits on; a new one when it holds none.
uint32_t WindowTicket(Runtime& rt, Interpreter& in);
/// The interpreter's window wait: true while a window it owns is still open.
/// Once they have closed it collects its choice result (written to
/// `branchResults` at the choice command's indent), clears `waitWindow` and
/// returns false.
bool WindowHolds(Runtime& rt, Interpreter& in);

}  // namespace lantern
