/*
 * Lays out and draws a text in internal form with one walker, Pass, run in two modes over the same
 * source. The measure pass records each line's width, top and height into the block's line table.
 * The draw pass reads that table to seat and align glyphs, stops at the reveal, an armed key stop
 * or a running pause, and arms pauses, key stops and auto-close as it passes their markers. Both
 * modes obey markers the same way, so pen, font and ruby state move alike. Glyphs go straight to
 * the renderer, or with a canvas into a list that Commit blends through the canvas's coverage
 * batch, rendering only draws that differ from the last frame.
 */
#include "presentation/text/text_block.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/text.h"
#include "presentation/text/text_canvas.h"
#include "presentation/text/text_fonts.h"
#include "presentation/text_codes.h"

namespace lantern {
namespace {

// Upper bound UpdateReveal keeps the reveal under, however many frames pass.
constexpr double kMaxRevealed = 50000000.0;
// The reveal an instant block starts at after a reset.
constexpr double kInstantRevealed = 1000000.0;
// Pause length in frame units; UpdateReveal subtracts the frame divider per call, so a divider of
// 2 gives 8 updates.
constexpr int kPauseUnits = 16;
constexpr int kRubyColour = 13;
constexpr uint32_t kBlack = 0xFF000000u;

// Length of the character at `pos`: 2 for a lead byte with its trail, 1
// otherwise; 0 for a lead byte the text ends on (the text ends there).
size_t CharLength(std::string_view text, size_t pos) {
  if (!IsSjisLeadByte(static_cast<unsigned char>(text[pos]))) return 1;
  // A lead byte in the last position has no trail byte; 0 tells callers to stop walking.
  return pos + 1 < text.size() ? 2 : 0;
}

// Where a ruby's base text, ruby text and end lie.
struct Ruby {
  size_t comma = 0;     // position of ","
  size_t rubyEnd = 0;   // position of "]" (or the end of the text)
  size_t resume = 0;    // first position after the ruby
  // Pen x where the base text began; FinishRuby takes the pen x minus this as the base width.
  double baseStartX = 0;
};

// Searches a character position holding `c` from `from`, stepping over
// markers and double-byte characters.
size_t FindChar(std::string_view text, char c, size_t from) {
  for (size_t p = from; p < text.size();) {
    if (text[p] == kMarkerByte) {
      // A marker is 2 + its parameter bytes long (1 when cut off), so a parameter byte equal to
      // `c` is never matched.
      size_t n = p + 1 < text.size() ? 2 + static_cast<size_t>(MarkerParameterBytes(static_cast<uint8_t>(text[p + 1]))) : 1;
      p += n;
      continue;
    }
    if (text[p] == c) return p;
    size_t n = CharLength(text, p);
    // A lead byte the text ends on ends the search with npos.
    if (n == 0) break;
    p += n;
  }
  return std::string_view::npos;
}

class Pass {
 public:
  // Draws only when renderer, fonts and font manager are all set; a draw scale of 0 or less counts
  // as 1.
  Pass(TextBlock& b, const TextEnv& env, bool draw, double zx, double zy)
      : b_(b), env_(env), draw_(draw && env.renderer && env.fonts && env.fontManager), zx_(zx), zy_(zy),
        s_(std::max(1, env.drawScale)) {}

  void Run() {
    const std::string_view text = b_.source;
    // Each pass starts at the default font size; markers change it as the walk goes.
    fontSize_ = NormaliseFontSize(env_.defaultFontSize, env_.tileSize, env_.osPlatform);
    while (pos_ < text.size()) {
      // Only the draw pass stops early; the measure pass always walks the whole text.
      if (draw_ && !MayShow()) break;
      // Reaching the comma means the base text is done; FinishRuby moves pos_ past the closing
      // bracket.
      if (ruby_ && pos_ >= ruby_->comma) {
        FinishRuby(text);
        continue;
      }
      const char c = text[pos_];
      if (c == kMarkerByte) {
        if (!Marker(text)) break;
      } else if (c == '\n') {
        LineFeed();
        ++pos_;
      } else {
        const size_t n = CharLength(text, pos_);
        if (n == 0) break;
        Character(text.substr(pos_, n));
        pos_ += n;
      }
    }
    // Commits once per draw pass, also when it stopped early, so the rows reflect exactly what was
    // shown.
    if (draw_ && env_.canvas) Commit();
    // A choice window's table is cut or padded with zero lines to its row count.
    if (!draw_ && b_.choiceWindow) b_.lines.resize(static_cast<size_t>(std::max(0, b_.rowCount)));
  }

 private:
  // Draw pass: stops at the reveal, an armed key stop or a running pause.
  bool MayShow() {
    const double p = static_cast<double>(pos_);
    // Instant display pushes the block's reveal along with the walk, so it stays raised in later
    // frames.
    if (instantDisplay_) {
      b_.revealed = std::max(b_.revealed, p);
    } else if (p > b_.revealed) {
      return false;
    }
    // keyStopPos is the marker position + 1, so the stop falls right after its marker.
    if (b_.keyStopActive && pos_ >= static_cast<size_t>(b_.keyStopPos)) return false;
    if (b_.pauseRemaining > 0 && pos_ >= static_cast<size_t>(b_.pausePos)) return false;
    return true;
  }

  // Obeys the marker at pos_; false when it is cut off by the end of the text.
  bool Marker(std::string_view text) {
    if (pos_ + 1 >= text.size()) return false;
    const auto code = static_cast<uint8_t>(text[pos_ + 1]);
    const size_t params = static_cast<size_t>(MarkerParameterBytes(code));
    if (pos_ + 2 + params > text.size()) return false;
    const auto p0 = params > 0 ? static_cast<uint8_t>(text[pos_ + 2]) : uint8_t{0};
    const auto p1 = params > 1 ? static_cast<uint8_t>(text[pos_ + 3]) : uint8_t{0};
    const size_t at = pos_;
    // Moved past the marker first, so StartRuby's search starts after the ruby marker itself.
    pos_ += 2 + params;
    switch (code) {
      case kMarkBackslash: Character("\\"); break;
      // The colour byte is read signed and clamped: 0xFF gives -1, then 0.
      case kMarkColor: colour_ = std::max(0, static_cast<int>(static_cast<int8_t>(p0))); break;
      case kMarkFontSize:
        fontSize_ = NormaliseFontSize(p0, env_.tileSize, env_.osPlatform);
        // A font size marker may grow the line height but never shrinks it.
        lineHeight_ = std::max(lineHeight_, fontSize_);
        break;
      case kMarkLineHeight: lineHeight_ = static_cast<int8_t>(p0); break;
      case kMarkEdgeOn: edge_ = true; break;
      case kMarkEdgeOff: edge_ = false; break;
      // 255 means no reduction; other values are signed, so 0xFE gives -2 and widens each advance.
      case kMarkSpacing: reduction_ = p0 == 255 ? 0 : static_cast<int8_t>(p0); break;
      case kMarkRuby: StartRuby(text); break;
      case kMarkInstantOn: instantDisplay_ = true; break;
      case kMarkInstantOff: instantDisplay_ = false; break;
      case kMarkSpeed: {
        // Big-endian 16-bit speed; 65535 takes the environment's marker speed.
        const int v = (p0 << 8) | p1;
        const double speed = v == 65535 ? env_.markerSpeed : v;
        // Before anything was revealed, a slower speed restarts the reveal at one update's worth:
        // speed 60 with divider 1 gives 2 bytes.
        if (b_.prevRevealed == 0.0 && speed < b_.speed) b_.revealed = speed * env_.frameDivider / 30.0;
        b_.speed = speed;
        break;
      }
      case kMarkPause:
        // Arming sets pausePos past this marker, so later passes over the same marker do not arm
        // it again.
        if (draw_ && b_.pausePos < static_cast<int>(at)) {
          b_.pausePos = static_cast<int>(at) + 1;
          b_.pauseRemaining = kPauseUnits;
        }
        break;
      case kMarkWaitConfirm:
        // Choice windows never arm key stops.
        if (draw_ && !b_.choiceWindow && b_.keyStopPos < static_cast<int>(at)) {
          b_.keyStopPos = static_cast<int>(at) + 1;
          b_.keyStopActive = true;
        }
        break;
      case kMarkAutoClose:
        if (draw_) b_.autoClose = true;
        break;
      case kMarkFont: fontNumber_ = p0; break;
      // 16-bit value offset by 32000: 32006 gives a spacing of 6.
      case kMarkLineSpacing: spacingOverride_ = ((p0 << 8) | p1) - 32000; break;
      case kMarkAlignLeft: align_ = 0; break;
      case kMarkAlignCenter: align_ = 1; break;
      case kMarkAlignRight: align_ = 2; break;
      default: break;
    }
    return true;
  }

  void LineFeed() {
    penX_ = 0;
    penY_ += lineHeight_ * s_;
    // A line measured at height 0 (empty choice line, or a block not measured) gets no spacing
    // after it.
    if (LineAt(b_, line_).height != 0) {
      const int spacing = spacingOverride_ ? *spacingOverride_
                                           : (b_.choiceWindow ? env_.choiceLineSpacing : env_.messageLineSpacing);
      // Spacing is scaled from 32-pixel tiles in integers: spacing 6 at tile 16 gives 3 per
      // draw-scale unit.
      penY_ += spacing * env_.tileSize / 32 * s_;
    }
    ++line_;
    // Choice lines start at height 0 so empty ones stay 0; message lines start at the font size.
    lineHeight_ = b_.choiceWindow ? 0 : fontSize_;
  }

  int Font(int size, bool edged) const {
    // The size is multiplied by the draw scale; a negative handle means no font and callers skip
    // the glyph.
    return GetFont(*env_.fontManager, *env_.fonts, env_.reporter, fontNumber_, size * s_, edged);
  }

  int AlignOffset() const {
    if (align_ == 0) return 0;
    return (b_.widest - LineAt(b_, line_).width) * align_ / 2;
  }

  // The height characters of this line sit in: the measured one when known.
  int SeatHeight() const { return std::max(lineHeight_, LineAt(b_, line_).height); }

  void Character(std::string_view ch) {
    lineHeight_ = std::max(lineHeight_, fontSize_);
    int advance = 0;
    if (env_.fonts && env_.fontManager) {
      const int handle = Font(fontSize_, edge_);
      if (handle >= 0) {
        if (draw_) {
          const double x = b_.originX + (AlignOffset() * s_ + penX_) * zx_;
          // Characters smaller than the line's seat are moved down by the difference, so their
          // bottoms line up.
          const double y = b_.originY + (penY_ + (SeatHeight() - fontSize_)) * zy_;
          DrawGlyphs(ch, x, y, handle, TextColour(*env_.colours, *env_.system, colour_), fontSize_);
        }
        // The advance is measured also when not drawn, so both passes move the pen alike.
        advance = env_.fonts->MeasureString(ch, handle);
      }
    }
    // Tightening is half the setting per byte: a two-byte character with tightening 2 at scale 1
    // loses 2; the pen never moves back.
    const int tightened = advance - reduction_ * s_ - static_cast<int>(ch.size()) * env_.letterTightening * s_ / 2;
    penX_ += std::max(0, tightened);
    // Recorded after every character, so the line keeps its running width and last height.
    if (!draw_) Record();
  }

  void Record() {
    if (b_.lines.size() <= static_cast<size_t>(line_)) b_.lines.resize(static_cast<size_t>(line_) + 1);
    TextLine& l = b_.lines[static_cast<size_t>(line_)];
    // Stored without draw scale; the width only grows within a line.
    l.width = std::max(l.width, penX_ / s_);
    l.top = penY_ / s_;
    l.height = lineHeight_;
    b_.widest = std::max(b_.widest, l.width);
  }

  void DrawGlyphs(std::string_view chars, double x, double y, int handle, uint32_t colour, int size) {
    const int t = env_.tileSize;
    const double low = (-size - 2 * t) * s_;
    // Skips glyphs whose origin lies more than size + 2 tiles before the origin or beyond 20 by 15
    // tiles, all scaled.
    if (x < low || x > 20 * t * s_ || y < low || y > 15 * t * s_) return;
    Renderer& r = *env_.renderer;
    auto draw = [&](double dx, double dy, uint32_t fill, uint32_t edgeFill) {
      if (TextCanvas* c = env_.canvas) {
        // With a canvas, only the draw and offsets into drawingChars are kept; Commit renders it.
        c->drawing.push_back(GlyphDraw{dx, dy, zx_, zy_, handle, fill, edgeFill, c->drawingChars.size(), chars.size()});
        c->drawingChars.append(chars);
        return;
      }
      env_.fonts->RenderString(dx, dy, zx_, zy_, chars, handle,
                               [&](int rx, int ry, const uint8_t* cov, int count, bool edge) {
                                 r.DrawCoverage(rx, ry, cov, count, edge ? edgeFill : fill);
                               });
    };
    // The shadow goes first, one pixel right and down, so the glyph covers it.
    if (env_.shadow) draw(x + 1, y + 1, kBlack, kBlack);
    draw(x, y, colour, kBlack);
  }

  // Blends the frame's glyph draws through the canvas, rendering only those
  // its rows do not hold yet.
  void Commit() {
    TextCanvas& c = *env_.canvas;
    auto chars = [](const std::string& store, const GlyphDraw& d) {
      return std::string_view(store).substr(d.charsAt, d.charsLength);
    };
    auto same = [&](size_t k) {
      const GlyphDraw &a = c.drawn[k], &b = c.drawing[k];
      return a.x == b.x && a.y == b.y && a.zoomX == b.zoomX && a.zoomY == b.zoomY && a.font == b.font &&
             a.fill == b.fill && a.edge == b.edge && chars(c.drawnChars, a) == chars(c.drawingChars, b);
    };
    size_t held = 0;
    // Only when the held rows fit this target are draws compared, counting how many lead off
    // identical to last frame's.
    if (c.rows.Begin(*env_.renderer))
      while (held < c.drawn.size() && held < c.drawing.size() && same(held)) ++held;
    // Held rows include draws not repeated: last frame 10 draws, this frame 8 matching gives held
    // 8 < 10, so everything is dropped and all 8 rendered; 12 with 10 matching renders only 2.
    if (held < c.drawn.size()) {
      c.rows.Clear();
      held = 0;
    }
    for (size_t k = held; k < c.drawing.size(); ++k) {
      const GlyphDraw& d = c.drawing[k];
      env_.fonts->RenderString(d.x, d.y, d.zoomX, d.zoomY, chars(c.drawingChars, d), d.font,
                               [&](int rx, int ry, const uint8_t* cov, int count, bool edge) {
                                 c.rows.Add(rx, ry, cov, count, edge ? d.edge : d.fill);
                               });
    }
    c.rows.Draw();
    // This frame's list becomes the reference; the old buffers are cleared and reused.
    std::swap(c.drawn, c.drawing);
    std::swap(c.drawnChars, c.drawingChars);
    c.drawing.clear();
    c.drawingChars.clear();
  }

  void StartRuby(std::string_view text) {
    const size_t comma = FindChar(text, ',', pos_);
    if (comma == std::string_view::npos) return;  // no ruby text: the rest is plain base text
    Ruby ruby;
    ruby.comma = comma;
    const size_t close = FindChar(text, ']', comma + 1);
    // Without a closing bracket the ruby text runs to the end and nothing follows it.
    ruby.rubyEnd = close == std::string_view::npos ? text.size() : close;
    ruby.resume = close == std::string_view::npos ? text.size() : close + 1;
    ruby.baseStartX = penX_;
    ruby_ = ruby;
  }

  void FinishRuby(std::string_view text) {
    const Ruby ruby = *ruby_;
    ruby_.reset();
    // Both passes skip the ruby text, so it never advances the pen or enters the line table.
    pos_ = ruby.resume;
    if (!draw_) return;
    // The reveal jumps past the ruby, so all of it shows at once.
    b_.revealed = std::max(b_.revealed, static_cast<double>(ruby.resume));
    std::string rubyText;  // markers inside a ruby are not obeyed
    for (size_t p = ruby.comma + 1; p < ruby.rubyEnd;) {
      if (text[p] == kMarkerByte) {
        p += p + 1 < ruby.rubyEnd ? 2 + static_cast<size_t>(MarkerParameterBytes(static_cast<uint8_t>(text[p + 1]))) : 1;
        continue;
      }
      const size_t n = CharLength(text, p);
      // A truncated character, or one crossing the bracket, ends the ruby text.
      if (n == 0 || p + n > ruby.rubyEnd) break;
      rubyText.append(text.substr(p, n));
      p += n;
    }
    if (rubyText.empty()) return;
    const int rubySize = env_.tileSize == 16 ? 5 : 10;
    const int handle = Font(rubySize, edge_);
    if (handle < 0) return;
    const uint32_t colour = TextColour(*env_.colours, *env_.system, kRubyColour);
    const double baseWidth = penX_ - ruby.baseStartX;
    const double rubyWidth = env_.fonts->MeasureString(rubyText, handle);
    const double left = b_.originX + (AlignOffset() * s_ + ruby.baseStartX) * zx_;
    // The ruby's bottom meets the top of the base text.
    const double y = b_.originY + (penY_ + (SeatHeight() - fontSize_) - rubySize * s_) * zy_;
    // A ruby wider than its base is centred over it: base 20, ruby 30 starts 5 to the left.
    if (baseWidth < rubyWidth) {
      DrawGlyphs(rubyText, left + (baseWidth - rubyWidth) / 2 * zx_, y, handle, colour, rubySize);
      return;
    }
    std::vector<std::string_view> chars;
    for (size_t p = 0; p < rubyText.size();) {
      const size_t n = CharLength(rubyText, p);
      chars.push_back(std::string_view(rubyText).substr(p, n == 0 ? 1 : n));
      p += n == 0 ? 1 : n;
    }
    // Otherwise each ruby character is centred in an equal share: base 40 with two characters of
    // width 10 gives shares of 20 at offsets 5 and 25.
    const double part = baseWidth / static_cast<double>(chars.size());
    for (size_t k = 0; k < chars.size(); ++k) {
      const double w = env_.fonts->MeasureString(chars[k], handle);
      DrawGlyphs(chars[k], left + (part * k + (part - w) / 2) * zx_, y, handle, colour, rubySize);
    }
  }

  TextBlock& b_;
  const TextEnv& env_;
  const bool draw_;
  const double zx_, zy_;
  const int s_;
  size_t pos_ = 0;
  int colour_ = 0;
  int fontNumber_ = 0;
  bool edge_ = false;
  int fontSize_ = 0;
  // Pen position from the origin with draw scale applied but no zoom.
  int penX_ = 0, penY_ = 0;
  int line_ = 0;
  int lineHeight_ = 0;
  int reduction_ = 0;
  std::optional<int> spacingOverride_;
  int align_ = 0;
  bool instantDisplay_ = false;
  // Set by StartRuby until the walk reaches the ruby's comma.
  std::optional<Ruby> ruby_;
};

void ResetIfChanged(TextBlock& block) {
  if (block.source != block.laidOut) ResetTextBlock(block);
}

}  // namespace

void ResetTextBlock(TextBlock& block) {
  // Records which source the line tables and reveal state belong to.
  block.laidOut = block.source;
  block.lines.clear();
  block.widest = 0;
  block.revealed = block.instant ? kInstantRevealed : 0.0;
  block.prevRevealed = 0.0;
  block.keyStopPos = 0;
  block.keyStopActive = false;
  block.pausePos = 0;
  block.pauseRemaining = 0;
  block.autoClose = false;
}

void MeasureText(TextBlock& block, const TextEnv& env) {
  ResetIfChanged(block);
  if (block.source.empty()) return;
  // Tables are cleared even for an unchanged source, so measuring again does not add to old
  // values.
  block.lines.clear();
  block.widest = 0;
  Pass(block, env, false, 1.0, 1.0).Run();
}

void DrawText(TextBlock& block, const TextEnv& env, double zoomX, double zoomY) {
  ResetIfChanged(block);
  if (block.source.empty()) return;
  // Written negated so a NaN zoom also draws nothing.
  if (!(zoomX > 0.0) || !(zoomY > 0.0)) return;
  Pass(block, env, true, zoomX, zoomY).Run();
}

TextExtent MeasuredExtent(const TextBlock& block) {
  TextExtent e{block.widest, 0};
  // The height is the lowest line bottom.
  for (const TextLine& l : block.lines) e.height = std::max(e.height, l.top + l.height);
  return e;
}

void UpdateReveal(TextBlock& block, int frameDivider) {
  block.prevRevealed = block.revealed;
  // The reveal stands still while a key stop is armed or a pause runs.
  if (!block.keyStopActive && block.pauseRemaining <= 0)
    block.revealed = std::min(block.revealed + frameDivider * block.speed / 30.0, kMaxRevealed);
  if (block.pauseRemaining > 0) block.pauseRemaining -= frameDivider;
}

// Compared against bytes, markers included.
bool FullyShown(const TextBlock& block) { return block.revealed >= static_cast<double>(block.source.size()); }

TextLine LineAt(const TextBlock& block, int index) {
  return index >= 0 && static_cast<size_t>(index) < block.lines.size() ? block.lines[static_cast<size_t>(index)]
                                                                       : TextLine{};
}

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    if (text[p] == kMarkerByte) {
      // A marker cut off by the end ends the output.
      if (p + 1 >= text.size()) break;
      const auto code = static_cast<uint8_t>(text[p + 1]);
      const size_t n = 2 + static_cast<size_t>(MarkerParameterBytes(code));
      if (p + n > text.size()) break;
      if (code == kMarkBackslash) out += '\\';
      p += n;
      continue;
    }
    const size_t n = CharLength(text, p);
    if (n == 0) break;
    out.append(text.substr(p, n));
    p += n;
  }
  return out;
}

}  // namespace lantern
