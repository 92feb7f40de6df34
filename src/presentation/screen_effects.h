// The full-screen colour tint and flash: their state (part of the
// interpreter record, commanded by event scripts, saved with the game), the
// per-frame update and what the drawing code has to do with them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lantern {

class Renderer;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ScreenEffects {
  // Tint, each component -255..255: negative darkens the map, positive adds light.
  std::array<int16_t, 3> tint{};        // in effect
  std::array<int16_t, 3> tintTarget{};  // being moved to
  std::array<int16_t, 3> tintStart{};   // when the move began
  int16_t tintRemaining = -1;           // frames left; -1 when no move runs
  int16_t tintDuration = 0;
  // Flash.
  std::array<int16_t, 3> flashColor{};
  int16_t flashRemaining = 0;
  int16_t flashDuration = 0;

  bool operator==(const ScreenEffects&) const = default;
};

// Starts a tint move from the current tint to `target` over `frames`
// remaining frames (the event command passes its frame count + 1).
void StartTint(ScreenEffects& fx, Rgb target, int frames);
void StartFlash(ScreenEffects& fx, Rgb color, int frames);

// One frame: moves the tint toward its target (landing exactly on it) and
// counts the flash down by the frame divider.
void UpdateScreenEffects(ScreenEffects& fx, int frameDivider);

// Draw brightness to set before the map so that negative components darken
// it; nothing when every component is positive.
std::optional<Rgb> TintBrightness(const ScreenEffects& fx);
// Colour of the additive box drawn over the map after it; nothing when no
// component is positive.
std::optional<Rgb> TintAddColor(const ScreenEffects& fx);
// Opacity 0..255 of the flash box drawn over everything but the transition;
// nothing when no flash shows.
std::optional<int> FlashAlpha(const ScreenEffects& fx);

// Drawing steps of a frame: before the map (darkening brightness), after
// the map (added light, then brightness back to white), and the flash box
// after the upper pictures. Each leaves the renderer with no blending and
// white brightness.
void DrawTintBeforeMap(Renderer& renderer, const ScreenEffects& fx);
void DrawTintAfterMap(Renderer& renderer, const ScreenEffects& fx);
void DrawFlash(Renderer& renderer, const ScreenEffects& fx);

}  // namespace lantern
