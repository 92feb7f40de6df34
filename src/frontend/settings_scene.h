// The settings scene: the player's settings edited over the paused game.
// The settings key (F1) or the pad's settings button opens it; while it is
// open the game runs no logic and reads no input (a replay records nothing),
// its sound plays on. Closing it applies the settings and saves them, for
// every game or for this game only (docs/settings.md).
#pragma once

#include <cstdint>
#include <string>

#include "frontend/layer_menu.h"
#include "frontend/settings.h"
#include "platform/surface.h"

namespace lantern {

struct Runtime;
struct PlayerLayer;

enum class SettingsPage : uint8_t { Main, LayerKeys, Keyboard, Pad, ChooseInput, AskToSave };

// What the scene is waiting for a press of, to bind it.
enum class SettingsCapture : uint8_t { None, LayerKey, KeyboardKey, PadButton };

struct SettingsSceneState {
  bool open = false;
  SettingsPage page = SettingsPage::Main;
  PlayerSettings original;  // as the scene opened
  PlayerSettings edited;    // what the player chose so far
  bool forThisGame = false;  // saved to the game's file instead of the common one
  SettingsCapture capture = SettingsCapture::None;
  int captureSlot = 0;       // which layer key is bound (the row of its page)
  PhysicalInput choosing;    // the key or button whose game input is chosen
  SettingsPage choosingFrom = SettingsPage::Keyboard;
  std::string refusal;       // why the last change was refused (English)
  int mainRow = 0;           // the main page's selection, kept while a page is open
  LayerMenu menu;
  MenuControls controls;
  MenuInput physicalBefore;  // the devices at the frame before, to see what is newly pressed
  Surface background;        // the paused game's frame, dimmed
  Surface frame;             // what is presented
  int font = -1;
};

// Whether the settings scene is open.
bool SettingsSceneOpen(const Runtime& rt);

// One frame of the settings scene, when it is open or the settings key asked
// for it (after the frame's input was begun, before the game reads it): the
// scene reads the player's input, draws itself over the paused game and
// presents it. True when the scene took the frame, so the game runs none of
// it; false when it is closed.
bool UpdateSettingsScene(Runtime& rt);

// The settings as they are saved: `edited`, except that a value the command
// line gave for this run (and the player left alone) keeps what the file had.
PlayerSettings SettingsToSave(const PlayerLayer& layer, const PlayerSettings& edited,
                              const PlayerSettings& original, const PlayerSettings& fromFiles);

}  // namespace lantern
