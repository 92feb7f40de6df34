/*
 * Shared window helpers and the per-frame entry points. UpdateWindows loads the graphics on its
 * first call, then updates the choice window before the message window, so the choice window sees
 * the message's fully-shown flag from the previous frame. ViewMessage and ViewChoice build
 * read-only snapshots for the state dump.
 */
#include "presentation/windows/windows.h"

#include <algorithm>

#include "data/database.h"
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
  // A type outside the database returns empty without reading the cell.
  if (type < 0 || static_cast<size_t>(type) >= sys.types.size()) return {};
  DbErrors quiet;
  std::string text = GetText(sys, type, entry, field, quiet);
  // A read error and the "<<ERROR>>" text both become empty, so LoadWindowGraphic loads nothing
  // for them.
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

MessageView ViewMessage(const Runtime& rt) {
  const MessageWindow& w = rt.windows.message;
  MessageView v;
  v.open = w.open;
  if (w.open) {
    v.text = VisibleText(w.text.source);
    // Waiting means fully revealed, with no key stop and the start delay over.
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
  // Splits the visible text into `count` rows at line feeds, and rows past the last line feed come
  // out empty. "A\nB\n" with 3 rows gives "A", "B" and "".
  for (int row = 0; row < count; ++row) {
    const size_t lf = visible.find('\n', from);
    v.rows.push_back(visible.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
    from = lf == std::string::npos ? visible.size() : lf + 1;
  }
  v.cursor = w.current;
  return v;
}

}  // namespace lantern
