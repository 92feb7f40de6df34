// The deterministic software renderer. It owns the 640×480 back buffer and
// every graphic (decoded images, rectangles derived from them, off-screen
// surfaces), and draws with the blend mode and brightness set beforehand, so
// the same calls give the same pixels on every machine, headless or not.
//
// Graphic handles are positive ints; −1 means none. Pixels are 0xAARRGGBB.
// Drawing "with transparency" skips pixels of the colour key (254, 0, 255)
// and honours the image's alpha; without it every pixel is drawn opaque.
// Draw targets are opaque: what is drawn into them always has alpha 255.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/surface.h"

namespace lantern {

enum class BlendMode : uint8_t { None, Alpha, Add, Subtract, Multiply };

constexpr uint32_t kColourKey = 0x00FE00FFu;  // red 254, green 0, blue 255

struct GraphicSize {
  int width = 0;
  int height = 0;
};

// One graphic placed at (x, y) of a composed graphic.
struct GraphicPiece {
  int handle = -1;
  int x = 0;
  int y = 0;
};

/// Bytes of pixels all graphics together may hold (1 GiB); beyond it new
/// graphics are refused.
inline constexpr int64_t kDefaultGraphicMemoryLimit = int64_t{1} << 30;

class Renderer {
 public:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 480;
  // The draw target that names the back buffer.
  static constexpr int kScreenTarget = 0;

  Renderer();
  ~Renderer();
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;

  // ---- graphics ----------------------------------------------------------
  // Takes the pixels as a new graphic; −1 for an empty surface or when the
  // graphics would hold more than the memory limit.
  int CreateGraphic(Surface image);
  // Decodes PNG, JPEG, BMP or TGA bytes into a new graphic; −1 with `error`.
  int LoadGraphic(std::span<const uint8_t> bytes, std::string* error = nullptr);
  // A graphic showing the rectangle (x, y, w, h) of `parent` without copying
  // pixels; −1 when the rectangle is empty or leaves the parent. It keeps the
  // pixels alive when the parent is deleted.
  int DeriveGraphic(int x, int y, int w, int h, int parent);
  // A new w×h graphic of the pieces' pixels copied as they are (alpha and
  // colour key kept, clipped to the graphic), later pieces over earlier ones;
  // pixels no piece covers are the colour key with alpha 0, so they draw
  // nothing. Unknown piece handles are skipped; −1 for an empty size.
  int ComposeGraphic(int w, int h, std::span<const GraphicPiece> pieces);
  // An off-screen surface (opaque black) that can be a draw target.
  int MakeScreen(int w, int h);
  // Copies the rectangle (x1, y1)–(x2, y2), right and bottom exclusive, of the
  // current draw target into a new graphic (clipped to the target); −1 when
  // nothing of it lies on the target.
  int CaptureScreen(int x1, int y1, int x2, int y2);
  // False for an unknown handle. A target being deleted reverts to the screen.
  bool DeleteGraphic(int handle);
  void DeleteAllGraphics();
  // {0, 0} for an unknown handle.
  GraphicSize SizeOf(int handle) const;
  bool IsGraphic(int handle) const;
  // Number of live graphics (for leak checks).
  int GraphicCount() const;
  // Bytes of pixels the graphics hold, and the most they may hold together.
  int64_t GraphicBytes() const;
  void SetGraphicMemoryLimit(int64_t bytes);

  // ---- targets -----------------------------------------------------------
  // kScreenTarget or a graphic made by MakeScreen; false otherwise.
  bool SetDrawTarget(int handle);
  int DrawTarget() const;
  // The surface drawn into now; the font layer draws text here.
  Surface& Target();
  // The finished back buffer, for presenting and screenshots.
  const Surface& Screen() const;

  // ---- state -------------------------------------------------------------
  // `param` 0–255 (clamped); ignored by BlendMode::None.
  void SetBlendMode(BlendMode mode, int param = 255);
  BlendMode CurrentBlendMode() const;
  int BlendParam() const;
  // Multiplies the colour of everything drawn, per channel, by value / 255.
  void SetDrawBright(int r, int g, int b);

  // While on, draws onto the back buffer are skipped (they still answer as
  // they would): a frame the player never sees runs its drawing code, with
  // every effect that code has on the game, at no cost in pixels. Off-screen
  // targets are drawn as always.
  void SetScreenDiscarded(bool discarded);

  // ---- drawing (all clipped to the target) --------------------------------
  void Clear(uint32_t colour = 0xFF000000u);
  bool Draw(int x, int y, int handle, bool transparent);
  // The rectangle (srcX, srcY, w, h) of the graphic, drawn at (x, y).
  bool DrawRect(int x, int y, int srcX, int srcY, int w, int h, int handle, bool transparent);
  // Stretched into (x1, y1)–(x2, y2), right and bottom exclusive; x2 < x1 or
  // y2 < y1 mirrors. Nearest-neighbour sampling.
  bool DrawStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
  // Scaled by `scale` and turned by `angle` radians (clockwise on screen) about
  // the graphic's centre, which lands on (cx, cy). Nearest-neighbour sampling.
  bool DrawRotated(double cx, double cy, double scale, double angle, int handle, bool transparent);
  // Filled box, or its one-pixel outline, (x1, y1)–(x2, y2) right and bottom
  // exclusive, in `colour`'s red, green and blue.
  void DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool filled);
  // Blends one row of coverage (0–255 per pixel, such as a row of text from
  // the font layer's CoverageSink) in `colour` at (x, y), with the current
  // blend mode and brightness; the colour's alpha scales the coverage.
  void DrawCoverage(int x, int y, const uint8_t* coverage, int count, uint32_t colour);
  // Draws at (x, y) through a rule graphic: each pixel's opacity follows the
  // brightness of the rule (stretched over the graphic) against `border`
  // (0 everything shown … 255 everything gone) with a soft edge `range`
  // (1–255) brightness steps wide; dark rule areas go first.
  bool DrawThroughRule(int x, int y, int handle, bool transparent, int ruleHandle, int border, int range);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lantern
