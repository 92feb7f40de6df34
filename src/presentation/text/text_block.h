// The text block: lays out, reveals and draws a text in internal form (text
// codes expanded, style codes turned into markers). The message window, the
// choice window and every text picture own one. Lines break only at line
// feeds; the reveal goes byte by byte at a typing speed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

class FontSystem;
class Renderer;
struct TextCanvas;
class Reporter;
struct ColourTable;
struct Database;
struct FontManager;
struct Runtime;

/// One laid-out line, in unscaled pixels.
struct TextLine {
  int width = 0;
  int top = 0;
  int height = 0;
  bool operator==(const TextLine&) const = default;
};

/// Plain data with value semantics. Set `source` (and the origin); the passes
/// reset the rest whenever the source differs from the text last laid out.
struct TextBlock {
  std::string source;    ///< internal text form (Shift-JIS with markers)
  std::string laidOut;   ///< the source the state below belongs to
  int originX = 0;       ///< screen pixels, draw scale applied
  int originY = 0;
  double speed = 240.0;  ///< typing speed: bytes per 30 frame units
  double revealed = 0.0;       ///< bytes that may be shown
  double prevRevealed = 0.0;   ///< `revealed` before the last reveal update
  bool instant = false;        ///< reveal everything at once (choice window)
  bool choiceWindow = false;   ///< empty lines have height 0; choice line spacing
  int rowCount = 0;            ///< choice window: the line table is sized to it
  std::vector<TextLine> lines;
  int widest = 0;
  int keyStopPos = 0;
  bool keyStopActive = false;
  int pausePos = 0;
  int pauseRemaining = 0;  ///< frame units
  bool autoClose = false;

  bool operator==(const TextBlock&) const = default;
};

/// What the passes read besides the block. `MakeTextEnv` fills it from the
/// runtime; tests and benchmarks may fill it by hand.
struct TextEnv {
  FontSystem* fonts = nullptr;
  FontManager* fontManager = nullptr;
  ColourTable* colours = nullptr;
  const Database* system = nullptr;  ///< system database (colour table source)
  Renderer* renderer = nullptr;      ///< null: the draw pass draws nothing
  TextCanvas* canvas = nullptr;      ///< the block's drawing scratch; null: each glyph row is drawn at once
  Reporter* reporter = nullptr;
  int tileSize = 32;
  int drawScale = 1;
  int frameDivider = 1;
  int osPlatform = 2;
  int defaultFontSize = 22;     ///< system variable 8
  int markerSpeed = 1000000;    ///< system variable 11: speed of a speed marker of 65535
  bool shadow = false;          ///< system variable 21
  int letterTightening = 0;     ///< Game.dat setting 10
  int messageLineSpacing = 6;   ///< Game.dat setting 11
  int choiceLineSpacing = 6;    ///< Game.dat setting 12
};

TextEnv MakeTextEnv(Runtime& rt);

/// Size of a measured text in unscaled pixels.
struct TextExtent {
  int width = 0;   ///< the widest line
  int height = 0;  ///< the largest line top + line height
};

/// Starts the block over for its current source: line tables cleared, the
/// reveal at 0 (everything when `instant`), no key stop, pause or auto-close.
void ResetTextBlock(TextBlock& block);
/// The measure pass: records the line tables and applies speed markers.
void MeasureText(TextBlock& block, const TextEnv& env);
/// The draw pass: draws what is revealed, with zoom factors (1.0 unzoomed),
/// and arms pauses, key stops and auto-close as it passes their markers.
void DrawText(TextBlock& block, const TextEnv& env, double zoomX = 1.0, double zoomY = 1.0);
TextExtent MeasuredExtent(const TextBlock& block);
/// Once per frame, before drawing.
void UpdateReveal(TextBlock& block, int frameDivider);
bool FullyShown(const TextBlock& block);
/// Line `index` of the table; zeros beyond it.
TextLine LineAt(const TextBlock& block, int index);

/// The text as a reader sees it: markers removed (the backslash marker
/// gives a backslash), cut before a marker or a lead byte the text ends in.
std::string VisibleText(std::string_view internal);

}  // namespace lantern
