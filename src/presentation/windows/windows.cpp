#include "presentation/windows/windows.h"

#include <algorithm>

#include "data/database.h"
#include "interpreter/interpreter.h"
#include "presentation/sound/sound.h"
#include "presentation/text/text_block.h"
#include "presentation/windows/window_internal.h"
#include "runtime/runtime.h"

namespace lantern {

bool MouseMode(const Runtime& rt) { return rt.engine.mouseOperation == 1; }

void PlayWindowSound(Runtime& rt, int number) {
  if (number >= 0) PlaySoundEffect(rt, number);
}

std::string SystemDbText(const Database& sys, int type, int entry, int field) {
  if (type < 0 || static_cast<size_t>(type) >= sys.types.size()) return {};
  DbErrors quiet;
  std::string text = GetText(sys, type, entry, field, quiet);
  return quiet.readError || text == "<<ERROR>>" ? std::string() : text;
}

bool WindowBusy(const Runtime& rt) { return rt.windows.requests.windowBusy; }

void ReloadWindowGraphics(Runtime& rt) {
  ReloadChoiceGraphics(rt);
  ReloadMessageGraphics(rt);
  rt.windows.graphicsLoaded = true;
}

void UpdateWindows(Runtime& rt) {
  if (!rt.windows.graphicsLoaded) ReloadWindowGraphics(rt);
  UpdateChoiceWindow(rt);
  UpdateMessageWindow(rt);
}

uint32_t WindowTicket(Runtime& rt, Interpreter& in) {
  if (in.windowTicket == 0) {
    WindowRequests& q = rt.windows.requests;
    in.windowTicket = q.nextTicket++;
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

MessageView ViewMessage(const Runtime& rt) {
  const MessageWindow& w = rt.windows.message;
  MessageView v;
  v.open = w.open;
  if (w.open) {
    v.text = VisibleText(w.text.source);
    v.waiting = FullyShown(w.text) && !w.text.keyStopActive && w.startDelay <= 0;
  }
  return v;
}

ChoiceView ViewChoice(const Runtime& rt) {
  const ChoiceWindow& w = rt.windows.choice;
  ChoiceView v;
  v.open = w.open;
  if (!w.open) return v;
  const std::string visible = VisibleText(w.text.source);
  const int count = std::clamp(rt.windows.requests.choiceCount, 0, 15);
  size_t from = 0;
  for (int row = 0; row < count; ++row) {
    const size_t lf = visible.find('\n', from);
    v.rows.push_back(visible.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
    from = lf == std::string::npos ? visible.size() : lf + 1;
  }
  v.cursor = w.current;
  return v;
}

}  // namespace lantern
