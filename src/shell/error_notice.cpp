#include "shell/error_notice.h"

#include "data/game_info.h"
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

void DrawErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2) {
  const int size = rt.tileSize * rt.drawScale / 2;
  if (rt.noticeFont < 0 || rt.fonts.FontSize(rt.noticeFont) != size) {
    if (rt.noticeFont >= 0) rt.fonts.DeleteFont(rt.noticeFont);
    rt.noticeFont = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], size, 5, true);
  }
  const int w1 = rt.fonts.MeasureString(line1, rt.noticeFont);
  const int w2 = rt.fonts.MeasureString(line2, rt.noticeFont);
  ErrorNoticeLayout l = LayoutErrorNotice(rt.tileSize, rt.drawScale, w1 < 0 ? 0 : w1, w2 < 0 ? 0 : w2);
  Renderer& r = rt.renderer;
  int target = r.DrawTarget();
  r.SetDrawTarget(Renderer::kScreenTarget);
  BlendMode mode = r.CurrentBlendMode();
  int param = r.BlendParam();
  r.SetBlendMode(BlendMode::None, 255);
  r.DrawBox(0, l.boxTop, l.boxRight, l.boxBottom, PackRgb(90, 0, 0), true);
  const uint32_t white = PackRgb(255, 255, 255);
  rt.fonts.DrawString(r.Target(), l.line1X, l.line1Y, line1, white, rt.noticeFont);
  rt.fonts.DrawString(r.Target(), l.line2X, l.line2Y, line2, white, rt.noticeFont);
  r.SetBlendMode(mode, param);
  r.SetDrawTarget(target);
}

void ShowErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2) {
  DrawErrorNotice(rt, line1, line2);
  if (rt.kit.window) rt.kit.window->Present(rt.renderer.Screen());
  if (rt.kit.dialogs) rt.kit.dialogs->WaitForKey();
}

}  // namespace lantern
