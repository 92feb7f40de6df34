/*
 * Checks screen tint and flash. StartTint and StartFlash set a target and a countdown,
 * UpdateScreenEffects steps them by the frame divider, TintBrightness and TintAddColor split a
 * tint into a darkening part and an added colour, and the draw calls run in a fixed order. That
 * order is tint before the map, the map, tint after the map, later drawing and then the flash, so
 * the tint reaches only the map while the flash covers everything.
 */
#include "presentation/screen_effects.h"

#include <gtest/gtest.h>

#include "platform/render/renderer.h"

namespace lantern {
namespace {

TEST(ScreenEffects, TintMovesLinearlyAndLandsOnTheTarget) {
  ScreenEffects fx;
  // Red goes from 0 to −255: each value is −255 + remaining · 255 / 11, so the first update still
  // reads 0.
  StartTint(fx, {-255, 0, 100}, 10 + 1);  // the command passes frames + 1
  std::vector<int> reds;
  for (int i = 0; i < 13; ++i) {
    UpdateScreenEffects(fx, 1);
    reds.push_back(fx.tint[0]);
  }
  std::vector<int> expected = {-255 + 11 * 255 / 11,
                               -255 + 10 * 255 / 11,
                               -255 + 9 * 255 / 11,
                               -255 + 8 * 255 / 11,
                               -255 + 7 * 255 / 11,
                               -255 + 6 * 255 / 11,
                               -255 + 5 * 255 / 11,
                               -255 + 4 * 255 / 11,
                               -255 + 3 * 255 / 11,
                               -255 + 2 * 255 / 11,
                               -255 + 1 * 255 / 11,
                               -255,
                               -255};
  // The twelfth update lands exactly on −255, and the counter then stays at −1.
  EXPECT_EQ(reds, expected);
  EXPECT_EQ(fx.tint[2], 100);
  EXPECT_EQ(fx.tintRemaining, -1);
}

TEST(ScreenEffects, HalfRateGameStillLandsExactly) {
  ScreenEffects fx;
  StartTint(fx, {90, 90, 90}, 5);
  int frames = 0;
  // The cap of 10 keeps the loop finite if the counter never reaches −1.
  while (fx.tintRemaining != -1 && frames < 10) {
    UpdateScreenEffects(fx, 2);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // remaining 5, 3, 1, then 0 (not -1) lands on the target
  EXPECT_EQ(fx.tint, (std::array<int16_t, 3>{90, 90, 90}));
}

TEST(ScreenEffects, ZeroDurationFromADamagedSaveDoesNotDivideByZero) {
  ScreenEffects fx;
  fx.tintTarget = {10, 20, 30};
  fx.tintRemaining = 5;
  fx.tintDuration = 0;
  fx.flashRemaining = 3;
  fx.flashDuration = 0;
  // A duration of 0 jumps the tint straight to its target instead of dividing.
  UpdateScreenEffects(fx, 1);
  EXPECT_EQ(fx.tint, (std::array<int16_t, 3>{10, 20, 30}));
  // A zero flash duration gives full alpha.
  EXPECT_EQ(FlashAlpha(fx), 255);
}

TEST(ScreenEffects, TintDrawsAsBrightnessBelowAndAddedLightAbove) {
  struct Row {
    std::array<int16_t, 3> tint;
    std::optional<Rgb> brightness, add;
  } rows[] = {
      {{-255, -255, -255}, Rgb{0, 0, 0}, std::nullopt},   // the map turns black
      {{255, 0, 0}, Rgb{255, 255, 255}, Rgb{255, 0, 0}},  // full red added over the map
      {{10, 20, 30}, std::nullopt, Rgb{10, 20, 30}},     {{-100, 50, 0}, Rgb{155, 255, 255}, Rgb{0, 50, 0}},
      {{0, 0, 0}, Rgb{255, 255, 255}, std::nullopt},
  };
  for (const auto& row : rows) {
    ScreenEffects fx;
    fx.tint = row.tint;
    // A negative channel c gives 255 + c in the brightness (−100 → 155), and positive channels go
    // into the added colour.
    EXPECT_EQ(TintBrightness(fx), row.brightness) << row.tint[0] << "," << row.tint[1] << "," << row.tint[2];
    EXPECT_EQ(TintAddColor(fx), row.add) << row.tint[0] << "," << row.tint[1] << "," << row.tint[2];
  }
}

TEST(ScreenEffects, FlashFadesByRemainingOverDuration) {
  ScreenEffects fx;
  StartFlash(fx, {255, 255, 255}, 4);
  std::vector<std::optional<int>> alphas;
  for (int i = 0; i < 5; ++i) {
    alphas.push_back(FlashAlpha(fx));
    UpdateScreenEffects(fx, 1);
  }
  // Alpha is 255 · remaining / duration: 255, 191, 127, 63, then none once the flash is over.
  EXPECT_EQ(alphas, (std::vector<std::optional<int>>{255, 191, 127, 63, std::nullopt}));
}

// Map pixel under the tint, then a picture pixel drawn after it.
std::pair<uint32_t, uint32_t> DrawFrame(const ScreenEffects& fx) {
  Renderer r;
  int map = r.CreateGraphic(Surface(640, 480, PackRgb(100, 100, 100)));
  int picture = r.CreateGraphic(Surface(10, 10, PackRgb(100, 100, 100)));
  r.Clear();
  DrawTintBeforeMap(r, fx);
  // The map sits between the two tint calls, so only the map is tinted.
  r.Draw(0, 0, map, false);
  DrawTintAfterMap(r, fx);
  // The picture is drawn after the tint and before the flash.
  r.Draw(0, 0, picture, false);
  DrawFlash(r, fx);
  // The centre pixel shows only the map; (5, 5) lies on the picture drawn over it.
  return {r.Screen().At(320, 240) & 0xFFFFFF, r.Screen().At(5, 5) & 0xFFFFFF};
}

TEST(ScreenEffects, TintColoursTheMapButNotWhatIsDrawnAfterIt) {
  ScreenEffects black;
  black.tint = {-255, -255, -255};
  // The black tint turns the map to 0, while the picture keeps its 100 grey.
  EXPECT_EQ(DrawFrame(black), std::make_pair(0x000000u, 0x646464u));
  ScreenEffects red;
  red.tint = {255, 0, 0};
  // The red tint lifts the map's red from 100 to 255; green, blue and the picture stay at 100.
  EXPECT_EQ(DrawFrame(red), std::make_pair(0xFF6464u, 0x646464u));
  ScreenEffects flash;
  StartFlash(flash, {255, 255, 255}, 1);
  // On its first frame, a full white flash covers both the map and the picture.
  EXPECT_EQ(DrawFrame(flash), std::make_pair(0xFFFFFFu, 0xFFFFFFu));
}

}  // namespace
}  // namespace lantern
