/*
 * Draws an error notice as a dark red band across the screen with two centred lines, and below it
 * an optional second band with a translation. It then presents the screen and waits for a key.
 * LayoutErrorNotice sets all the positions in tile and scale units, and EnsureNoticeFont keeps a
 * font sized to half a scaled tile.
 */
#include "shell/error_notice.h"

#include <algorithm>

#include "data/game_info.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {

ErrorNoticeLayout LayoutErrorNotice(int t, int s, int width1, int width2) {
  ErrorNoticeLayout l;
  l.fontSize = t * s / 2;
  l.boxTop = t * 6 * s;
  l.boxRight = t * 20 * s;
  l.boxBottom = t * 8 * s;
  // 16-pixel games lift the text so that it sits inside the band.
  int d = t == 16 ? (s == 1 ? -10 : -20) : 0;
  l.line1X = t * 10 * s - width1 / 2;
  l.line1Y = d + t * 7 * s;
  l.line2X = t * 10 * s - width2 / 2;
  l.line2Y = d + static_cast<int>(t * 7.7) * s;
  return l;
}

namespace {

void EnsureNoticeFont(Runtime& rt) {
  const int size = rt.tileSize * rt.drawScale / 2;
  // The font is rebuilt when the scale changes its size, and the old handle is deleted first.
  if (rt.noticeFont < 0 || rt.fonts.FontSize(rt.noticeFont) != size) {
    if (rt.noticeFont >= 0) rt.fonts.DeleteFont(rt.noticeFont);
    rt.noticeFont = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], size, 5, true);
  }
}

// A negative measurement counts as width 0.
int Width(Runtime& rt, std::string_view line) { return std::max(0, rt.fonts.MeasureString(line, rt.noticeFont)); }

// Draws on the screen, opaque, and leaves the renderer's target and blending as they were.
template <class Draw>
void OnScreen(Renderer& r, Draw draw) {
  // The target and the blending are restored after drawing, so the caller's rendering state is
  // unchanged.
  int target = r.DrawTarget();
  r.SetDrawTarget(Renderer::kScreenTarget);
  BlendMode mode = r.CurrentBlendMode();
  int param = r.BlendParam();
  r.SetBlendMode(BlendMode::None, 255);
  draw();
  r.SetBlendMode(mode, param);
  r.SetDrawTarget(target);
}

constexpr uint32_t kWhite = PackRgb(255, 255, 255);

}  // namespace

void DrawErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2) {
  EnsureNoticeFont(rt);
  ErrorNoticeLayout l = LayoutErrorNotice(rt.tileSize, rt.drawScale, Width(rt, line1), Width(rt, line2));
  Renderer& r = rt.renderer;
  OnScreen(r, [&] {
    r.DrawBox(0, l.boxTop, l.boxRight, l.boxBottom, PackRgb(90, 0, 0), true);
    rt.fonts.DrawString(r.Target(), l.line1X, l.line1Y, line1, kWhite, rt.noticeFont);
    rt.fonts.DrawString(r.Target(), l.line2X, l.line2Y, line2, kWhite, rt.noticeFont);
  });
}

void DrawNoticeTranslation(Runtime& rt, std::string_view line1, std::string_view line2) {
  EnsureNoticeFont(rt);
  // The notice's font is the game's; English fits Shift-JIS as it is.
  const std::string a = Utf8ToSjis(line1), b = Utf8ToSjis(line2);
  const ErrorNoticeLayout l = LayoutErrorNotice(rt.tileSize, rt.drawScale, Width(rt, a), Width(rt, b));
  const int unit = rt.tileSize * rt.drawScale, top = l.boxBottom;
  Renderer& r = rt.renderer;
  OnScreen(r, [&] {
    // The band is one scaled tile tall, just below the notice, with the second line half a tile
    // down.
    r.DrawBox(0, top, l.boxRight, top + unit, PackRgb(60, 0, 0), true);
    rt.fonts.DrawString(r.Target(), l.line1X, top, a, kWhite, rt.noticeFont);
    rt.fonts.DrawString(r.Target(), l.line2X, top + unit / 2, b, kWhite, rt.noticeFont);
  });
}

void ShowErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2, std::string_view translated1,
                     std::string_view translated2) {
  DrawErrorNotice(rt, line1, line2);
  // The translation band is drawn only when either translated line is non-empty.
  if (!translated1.empty() || !translated2.empty()) DrawNoticeTranslation(rt, translated1, translated2);
  if (rt.kit.window) rt.kit.window->Present(rt.renderer.Screen());
  if (rt.kit.dialogs) rt.kit.dialogs->WaitForKey();
}

}  // namespace lantern
