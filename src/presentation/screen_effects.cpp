/*
 * Keeps the tint and flash state and turns it into drawing. StartTint and StartFlash set a target
 * or colour and a countdown, UpdateScreenEffects advances both once per frame, and the draw
 * functions read the result. Negative tint components become a darkening draw brightness set
 * before the map, and positive ones an additive full-screen box drawn after it. The flash is an
 * alpha box whose opacity falls with its countdown. All stored values are clamped to 16 bits.
 */
#include "presentation/screen_effects.h"

#include <algorithm>

#include "platform/render/renderer.h"
#include "platform/surface.h"

namespace lantern {
namespace {

int16_t Clamp16(int v) {
  // Clamping first means the narrowing cast never wraps around.
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

void StartTint(ScreenEffects& fx, Rgb target, int frames) {
  // A move started during another begins from the tint now on screen, not from the earlier target.
  fx.tintStart = fx.tint;
  fx.tintTarget = {Clamp16(target.r), Clamp16(target.g), Clamp16(target.b)};
  fx.tintRemaining = fx.tintDuration = Clamp16(frames);
}

void StartFlash(ScreenEffects& fx, Rgb color, int frames) {
  fx.flashColor = {Clamp16(color.r), Clamp16(color.g), Clamp16(color.b)};
  fx.flashRemaining = fx.flashDuration = Clamp16(frames);
}

void UpdateScreenEffects(ScreenEffects& fx, int frameDivider) {
  if (fx.tintRemaining >= 0) {
    for (int c = 0; c < 3; ++c) {
      // A duration of 0 only comes from a damaged save: land on the target
      // instead of dividing by zero.
      int delta =
          fx.tintDuration > 0 ? fx.tintRemaining * (fx.tintStart[c] - fx.tintTarget[c]) / fx.tintDuration : 0;
      fx.tint[c] = Clamp16(fx.tintTarget[c] + delta);
    }
    if (fx.tintRemaining == 0) {
      fx.tintRemaining = -1;
    } else {
      // Below 1 becomes 0 so that the next frame lands exactly on the target.
      fx.tintRemaining = static_cast<int16_t>(std::max(fx.tintRemaining - frameDivider, 0));
    }
  }
  // The count can go below zero. FlashAlpha treats that as no flash.
  if (fx.flashRemaining > 0) fx.flashRemaining = static_cast<int16_t>(fx.flashRemaining - frameDivider);
}

std::optional<Rgb> TintBrightness(const ScreenEffects& fx) {
  const auto& t = fx.tint;
  // When every component is positive nothing needs darkening, so no brightness is returned.
  if (t[0] > 0 && t[1] > 0 && t[2] > 0) return std::nullopt;
  // A negative component lowers brightness, e.g. −100 gives 155, and positive components stay at
  // 255.
  auto part = [](int v) { return v <= 0 ? std::clamp(v + 255, 0, 255) : 255; };
  return Rgb{part(t[0]), part(t[1]), part(t[2])};
}

std::optional<Rgb> TintAddColor(const ScreenEffects& fx) {
  const auto& t = fx.tint;
  if (t[0] <= 0 && t[1] <= 0 && t[2] <= 0) return std::nullopt;
  auto part = [](int v) { return std::clamp(v, 0, 255); };
  return Rgb{part(t[0]), part(t[1]), part(t[2])};
}

std::optional<int> FlashAlpha(const ScreenEffects& fx) {
  if (fx.flashRemaining <= 0) return std::nullopt;
  if (fx.flashDuration <= 0) return 255;  // damaged save: show it fully rather than divide by zero
  // Opacity falls linearly, e.g. 5 of 10 frames left gives 127.
  return std::clamp(fx.flashRemaining * 255 / fx.flashDuration, 0, 255);
}

void DrawTintBeforeMap(Renderer& renderer, const ScreenEffects& fx) {
  if (auto b = TintBrightness(fx)) renderer.SetDrawBright(b->r, b->g, b->b);
}

void DrawTintAfterMap(Renderer& renderer, const ScreenEffects& fx) {
  // The box is added to the map at full strength, under white brightness.
  renderer.SetBlendMode(BlendMode::Add, 255);
  renderer.SetDrawBright(255, 255, 255);
  if (auto c = TintAddColor(fx))
    renderer.DrawBox(0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight, PackRgb(c->r, c->g, c->b), true);
  renderer.SetBlendMode(BlendMode::None);
  renderer.SetDrawBright(255, 255, 255);
}

void DrawFlash(Renderer& renderer, const ScreenEffects& fx) {
  auto alpha = FlashAlpha(fx);
  if (!alpha) return;
  renderer.SetBlendMode(BlendMode::Alpha, *alpha);
  renderer.SetDrawBright(255, 255, 255);
  const auto& c = fx.flashColor;
  renderer.DrawBox(
      0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight,
      PackRgb(std::clamp<int>(c[0], 0, 255), std::clamp<int>(c[1], 0, 255), std::clamp<int>(c[2], 0, 255)),
      true);
  renderer.SetBlendMode(BlendMode::None);
}

}  // namespace lantern
