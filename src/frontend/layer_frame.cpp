/*
 * Joins the player's layer to the frame loop. AttachPlayerInput puts a PlayerInput in front of the
 * kit's input once. UpdatePlayerLayer turns that object's key events into fast-forward state,
 * screenshots and a settings request. PresentWithPlayerLayer draws a due notice onto layer.overlay
 * before presenting. Screenshots go through layer.screenshots, and their failures come back later
 * as notices.
 */
#include "frontend/layer_frame.h"

#include <algorithm>

#include "frontend/player_input.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

constexpr int kNoticeFontSize = 16;
constexpr int kNoticeMargin = 8;

uint32_t Now(const Runtime& rt) { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

void TakeScreenshot(Runtime& rt) {
  PlayerLayer& layer = rt.playerLayer;
  const Surface& frame = rt.renderer.Screen();
  if (frame.width <= 0 || frame.height <= 0) return;
  ScreenshotWriter& writer = layer.screenshots;
  // A name counts as taken while the writer still claims it for a shot in progress, or when the
  // file exists, so two shots taken close together do not share a path.
  const std::filesystem::path path =
      ScreenshotPath(PicturesDir(layer.dirs), layer.gameTitle, LocalDateTime(rt.kit),
                     [&writer](const std::filesystem::path& p) {
                       std::error_code ec;
                       return writer.Claimed(p) || std::filesystem::exists(p, ec);
                     });
  writer.Write(frame, path);
  ShowLayerNotice(layer.notice, "Screenshot " + path.filename().string(), Now(rt));
}

// Darkens a band of the frame and writes `text` on it, at the bottom left.
void DrawNotice(Runtime& rt, Surface& target, int& font, const std::string& textUtf8) {
  if (font < 0 || !rt.fonts.IsFont(font))
    font = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], kNoticeFontSize, 1, true, true);
  if (font < 0) return;
  const std::string sjis = Utf8ToSjis(textUtf8);
  const int width = std::min(target.width, rt.fonts.MeasureString(sjis, font) + 2 * kNoticeMargin);
  const int top = std::max(0, target.height - kNoticeFontSize - 3 * kNoticeMargin);
  for (int y = top; y < target.height - kNoticeMargin; ++y) {
    uint32_t* row = target.Row(y);
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | ((row[x] >> 1) & 0x7F7F7Fu);
  }
  rt.fonts.DrawString(target, kNoticeMargin, top + kNoticeMargin, sjis, PackRgb(255, 255, 255), font);
}

}  // namespace

void AttachPlayerInput(Runtime& rt) {
  PlayerLayer& layer = rt.playerLayer;
  // A kit without input, or one already wrapped, is left alone, so a second call never wraps the
  // wrapper.
  if (!rt.kit.input || rt.kit.input == layer.input.get()) return;
  layer.input = std::make_unique<PlayerInput>(*rt.kit.input, layer.settings, rt.keyConfig);
  rt.kit.input = layer.input.get();
}

void UpdatePlayerLayer(Runtime& rt) {
  PlayerLayer& layer = rt.playerLayer;
  if (layer.input) {
    const LayerKeyEvents& keys = layer.input->Events();
    FastForward& ff = layer.fastForward;
    ff.held = keys.fastForwardHeld;
    // held follows the key each frame. A toggle press flips the mode and takes up the speed now
    // set.
    if (keys.fastForwardTogglePressed) {
      ff.toggled = !ff.toggled;
      ff.speed = layer.settings.fastForwardSpeed;
    }
    if (keys.screenshotPressed) TakeScreenshot(rt);
    if (keys.settingsPressed) layer.settingsRequested = true;
  }
  // All finished results are drained each frame, and only failures show a notice.
  while (auto result = layer.screenshots.TakeResult()) {
    if (!result->ok) ShowLayerNotice(layer.notice, "Screenshot not saved: " + result->error, Now(rt), 3000);
  }
}

bool FastForwarding(const Runtime& rt) { return rt.playerLayer.fastForward.Active(); }

void PresentWithPlayerLayer(Runtime& rt, const Surface& frame) {
  if (!rt.kit.window) return;
  PlayerLayer& layer = rt.playerLayer;
  if (!LayerNoticeDue(layer.notice, Now(rt))) {
    rt.kit.window->Present(frame);
    return;
  }
  layer.overlay = frame;
  DrawNotice(rt, layer.overlay, layer.noticeFont, layer.notice.text);
  rt.kit.window->Present(layer.overlay);
}

}  // namespace lantern
