// The text-entry field of the SDL backend: SDL text input (with the
// desktop's IME), drawn onto the game frame by the font layer.
#include <algorithm>

#include "platform/sdl/sdl_kit_impl.h"
#include "platform/text.h"
#include "platform/text_entry_limit.h"

namespace lantern::sdl_detail {
namespace {

constexpr int kFieldFontSize = 16;
// One pixel of margin above and below the 16-pixel glyphs (16 + 2 = 18), matching the text's y + 1
// offset in Draw.
constexpr int kFieldHeight = kFieldFontSize + 2;
constexpr int kMaxFieldWidth = 640;

// Drops the last UTF-8 character.
void PopCharacter(std::string& utf8) {
  // Removes bytes from the end up to and including the first one that is not a continuation byte
  // (10xxxxxx). For example, "aé" (61 C3 A9) loses A9 and then C3, leaving "a". An empty string
  // stays empty.
  while (!utf8.empty()) {
    unsigned char c = static_cast<unsigned char>(utf8.back());
    utf8.pop_back();
    if ((c & 0xC0) != 0x80) break;  // reached the first byte of the character
  }
}

// Control characters never enter the field.
std::string WithoutControls(std::string_view utf8) {
  std::string out;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

void FillBox(Surface& s, int x0, int y0, int x1, int y1, uint32_t colour) {
  // Draws nothing when the buffer is smaller than width × height, so At never reads past the
  // vector.
  if (s.pixels.size() < static_cast<size_t>(s.width) * s.height) return;
  // The box is half-open. Clamping it to the surface leaves x0 ≥ x1 or y0 ≥ y1 for a box wholly
  // outside, and then the loops draw nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, s.width), y1 = std::min(y1, s.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) s.At(x, y) = colour | 0xFF000000u;
}

}  // namespace

void SdlKitImpl::Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) {
  // Must be set before UpdateInputRect, which returns at once while the entry is inactive.
  entryActive_ = true;
  entryCancelled_ = false;
  entryCancelAllowed_ = cancelAllowed;
  entryMaxBytes_ = maxBytes;
  entryStyle_ = style;
  entryText_.clear();
  composition_.clear();
  SDL_StartTextInput();
  UpdateInputRect();
}

void SdlKitImpl::SetStyle(const TextEntryStyle& style) {
  // Only a new position needs a new IME rectangle; colour changes go to Draw alone.
  bool moved = style.x != entryStyle_.x || style.y != entryStyle_.y;
  entryStyle_ = style;
  if (moved) UpdateInputRect();
}

void SdlKitImpl::SetText(std::string_view utf8) {
  entryText_ = LimitEntryText(WithoutControls(utf8), entryMaxBytes_);
  // A stale composition would otherwise be drawn after the replaced text.
  composition_.clear();
}

void SdlKitImpl::End() {
  // Text and the cancelled flag are kept, so Text() and Cancelled() still answer after End.
  entryActive_ = false;
  composition_.clear();
  SDL_StopTextInput();
}

void SdlKitImpl::UpdateInputRect() {
  if (!entryActive_ || !window_) return;
  // Falls back to 640×480 before any frame has been presented.
  int frameW = lastFrame_.width > 0 ? lastFrame_.width : 640;
  int frameH = lastFrame_.height > 0 ? lastFrame_.height : 480;
  ScreenRect fit = Fit();
  int ox0, oy0, ox1, oy1, wx0, wy0, wx1, wy1;
  FrameToOutput(fit, frameW, frameH, entryStyle_.x, entryStyle_.y, ox0, oy0);
  // The rectangle is a fixed 200 frame pixels wide. It is mapped from frame to output to window
  // units, so the IME's candidate window lands by the field at any scale or DPI.
  FrameToOutput(fit, frameW, frameH, entryStyle_.x + 200, entryStyle_.y + kFieldHeight, ox1, oy1);
  OutputToWindow(ox0, oy0, wx0, wy0);
  OutputToWindow(ox1, oy1, wx1, wy1);
  SDL_Rect r{wx0, wy0, std::max(1, wx1 - wx0), std::max(1, wy1 - wy0)};
  SDL_SetTextInputRect(&r);
}

bool SdlKitImpl::HandleEntryEvent(const SDL_Event& e) {
  if (!entryActive_) return false;
  switch (e.type) {
    case SDL_TEXTINPUT:
      // The committed text is appended and the whole string limited again. The composition is
      // cleared because the IME has now committed it.
      entryText_ = LimitEntryText(entryText_ + WithoutControls(e.text.text), entryMaxBytes_);
      composition_.clear();
      return true;
    case SDL_TEXTEDITING:
      composition_ = e.edit.text;
      return true;
    case SDL_KEYDOWN: {
      if (!composition_.empty()) return true;  // the IME has these keys
      SDL_Scancode sc = e.key.keysym.scancode;
      if (e.key.keysym.mod & KMOD_ALT) return false;  // Alt+Enter stays the window's
      if (sc == SDL_SCANCODE_BACKSPACE) {
        PopCharacter(entryText_);
        return true;
      }
      if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && !e.key.repeat) {
        entryActive_ = false;
        SDL_StopTextInput();
        return true;
      }
      if (sc == SDL_SCANCODE_ESCAPE && !e.key.repeat) {
        // Escape is taken even when cancelling is not allowed, so it neither ends the entry nor
        // reaches other handlers.
        if (entryCancelAllowed_) {
          entryActive_ = false;
          entryCancelled_ = true;
          SDL_StopTextInput();
        }
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void SdlKitImpl::Draw(Surface& frame) {
  if (!entryActive_) return;
  // The font system is built on the first draw and then kept.
  if (!entryFonts_) {
    entryFonts_ = std::make_unique<FontSystem>();
    entryFont_ = entryFonts_->CreateFont(LANTERN_SJIS("ＭＳ ゴシック"), kFieldFontSize, 5, true);
  }
  // The font layer takes Shift-JIS. Characters with no CP932 form are measured and drawn as '?'.
  std::string typed = Utf8ToSjis(entryText_), composing = Utf8ToSjis(composition_);
  int typedW = std::max(0, entryFonts_->MeasureString(typed, entryFont_));
  int composingW = std::max(0, entryFonts_->MeasureString(composing, entryFont_));
  // Each allowed byte counts half the font size. For example, maxBytes 20 gives 20 × 8 + 4 = 164
  // pixels unless the text is wider. With no limit, 16 bytes are used, and widths are clamped to
  // 8–640.
  int limit = entryMaxBytes_ > 0 ? std::min(entryMaxBytes_, 80) : 16;
  int width = std::clamp(std::max(limit * kFieldFontSize / 2, typedW + composingW) + 4, 8, kMaxFieldWidth);
  int x = entryStyle_.x, y = entryStyle_.y;
  FillBox(frame, x, y, x + width, y + kFieldHeight, entryStyle_.background);
  entryFonts_->DrawString(frame, x + 2, y + 1, typed, entryStyle_.text | 0xFF000000u, entryFont_);
  if (!composing.empty()) {
    entryFonts_->DrawString(frame, x + 2 + typedW, y + 1, composing, entryStyle_.text | 0xFF000000u, entryFont_);
    // A one-pixel underline at row y + 16 marks the composing text.
    FillBox(frame, x + 2 + typedW, y + kFieldHeight - 2, x + 2 + typedW + composingW, y + kFieldHeight - 1,
            entryStyle_.text);
  }
  // The cursor blinks twice a second.
  if ((SDL_GetTicks() / 500) % 2 == 0) {
    // The cursor sits after both the typed and the composing text.
    int cx = x + 2 + typedW + composingW;
    FillBox(frame, cx, y + 1, cx + 2, y + kFieldHeight - 1, entryStyle_.cursor);
  }
}

}  // namespace lantern::sdl_detail
