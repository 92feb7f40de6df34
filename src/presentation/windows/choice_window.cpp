// The choice window: opens for pending choices, moves its cursor, and hands
// the row chosen back to the event that asked.
#include <algorithm>
#include <cstdlib>

#include "data/database.h"
#include "presentation/text/text_block.h"
#include "presentation/windows/window_graphics.h"
#include "presentation/windows/window_internal.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Results beyond the 0–15 row range. Close hands back current + 2, so an event receives 100, 101
// and 102 for left, right and close-now, which no row can produce.
constexpr int kLeftResult = 98, kRightResult = 99, kCloseNowResult = 100;
// Close drops the oldest uncollected result before adding a new one, so at most this many wait.
constexpr int kMaxDeliveries = 8;

// The request's row count kept to 0–15: 20 gives 15 and −3 gives 0.
int Rows(const Runtime& rt) { return std::clamp(rt.windows.requests.choiceCount, 0, 15); }
// A row whose measured line has height 0 is skipped by the cursor and the mouse. Heights come from
// MeasureText in LayOut.
bool Selectable(const ChoiceWindow& w, int row) { return LineAt(w.text, row).height != 0; }

// Steps the cursor by `step` rows past rows of height 0, wrapping; stays put
// when no row can be selected.
void MoveCursor(ChoiceWindow& w, int count, int step) {
  if (count <= 0) return;
  int row = w.current;
  for (int tries = 0; tries < count; ++tries) {
    // The double modulo keeps C++'s negative remainder in range. With 4 rows at row 0 and step −1,
    // (−1 % 4 + 4) % 4 = 3, so the cursor wraps from the top to the last row. At most `count` rows
    // are tried, so with no selectable row the cursor stays put.
    row = ((row + step) % count + count) % count;
    if (Selectable(w, row)) {
      w.current = row;
      return;
    }
  }
}

// Delivers current + 2, so row 0 becomes 2, and a window opened with no rows (current −1) delivers
// 1. Any row set by cancel is delivered unchanged.
void Close(Runtime& rt) {
  ChoiceWindow& w = rt.windows.choice;
  WindowRequests& q = rt.windows.requests;
  w.text.source.clear();
  ResetTextBlock(w.text);
  w.open = w.visible = false;
  if (q.choiceOwner != 0) {
    if (q.delivered.size() >= static_cast<size_t>(kMaxDeliveries)) q.delivered.erase(q.delivered.begin());
    q.delivered.push_back({q.choiceOwner, q.choiceOwnerIndent, w.current + 2});
  }
  q.pendingChoices.clear();
  q.choicesPending = false;
  q.choiceOwner = 0;
  q.windowBusy = false;
  q.closeChoicesNow = q.closeMessageNow = false;
  // When a message waits on these choices, this lets the message window close it on its next
  // update; otherwise it stays false.
  q.choiceMade = q.choicesFollowMessage;
}

// The start row is used once and reset, so the next choice starts at row 0 unless set again. It is
// clamped to the rows: a start of 7 with 3 rows gives 2, and no rows gives −1.
void LayOut(Runtime& rt, ChoiceWindow& w) {
  WindowRequests& q = rt.windows.requests;
  const int count = Rows(rt);
  w.current = rt.engine.choiceStartRow;
  rt.engine.choiceStartRow = 0;
  w.current = count > 0 ? std::clamp(w.current, 0, count - 1) : -1;
  w.text.source = q.pendingChoices;
  w.text.rowCount = count;
  // Measures with the block's instant flag set, then puts the caller's setting back.
  const bool instant = w.text.instant;
  w.text.instant = true;
  MeasureText(w.text, MakeTextEnv(rt));
  w.text.instant = instant;
  // A start row of height 0 moves down to the next selectable row, wrapping.
  if (count > 0 && !Selectable(w, w.current)) MoveCursor(w, count, 1);
  const TextExtent extent = MeasuredExtent(w.text);
  // The height reaches the bottom of the last line with height, so trailing empty rows add
  // nothing. With the last line at top 48 and height 24, the height is 48 + 24 + 26 = 98.
  int lastTop = 0, lastHeight = 0;
  for (const TextLine& line : w.text.lines)
    if (line.height > 0) lastTop = line.top, lastHeight = line.height;
  w.width = extent.width + 26;
  w.height = lastTop + lastHeight + 26;
}

// A frame mode other than 0 or 1 keeps the previous mode. With no set x, the window centres on ten
// tiles: with T 32 and width 200, x = 320 − 100 = 220. A set x is also a centre, but a set y is
// the top edge.
void Place(Runtime& rt, ChoiceWindow& w) {
  const EngineValues& e = rt.engine;
  const int t = rt.tileSize, s = rt.drawScale, gap = t * 4 / 10;
  if (e.choiceFrameMode == 0 || e.choiceFrameMode == 1) w.frameMode = e.choiceFrameMode;
  w.x = e.choiceX == -1 ? 10 * t - w.width / 2 : e.choiceX - w.width / 2;
  if (e.choiceY != -1) {
    w.y = e.choiceY;
  } else {
    w.y = w.frameMode == 0 ? (t * 15 - w.height) / 2 : 170 - w.height / 2;
  }
  // For T 32 the gap is 32·4/10 = 12, so the text starts 14 pixels inside the window, times the
  // draw scale.
  w.text.originX = (w.x + gap + 2) * s;
  w.text.originY = (w.y + gap + 2) * s;
  w.visible = true;
}

// The row under the mouse, or −1.
int RowUnderMouse(const Runtime& rt, const ChoiceWindow& w, int count) {
  const int t = rt.tileSize, gap = t * 4 / 10;
  const int mx = rt.input.mouseX, my = rt.input.mouseY;
  const int left = w.x + gap - 3, right = w.x + w.width + (t == 32 ? 14 : -9) - gap;
  if (mx <= left || mx >= right) return -1;
  for (int row = 0; row < count; ++row) {
    const TextLine line = LineAt(w.text, row);
    if (my > w.y + line.top + gap + 1 && my < w.y + line.top + line.height + gap + 1) return row;
  }
  return -1;
}

// The inputs of an open, fully shown window; the first that closes it wins.
void TakeInput(Runtime& rt, ChoiceWindow& w) {
  WindowRequests& q = rt.windows.requests;
  const EngineValues& e = rt.engine;
  const InputState& in = rt.input;
  const int count = Rows(rt);
  auto close = [&](int sound) {
    PlayWindowSound(rt, sound);
    Close(rt);
  };
  if (q.closeChoicesNow) {
    // Without option 4 the row under the cursor is delivered as it stands.
    if (q.choiceOptions & 4) w.current = kCloseNowResult;
    Close(rt);
    return;
  }
  if (in.pulse4 == 8 && count > 0) {
    MoveCursor(w, count, -1);
    PlayWindowSound(rt, e.choiceMoveSound);
  }
  if (in.pulse4 == 2 && count > 0) {
    MoveCursor(w, count, 1);
    PlayWindowSound(rt, e.choiceMoveSound);
  }
  if (in.pressed[0]) return close(e.choiceDecideSound);
  // A cancel choice of −1 disables the cancel button. Otherwise that row is delivered, even when
  // its height is 0.
  if (in.pressed[1] && q.cancelChoice != -1) {
    w.current = q.cancelChoice;
    return close(e.choiceCancelSound);
  }
  if ((q.choiceOptions & 1) && in.leftPressed) {
    w.current = kLeftResult;
    return close(e.choiceCancelSound);
  }
  if ((q.choiceOptions & 2) && in.rightPressed) {
    w.current = kRightResult;
    return close(e.choiceCancelSound);
  }
  // Hovering moves the cursor only onto selectable rows, and a click decides the row under the
  // cursor.
  if (MouseMode(rt)) {
    const int row = RowUnderMouse(rt, w, count);
    if (row >= 0 && Selectable(w, row)) w.current = row;
    if (in.mousePressed[0]) return close(e.choiceDecideSound);
    if (in.mousePressed[1] && q.cancelChoice != -1) {
      w.current = q.cancelChoice;
      return close(e.choiceCancelSound);
    }
  }
}

}  // namespace

// The phase steps by 3 modulo 140, so the cursor alpha |phase − 70| + 185 pulses between 185 and
// 255: phase 0 gives 255 and phase 69 gives 186.
void UpdateChoiceWindow(Runtime& rt) {
  ChoiceWindow& w = rt.windows.choice;
  WindowRequests& q = rt.windows.requests;
  w.phase = (w.phase + 3) % 140;
  w.cursorAlpha = std::abs(w.phase - 70) + 185;
  w.cursorCounter = (w.cursorCounter + 1) % (5 * std::max(1, w.cursorFrames));
  // Runs before the message update, so messageFullyShown is last frame's value. Choices tied to a
  // message wait until it is fully shown, and untied choices pause while a message is fully shown.
  if (q.choicesFollowMessage != q.messageFullyShown) {
    rt.engine.choiceRow = -1;
    return;
  }
  // Fades in by 44 per frame only when visible in frame mode 1, reaching 255 after 6 frames;
  // otherwise it fades out by 60.
  w.alpha = w.visible && w.frameMode == 1 ? std::min(w.alpha + 44, 255) : std::max(w.alpha - 60, 0);
  // Opening sets the delay to 4. It falls by 3 once the frame is opaque, else by 1, and input and
  // reveal wait for it.
  if (w.inputDelay > 0) {
    w.inputDelay -= w.alpha == 255 ? 3 : 1;
    return;
  }
  UpdateReveal(w.text, rt.frameDivider);
  // Input is taken only after every row is revealed. The chosen row is published every frame.
  if (w.open) {
    if (!FullyShown(w.text)) return;
    TakeInput(rt, w);
    rt.engine.choiceRow = w.current;
  } else if (q.choicesPending) {
    q.windowBusy = true;
    w.open = true;
    w.inputDelay = 4;
    LayOut(rt, w);
    Place(rt, w);
  } else {
    if (w.visible) {
      w.visible = false;
      q.windowBusy = false;
    }
    rt.engine.choiceRow = -1;
  }
}

// The frame is drawn only for 16- or 32-pixel tiles. The cursor is drawn only when there is no
// frame or the frame is opaque, and only on a real row, so the results 98–100 and −1 draw none.
void DrawChoiceWindow(Runtime& rt) {
  ChoiceWindow& w = rt.windows.choice;
  if (!w.visible) return;
  Renderer& r = rt.renderer;
  const int t = rt.tileSize, s = rt.drawScale, gap = t * 4 / 10;
  const bool large = t == 32;
  if (w.alpha > 0 && w.frameGraphic >= 0 && (t == 16 || t == 32)) {
    r.SetBlendMode(w.alpha == 255 ? BlendMode::None : BlendMode::Alpha, w.alpha);
    const int left = large ? w.x : w.x - 1;
    const int right = w.x + w.width + (large ? 3 : -8);
    const int bottom = w.y + w.height + (large ? 2 : -10);
    DrawNinePart(r, w.frameGraphic, w.frameCells, left * s, w.y * s, right * s, bottom * s, s);
  }
  const int count = Rows(rt);
  if ((w.frameMode == 0 || w.alpha == 255) && w.current >= 0 && w.current < count && w.cursorGraphic >= 0) {
    static constexpr BlendMode kModes[] = {BlendMode::Alpha, BlendMode::Add, BlendMode::Subtract, BlendMode::Multiply};
    // A blend setting out of range picks the nearest of the four modes.
    const BlendMode mode = kModes[std::clamp(rt.engine.choiceCursorBlend, 0, 3)];
    const TextLine line = LineAt(w.text, w.current);
    // A one-frame cursor is a pulsing nine-part frame. Otherwise cell (counter / 5) mod cells is
    // stretched over the row at full opacity: 3 frames show cells 0, 1 and 2 for five frames each.
    if (w.cursorFrames <= 1) {
      r.SetBlendMode(mode, w.cursorAlpha);
      const int left = w.x + t * 2 / 10 + gap - 3 - (large ? 5 : 0);
      const int top = w.y + line.top + gap + (large ? 0 : 1);
      const int right = large ? w.x + w.width + 3 - gap : w.x + w.width - 9 - gap;
      const int bottom = w.y + line.top + line.height + gap + 3;
      DrawNinePart(r, w.cursorGraphic, w.cursorCells, left * s, top * s, right * s, bottom * s, s);
    } else if (!w.cursorCells.empty()) {
      r.SetBlendMode(mode, 255);
      const size_t cell = static_cast<size_t>(w.cursorCounter / 5) % w.cursorCells.size();
      const int left = w.x + gap - 3;
      const int top = w.y + line.top + gap + 1 - (large ? 2 : 0);
      const int right = w.x + w.width - gap + (large ? 14 : -9);
      const int bottom = w.y + line.top + line.height + gap + 2 + (large ? 0 : 1);
      r.DrawStretched(left * s, top * s, right * s, bottom * s, w.cursorCells[cell], true);
    }
  }
  r.SetBlendMode(BlendMode::None, 255);
  // Text is drawn only once the input delay is spent.
  if (w.inputDelay <= 0) {
    TextEnv env = MakeTextEnv(rt);
    env.canvas = &rt.choiceCanvas;
    DrawText(w.text, env);
  }
}

// The frame is entry 1 of system type 10, cut 3×3. Entry 2 holds the cursor image and its frame
// count, at least 1. A one-frame cursor is cut 3×3 for nine-part drawing; otherwise it is cut into
// that many frames across, one down.
void ReloadChoiceGraphics(Runtime& rt) {
  ChoiceWindow& w = rt.windows.choice;
  DropWindowGraphic(rt.renderer, w.frameGraphic, w.frameCells);
  DropWindowGraphic(rt.renderer, w.cursorGraphic, w.cursorCells);
  w.open = w.visible = false;
  w.alpha = w.phase = w.cursorCounter = w.inputDelay = 0;
  w.cursorAlpha = 255;
  DbErrors quiet;
  const Database& sys = rt.databases.system;
  w.frameGraphic = LoadWindowGraphic(rt, SystemDbText(sys, 10, 1, 0), 3, 3, w.frameCells);
  w.cursorFrames = std::max(1, GetNumber(sys, 10, 2, 1, quiet));
  const bool oneFrame = w.cursorFrames == 1;
  w.cursorGraphic = LoadWindowGraphic(rt, SystemDbText(sys, 10, 2, 0), oneFrame ? 3 : w.cursorFrames,
                                      oneFrame ? 3 : 1, w.cursorCells);
}

}  // namespace lantern
