// The list menu of the player's layer (the settings scene and the launcher):
// a title, rows of a label and a value, and a line of help below, drawn by
// the software renderer with the runtime's font over a dimmed picture and
// steered by keyboard, pad and mouse. Texts are UTF-8 and already in the
// player's language.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/settings.h"
#include "platform/kit.h"
#include "platform/surface.h"

namespace lantern {

class FontSystem;
class Translator;

// One of the runtime's own texts (UTF-8) in the player's language: its
// translation when `translator` has one, else the text itself.
std::string TranslatedText(const Translator* translator, const char* text);

struct MenuRow {
  std::string label;
  std::string value;  // drawn at the right; empty for none
};

struct LayerMenu {
  std::string title;
  std::vector<MenuRow> rows;
  int selected = 0;
  int top = 0;           // the first row shown
  std::string hint;      // below the rows: what the keys do, or why a choice was refused
  bool hintIsWarning = false;

  // Selects `row` (clamped to the rows) and scrolls it into view.
  void Select(int row);
};

// Where the menu is drawn on the 640×480 frame.
inline constexpr int kMenuLeft = 56;
inline constexpr int kMenuTop = 72;
inline constexpr int kMenuWidth = 528;
inline constexpr int kMenuRowHeight = 22;
inline constexpr int kMenuVisibleRows = 15;
inline constexpr int kMenuFontSize = 16;

// The row under a point of the frame, or nothing.
std::optional<int> MenuRowAt(const LayerMenu& menu, int x, int y);

enum class MenuCommand : uint8_t { None, Up, Down, Left, Right, PageUp, PageDown, Confirm, Cancel };

// One frame of the player's devices as a scene of the layer reads them.
struct MenuInput {
  std::array<uint8_t, 256> keys{};  // by scan code, non-zero held
  uint32_t pad = 0;                 // pad bits
  MouseState mouse;
};

// Turns a frame's input into a menu command: arrows, the keypad, Page Up and
// Down, Z / Enter / Space confirm, X / Escape cancel; the pad's directions,
// button 1 confirms and button 2 cancels; the mouse selects the row it
// moves over, a left click confirms it, a right click cancels and the wheel
// moves. A held direction repeats after a third of a second, then every
// fourth frame.
class MenuControls {
 public:
  MenuCommand Update(const MenuInput& in, LayerMenu& menu);
  // Forgets what was held, so that keys held now count as held before.
  void Reset(const MenuInput& in);

 private:
  std::array<uint8_t, 256> keysBefore_{};
  uint32_t padBefore_ = 0;
  int buttonsBefore_ = 0;
  int mouseX_ = -1, mouseY_ = -1;
  MenuCommand repeating_ = MenuCommand::None;
  int heldFrames_ = 0;
};

// The key, else the pad button, down in `now` and not in `before` (the
// lowest scan code or pad bit when several are), for binding it.
std::optional<PhysicalInput> FirstNewPress(const MenuInput& now, const MenuInput& before);

// Moves the selection and scrolls for Up, Down, PageUp and PageDown; other
// commands are the scene's. True when the command was one of those.
bool MoveInMenu(LayerMenu& menu, MenuCommand command);

// `from` at half brightness, into `to` (sized like `from`).
void DimFrame(const Surface& from, Surface& to);

// Draws the menu onto `target` with `font` (a handle of `fonts`).
void DrawLayerMenu(Surface& target, FontSystem& fonts, int font, const LayerMenu& menu);

}  // namespace lantern
