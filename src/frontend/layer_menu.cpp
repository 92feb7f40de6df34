/*
 * Holds a scrolled menu's state, turns keyboard, pad and mouse input into menu commands with key
 * repeat, and draws the menu as a darkened panel. MenuControls::Update compares each frame's
 * MenuInput with what it saw last to find new presses. MoveInMenu applies movement through
 * LayerMenu::Select, which keeps selected and top in range. DrawLayerMenu paints rows, scroll
 * arrows and a wrapped hint. Texts are held in UTF-8 and turned into Shift-JIS only to measure and
 * draw them.
 */
#include "frontend/layer_menu.h"

#include <algorithm>

#include "platform/fonts/font_system.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/translate.h"

namespace lantern {
namespace {

// A movement command held 20 frames repeats on frames 20, 24, 28 and so on of the hold.
constexpr int kRepeatDelayFrames = 20;
constexpr int kRepeatEveryFrames = 4;
constexpr int kPanelMargin = 16;
constexpr int kTitleHeight = 36;
constexpr int kHintLines = 2;

constexpr uint32_t kTextColour = PackRgb(255, 255, 255);
constexpr uint32_t kValueColour = PackRgb(200, 220, 255);
constexpr uint32_t kTitleColour = PackRgb(255, 230, 140);
constexpr uint32_t kHintColour = PackRgb(190, 190, 190);
constexpr uint32_t kWarningColour = PackRgb(255, 150, 120);
constexpr uint32_t kSelectionColour = PackRgb(48, 80, 150);
constexpr uint32_t kBorderColour = PackRgb(120, 140, 190);

struct KeyCommand {
  uint8_t scan;
  MenuCommand command;
};
// Order matters: the first held entry gives the held command and the first new press gives the
// pressed one, so Up wins over Down when both are down.
constexpr KeyCommand kKeyCommands[] = {
    {dik::kUp, MenuCommand::Up},           {dik::kNumpad8, MenuCommand::Up},
    {dik::kDown, MenuCommand::Down},       {dik::kNumpad2, MenuCommand::Down},
    {dik::kLeft, MenuCommand::Left},       {dik::kNumpad4, MenuCommand::Left},
    {dik::kRight, MenuCommand::Right},     {dik::kNumpad6, MenuCommand::Right},
    {dik::kPageUp, MenuCommand::PageUp},   {dik::kPageDown, MenuCommand::PageDown},
    {dik::kZ, MenuCommand::Confirm},       {dik::kEnter, MenuCommand::Confirm},
    {dik::kSpace, MenuCommand::Confirm},   {dik::kNumpadEnter, MenuCommand::Confirm},
    {dik::kX, MenuCommand::Cancel},        {dik::kEscape, MenuCommand::Cancel},
};
struct PadCommand {
  uint32_t bit;
  MenuCommand command;
};
constexpr PadCommand kPadCommands[] = {
    {padbits::kUp, MenuCommand::Up},          {padbits::kDown, MenuCommand::Down},
    {padbits::kLeft, MenuCommand::Left},      {padbits::kRight, MenuCommand::Right},
    {padbits::Button(1), MenuCommand::Confirm}, {padbits::Button(2), MenuCommand::Cancel},
};

bool Repeats(MenuCommand c) { return c != MenuCommand::Confirm && c != MenuCommand::Cancel; }

// Edges are clipped to the surface; std::max(x0, x1) makes a rectangle lying wholly off to the
// left fill nothing.
void FillRect(Surface& s, int x0, int y0, int x1, int y1, uint32_t colour) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, s.width), y1 = std::min(y1, s.height);
  for (int y = y0; y < y1; ++y) std::fill(s.Row(y) + x0, s.Row(y) + std::max(x0, x1), colour);
}

// To an eighth: bright game text behind a panel must not compete with its rows.
void DarkenRect(Surface& s, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, s.width), y1 = std::min(y1, s.height);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = s.Row(y);
    // Each channel shifted right by three and masked drops to an eighth, so 0xF8 becomes 0x1F.
    for (int x = x0; x < x1; ++x) row[x] = 0xFF000000u | ((row[x] >> 3) & 0x1F1F1Fu);
  }
}

// A small triangle pointing up or down, its tip at (x, y).
void DrawArrow(Surface& s, int x, int y, bool up) {
  // Row i is 2i+1 pixels wide, so the triangle is 9 pixels across at its base.
  for (int i = 0; i < 5; ++i) {
    const int row = up ? y + i : y - i;
    FillRect(s, x - i, row, x + i + 1, row + 1, kValueColour);
  }
}

// Up to `maxLines` lines of `text` no wider than `width`, broken at spaces
// where one is near (a long word or a text without spaces is broken anywhere).
std::vector<std::string> WrapText(FontSystem& fonts, int font, const std::string& sjis, int width, int maxLines) {
  std::vector<std::string> lines;
  std::string_view rest = sjis;
  while (!rest.empty() && static_cast<int>(lines.size()) < maxLines) {
    // The last allowed line takes all that remains, however wide.
    if (fonts.MeasureString(rest, font) <= width || static_cast<int>(lines.size()) + 1 == maxLines) {
      lines.emplace_back(rest);
      break;
    }
    size_t fit = 0;  // the longest prefix that fits, on character boundaries
    for (size_t i = 0; i < rest.size();) {
      // A lead byte steps two bytes, so a double-byte character is never split.
      const size_t next = i + (IsSjisLeadByte(static_cast<unsigned char>(rest[i])) && i + 1 < rest.size() ? 2 : 1);
      if (fonts.MeasureString(rest.substr(0, next), font) > width) break;
      fit = i = next;
    }
    // At least one byte is taken, so the loop goes on even when the first character alone is wider
    // than `width`.
    if (fit == 0) fit = 1;
    const size_t space = rest.substr(0, fit).rfind(' ');
    // A space counts only in the latter half of what fits, and it stays at the end of the line:
    // with fit 20, a space at 14 cuts at 15, while a space at 6 leaves the cut at 20.
    const size_t cut = space != std::string_view::npos && space > fit / 2 ? space + 1 : fit;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  return lines;
}

}  // namespace

// An empty translation falls back to the text given.
std::string TranslatedText(const Translator* translator, const char* text) {
  if (translator) {
    std::string translated = translator->Translate(text);
    if (!translated.empty()) return translated;
  }
  return text;
}

// Selecting below the window scrolls it so the row is the last one shown. The final clamp keeps
// the window full where the rows allow, and an empty menu sets both to 0.
void LayerMenu::Select(int row) {
  const int count = static_cast<int>(rows.size());
  selected = std::clamp(row, 0, std::max(0, count - 1));
  if (selected < top) top = selected;
  if (selected >= top + kMenuVisibleRows) top = selected - kMenuVisibleRows + 1;
  top = std::clamp(top, 0, std::max(0, count - kMenuVisibleRows));
}

// Only the visible rows take the pointer; a point below them, or beside a short list, hits no row.
std::optional<int> MenuRowAt(const LayerMenu& menu, int x, int y) {
  if (x < kMenuLeft || x >= kMenuLeft + kMenuWidth || y < kMenuTop) return std::nullopt;
  const int shown = (y - kMenuTop) / kMenuRowHeight;
  const int row = menu.top + shown;
  if (shown >= kMenuVisibleRows || row >= static_cast<int>(menu.rows.size())) return std::nullopt;
  return row;
}

MenuCommand MenuControls::Update(const MenuInput& in, LayerMenu& menu) {
  MenuCommand pressed = MenuCommand::None, held = MenuCommand::None;
  for (const KeyCommand& k : kKeyCommands) {
    if (!in.keys[k.scan]) continue;
    if (held == MenuCommand::None) held = k.command;
    if (!keysBefore_[k.scan] && pressed == MenuCommand::None) pressed = k.command;
  }
  for (const PadCommand& p : kPadCommands) {
    if (!(in.pad & p.bit)) continue;
    if (held == MenuCommand::None) held = p.command;
    if (!(padBefore_ & p.bit) && pressed == MenuCommand::None) pressed = p.command;
  }
  // The mouse selects only when it moves, so a still pointer never takes
  // the selection from the keys.
  const std::optional<int> under = MenuRowAt(menu, in.mouse.x, in.mouse.y);
  if ((in.mouse.x != mouseX_ || in.mouse.y != mouseY_) && under) menu.Select(*under);
  mouseX_ = in.mouse.x, mouseY_ = in.mouse.y;
  // Buttons down now but not last frame: bit 1 is the left button, bit 2 the right.
  const int clicked = in.mouse.buttons & ~buttonsBefore_;
  // Key and pad presses come first. A new left click confirms only over a row, which it selects; a
  // new right click cancels anywhere, and the wheel gives Up or Down.
  if (pressed == MenuCommand::None && (clicked & 1) && under) {
    menu.Select(*under);
    pressed = MenuCommand::Confirm;
  }
  if (pressed == MenuCommand::None && (clicked & 2)) pressed = MenuCommand::Cancel;
  if (pressed == MenuCommand::None && in.mouse.wheel != 0)
    pressed = in.mouse.wheel > 0 ? MenuCommand::Up : MenuCommand::Down;

  keysBefore_ = in.keys;
  padBefore_ = in.pad;
  buttonsBefore_ = in.mouse.buttons;
  // A new press returns at once and restarts the count; Confirm and Cancel are never set
  // repeating.
  if (pressed != MenuCommand::None) {
    repeating_ = Repeats(pressed) ? pressed : MenuCommand::None;
    heldFrames_ = 0;
    return pressed;
  }
  // A held command repeats only while it is the one last pressed; once another command leads or
  // nothing is held, repeating stops.
  if (held == MenuCommand::None || held != repeating_) {
    repeating_ = MenuCommand::None;
    return MenuCommand::None;
  }
  ++heldFrames_;
  if (heldFrames_ >= kRepeatDelayFrames && (heldFrames_ - kRepeatDelayFrames) % kRepeatEveryFrames == 0)
    return repeating_;
  return MenuCommand::None;
}

// Keys are searched from scan code 1 upward, so the lowest new scan code wins and the keyboard
// wins over the pad. For the pad, pressed & (~pressed + 1) keeps the lowest new bit, so 0b1100
// gives 0b0100.
std::optional<PhysicalInput> FirstNewPress(const MenuInput& now, const MenuInput& before) {
  for (int scan = 1; scan < 256; ++scan)
    if (now.keys[scan] && !before.keys[scan])
      return PhysicalInput{PhysicalInput::Device::Keyboard, static_cast<uint32_t>(scan)};
  const uint32_t pressed = now.pad & ~before.pad;
  if (pressed) return PhysicalInput{PhysicalInput::Device::Pad, pressed & (~pressed + 1)};
  return std::nullopt;
}

// Everything in `in` counts as already seen, so nothing held at this moment reads as a new press.
void MenuControls::Reset(const MenuInput& in) {
  keysBefore_ = in.keys;
  padBefore_ = in.pad;
  buttonsBefore_ = in.mouse.buttons;
  mouseX_ = in.mouse.x, mouseY_ = in.mouse.y;
  repeating_ = MenuCommand::None;
  heldFrames_ = 0;
}

// Up and Down wrap around the ends, while the page commands stop at them through Select's clamp.
// An empty menu reports Up and Down as moves though nothing changes.
bool MoveInMenu(LayerMenu& menu, MenuCommand command) {
  const int count = static_cast<int>(menu.rows.size());
  if (count == 0) return command == MenuCommand::Up || command == MenuCommand::Down;
  switch (command) {
    case MenuCommand::Up:
      menu.Select(menu.selected > 0 ? menu.selected - 1 : count - 1);
      return true;
    case MenuCommand::Down:
      menu.Select(menu.selected + 1 < count ? menu.selected + 1 : 0);
      return true;
    case MenuCommand::PageUp:
      menu.Select(menu.selected - kMenuVisibleRows);
      return true;
    case MenuCommand::PageDown:
      menu.Select(menu.selected + kMenuVisibleRows);
      return true;
    default:
      return false;
  }
}

// `to` is resized to match when needed, then each channel is halved.
void DimFrame(const Surface& from, Surface& to) {
  if (to.width != from.width || to.height != from.height) to = Surface(from.width, from.height);
  const size_t n = std::min(from.pixels.size(), to.pixels.size());
  for (size_t i = 0; i < n; ++i) to.pixels[i] = 0xFF000000u | ((from.pixels[i] >> 1) & 0x7F7F7Fu);
}

// The panel reaches from half a margin above the title to a margin plus two hint lines below the
// rows, with one-pixel borders top and bottom. Without a font only the panel is drawn. Rows are
// drawn from `top`, the selected one filled, and each value is aligned 8 pixels from the right
// edge.
void DrawLayerMenu(Surface& target, FontSystem& fonts, int font, const LayerMenu& menu) {
  const int right = kMenuLeft + kMenuWidth;
  const int rowsBottom = kMenuTop + kMenuVisibleRows * kMenuRowHeight;
  const int panelTop = kMenuTop - kTitleHeight - kPanelMargin / 2;
  const int panelBottom = rowsBottom + kPanelMargin + kHintLines * (kMenuFontSize + 4);
  DarkenRect(target, kMenuLeft - kPanelMargin, panelTop, right + kPanelMargin, panelBottom);
  FillRect(target, kMenuLeft - kPanelMargin, panelTop, right + kPanelMargin, panelTop + 1, kBorderColour);
  FillRect(target, kMenuLeft - kPanelMargin, panelBottom - 1, right + kPanelMargin, panelBottom, kBorderColour);
  if (font < 0) return;

  fonts.DrawString(target, kMenuLeft, kMenuTop - kTitleHeight + 4, Utf8ToSjis(menu.title), kTitleColour, font);
  const int count = static_cast<int>(menu.rows.size());
  const int end = std::min(count, menu.top + kMenuVisibleRows);
  for (int i = menu.top; i < end; ++i) {
    const int y = kMenuTop + (i - menu.top) * kMenuRowHeight;
    if (i == menu.selected) FillRect(target, kMenuLeft, y, right, y + kMenuRowHeight, kSelectionColour);
    const int textY = y + (kMenuRowHeight - kMenuFontSize) / 2;
    int valueLeft = right;
    if (!menu.rows[i].value.empty()) {
      const std::string value = Utf8ToSjis(menu.rows[i].value);
      valueLeft = right - 8 - std::max(0, fonts.MeasureString(value, font));
      fonts.DrawString(target, valueLeft, textY, value, kValueColour, font);
    }
    // A label that would run into its value is cut short.
    std::string label = Utf8ToSjis(menu.rows[i].label);
    while (!label.empty() && kMenuLeft + 8 + fonts.MeasureString(label, font) > valueLeft - 8)
      label = std::string(SjisPrefix(label, label.size() - 1));
    fonts.DrawString(target, kMenuLeft + 8, textY, label, kTextColour, font);
  }
  // Arrows in the right margin show that rows are hidden above or below the window.
  if (menu.top > 0) DrawArrow(target, right + kPanelMargin / 2, kMenuTop + 2, true);
  if (end < count) DrawArrow(target, right + kPanelMargin / 2, rowsBottom - 2, false);

  int y = rowsBottom + kPanelMargin / 2;
  for (const std::string& line : WrapText(fonts, font, Utf8ToSjis(menu.hint), kMenuWidth, kHintLines)) {
    fonts.DrawString(target, kMenuLeft, y, line, menu.hintIsWarning ? kWarningColour : kHintColour, font);
    y += kMenuFontSize + 4;
  }
}

}  // namespace lantern
