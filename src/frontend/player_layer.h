// The player's layer over a running game: the settings in force, the folder
// saves go to, fast-forward, screenshots and the short notices it shows.
// It reaches the game only through the input it hands on (player_input.h)
// and draws only over a finished frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/player_input.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/settings_scene.h"
#include "platform/user_dirs.h"

namespace lantern {

class FileLayer;
class Translator;
class Window;

// What the command line asks of the layer; it beats the settings files for
// this run and is never saved.
struct PlayerOptions {
  std::optional<bool> fullscreen;         // --fullscreen, --window
  std::optional<ScaleMode> scale;         // --scale MODE
  std::string soundFont;                  // --soundfont FILE (absolute)
  std::string savePath;                   // --save-path DIR (absolute)
  std::string language;                   // --lang LANG
  std::optional<int> fastForward;         // --fast-forward N: on from the start at N× (0 unlimited)
  bool readSettingsFiles = true;          // false: defaults only (headless runs stay the same everywhere)
  std::optional<bool> gameFolderWritable;  // tests: what the writability check would answer
};

struct FastForward {
  int speed = 4;         // 2, 4, 8 or kFastForwardUnlimited
  bool toggled = false;  // the toggle key (or --fast-forward) turned it on
  bool held = false;     // the hold key is down
  bool Active() const { return toggled || held; }
};

// A short line drawn over the frame (UTF-8), until `untilMs` on the kit's clock.
struct LayerNotice {
  std::string text;
  uint32_t untilMs = 0;
  bool shown = false;
};

struct PlayerLayer {
  UserDirs dirs;
  std::string gameId;
  PlayerSettings common;    // every game's settings (what the common file holds)
  PlayerSettings settings;  // in force for this game: common, the game's file, the command line
  PlayerOptions options;
  FastForward fastForward;
  LayerNotice notice;
  ScreenshotWriter screenshots;
  std::string gameTitle;    // UTF-8, for the screenshot folder
  std::unique_ptr<PlayerInput> input;  // between the kit's devices and the game (AttachPlayerInput)
  bool settingsRequested = false;      // the settings key was pressed; the settings scene takes it
  SettingsSceneState settingsScene;
  int noticeFont = -1;
  Surface overlay;                     // the frame shown with the notice over it

  // What ApplyPlayerSettings put in force last (apply_settings.h).
  std::optional<PlayerSettings> applied;
  const Window* appliedWindow = nullptr;  // the window the scaling went to
  Translator* translator = nullptr;       // the process's translator, which the language setting opens
  std::string translatorLanguage;         // the language it was opened for ("": the environment's)
};

// Sets up the layer for the game whose title (UTF-8) is known: its id, the
// settings files (warnings go to `warnings`), the command line over them,
// and the folder writes go to. Returns the save folder chosen ("" for the
// game folder).
std::filesystem::path StartPlayerLayer(PlayerLayer& layer, FileLayer& files, const std::string& titleUtf8,
                                       std::vector<std::string>& warnings);

// Where writes go: `savePath` when given; else the game folder when it is
// writable; else $XDG_DATA_HOME/lantern/<game id>. Empty for the game folder.
std::filesystem::path ChooseSaveFolder(const std::filesystem::path& savePath, bool gameFolderWritable,
                                       const UserDirs& dirs, const std::string& gameId);

// Whether the window starts in full screen: as the command line says, else
// when the player's settings or the game's own Game.ini ask for it.
bool StartsFullscreen(const PlayerLayer& layer, bool gameIniFullscreen);

// Shows `text` for `ms` milliseconds from `nowMs`.
void ShowLayerNotice(LayerNotice& notice, std::string text, uint32_t nowMs, uint32_t ms = 1000);
// Whether the notice is still due at `nowMs` (clears it when it is not).
bool LayerNoticeDue(LayerNotice& notice, uint32_t nowMs);

}  // namespace lantern
