// The message window: picks up the pending message, reveals it, waits for
// the player and releases the event that showed it.
#include <algorithm>

#include "data/database.h"
#include "presentation/text/text_block.h"
#include "presentation/windows/window_graphics.h"
#include "presentation/windows/window_internal.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Default origin is half a tile across and 9.5 tiles down. T 32 at scale 1 and T 16 at scale 2
// both give (16, 304).
void PlaceText(Runtime& rt, MessageWindow& w) {
  const int s = rt.drawScale, t = rt.tileSize;
  w.text.originX = rt.engine.messageX == -1 ? t / 2 * s : rt.engine.messageX * s;
  w.text.originY = rt.engine.messageY == -1 ? t * 19 / 2 * s : rt.engine.messageY * s;
}

// Either of the first two buttons confirms, or a left click in mouse mode.
bool ConfirmPressed(const Runtime& rt) {
  return rt.input.pressed[0] || rt.input.pressed[1] || (MouseMode(rt) && rt.input.mousePressed[0]);
}

// The pending message stays in the request until the window closes; only the text block takes a
// copy.
void Open(Runtime& rt, MessageWindow& w) {
  WindowRequests& q = rt.windows.requests;
  q.windowBusy = true;
  w.open = true;
  w.text.speed = rt.engine.messageSpeed;
  w.text.source = q.pendingMessage;
  w.startDelay = rt.engine.messageDelay;
  MeasureText(w.text, MakeTextEnv(rt));
  PlaceText(rt, w);
}

}  // namespace

void CloseMessageWindow(Runtime& rt) {
  MessageWindow& w = rt.windows.message;
  WindowRequests& q = rt.windows.requests;
  w.showCursor = false;
  w.text.source.clear();
  ResetTextBlock(w.text);
  w.open = false;
  w.justClosed = true;
  q.closeMessageNow = false;
  q.pendingMessage.clear();
  q.messageOwner = 0;
  q.windowBusy = false;
  q.choicesFollowMessage = false;
  q.choiceMade = false;
}

void UpdateMessageWindow(Runtime& rt) {
  MessageWindow& w = rt.windows.message;
  WindowRequests& q = rt.windows.requests;
  rt.engine.messageWindowOpen = w.open ? 1 : 0;
  q.messageFullyShown = false;
  w.cursorCounter = (w.cursorCounter + 1) % (5 * std::max(1, w.cursorFrames));

  // While the start delay counts down by the frame divider, nothing else runs, close requests
  // included. The origin is recomputed at 0, so a position set during the delay applies.
  if (w.startDelay > 0) {
    w.startDelay = std::max(0, w.startDelay - rt.frameDivider);
    if (w.startDelay == 0) PlaceText(rt, w);
    return;
  }
  UpdateReveal(w.text, rt.frameDivider);

  if (w.open) {
    // A close-now request is ignored while choices follow the message.
    if (q.closeMessageNow && !q.choicesFollowMessage) {
      CloseMessageWindow(rt);
    } else if (w.text.keyStopActive) {
      w.showCursor = true;
      if (ConfirmPressed(rt)) {
        w.text.keyStopActive = false;
        w.showCursor = false;
      }
    } else if (FullyShown(w.text)) {
      q.messageFullyShown = true;
      w.showCursor = true;
      // With choices following, the message stays open without a cursor until the choice window's
      // Close sets choiceMade.
      if (q.choicesFollowMessage) {
        w.showCursor = false;
        if (q.choiceMade) CloseMessageWindow(rt);
      } else if (ConfirmPressed(rt) || w.text.autoClose) {
        CloseMessageWindow(rt);
      }
    }
  }
  // A pending message opens at once, even in the frame the previous one closed.
  if (!w.open && !q.pendingMessage.empty()) {
    Open(rt, w);
  } else if (!w.open && w.justClosed) {
    w.justClosed = false;
    q.windowBusy = false;
  }
}

void DrawMessageWindow(Runtime& rt) {
  MessageWindow& w = rt.windows.message;
  Renderer& r = rt.renderer;
  const int s = rt.drawScale, t = rt.tileSize;
  // Cursor frames are stacked vertically, and the frame is counter / 5, capped at the last. The
  // default y is 14.2 tiles (454 for T 32). A set message y offsets the cursor y, clamped to
  // 0–14.5 tiles (0–464 for T 32).
  if (w.cursorGraphic >= 0 && w.showCursor) {
    const GraphicSize size = r.SizeOf(w.cursorGraphic);
    const int frames = std::max(1, w.cursorFrames);
    const int frameHeight = size.height / frames;
    const int x = rt.engine.waitCursorX - size.width / 2;
    const int y = rt.engine.messageY == -1 ? t * 142 / 10
                                           : std::clamp(rt.engine.waitCursorY + rt.engine.messageY, 0, t * 145 / 10);
    r.SetBlendMode(BlendMode::None, 255);
    const int frame = std::min(w.cursorCounter / 5, frames - 1);
    // At scale 1 the frame's source rectangle is drawn directly. Otherwise a temporary graphic of
    // the frame is derived, stretched and deleted every frame.
    if (s == 1) {
      r.DrawRect(x, y, 0, frame * frameHeight, size.width, frameHeight, w.cursorGraphic, true);
    } else if (frameHeight > 0) {
      const int cell = r.DeriveGraphic(0, frame * frameHeight, size.width, frameHeight, w.cursorGraphic);
      r.DrawStretched(x * s, y * s, (x + size.width) * s, (y + frameHeight) * s, cell, true);
      r.DeleteGraphic(cell);
    }
  }
  if (w.startDelay <= 0) {
    TextEnv env = MakeTextEnv(rt);
    env.canvas = &rt.messageCanvas;
    DrawText(w.text, env);
  }
}

// The wait cursor is entry 0 of system type 10, loaded uncut, with its frame count from field 1.
// An open message's text is cleared, but the pending message remains, so the next update reopens
// it from its start.
void ReloadMessageGraphics(Runtime& rt) {
  MessageWindow& w = rt.windows.message;
  std::vector<int> noCells;
  DropWindowGraphic(rt.renderer, w.cursorGraphic, noCells);
  const bool wasOpen = w.open;
  w.open = w.showCursor = w.justClosed = false;
  w.cursorCounter = 0;
  w.startDelay = 0;
  if (wasOpen) {
    w.text.source.clear();
    ResetTextBlock(w.text);
  }
  DbErrors quiet;
  const Database& sys = rt.databases.system;
  w.cursorGraphic = LoadWindowGraphic(rt, SystemDbText(sys, 10, 0, 0), 1, 1, noCells);
  w.cursorFrames = std::max(1, GetNumber(sys, 10, 0, 1, quiet));
}

}  // namespace lantern
