/*
 * Gives each waiting interpreter a nonzero ticket that the shared window requests record as the
 * owner of its message and choices. Polling WindowHolds reports the wait until neither owner names
 * the ticket; it then takes the choice delivery with that ticket, if any, and clears the ticket
 * and the wait.
 */
#include "interpreter/window_wait.h"

#include <algorithm>

#include "interpreter/script_context.h"
#include "runtime/runtime.h"

namespace lantern {

uint32_t WindowTicket(Runtime& rt, Interpreter& in) {
  if (in.windowTicket == 0) {
    WindowRequests& q = rt.windows.requests;
    in.windowTicket = q.nextTicket++;
    // Zero means "no ticket", so the counter skips it when it wraps.
    if (q.nextTicket == 0) q.nextTicket = 1;
  }
  return in.windowTicket;
}

bool WindowHolds(Runtime& rt, Interpreter& in) {
  WindowRequests& q = rt.windows.requests;
  const uint32_t ticket = in.windowTicket;
  if (ticket != 0 && (q.messageOwner == ticket || q.choiceOwner == ticket)) return true;
  auto it = std::find_if(q.delivered.begin(), q.delivered.end(),
                         [ticket](const ChoiceDelivery& d) { return d.ticket == ticket; });
  if (it != q.delivered.end()) {
    // Indents come from the command file: only the 50 branch levels take a result.
    if (it->indent >= 0 && it->indent < kBranchLevels) in.branchResults[static_cast<size_t>(it->indent)] = it->result;
    q.delivered.erase(it);
  }
  in.waitWindow = false;
  in.windowTicket = 0;
  return false;
}

}  // namespace lantern
