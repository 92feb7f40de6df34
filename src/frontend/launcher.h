// The launcher: what `lantern` shows when it is started in a window with no
// game in the current folder and no --game. It lists the games played
// lately, the games under ~/Games and the folders the settings name
// ([launcher] folder = ...), and a line for typing a folder's path (Tab
// completes it). Headless runs never show it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/layer_menu.h"
#include "platform/kit.h"
#include "platform/surface.h"
#include "platform/user_dirs.h"

namespace lantern {

class FontSystem;
class Translator;

// $XDG_STATE_HOME/lantern/recent: one absolute folder a line, newest first.
std::filesystem::path RecentGamesPath(const UserDirs& dirs);
inline constexpr size_t kMaxRecentGames = 20;
inline constexpr uintmax_t kMaxRecentFileBytes = 1 << 20;

// The folders of the recent-games file that still hold a folder. A missing
// file is an empty list; a huge or unreadable one, lines that are no
// absolute path, and folders that are gone each add one warning line and
// are left out.
std::vector<std::filesystem::path> ReadRecentGames(const std::filesystem::path& file,
                                                   std::vector<std::string>& warnings);
// Puts `folder` first in the file (once; at most kMaxRecentGames kept).
// False with `error` set when the file cannot be written.
bool RememberRecentGame(const std::filesystem::path& file, const std::filesystem::path& folder, std::string* error);

struct LauncherGame {
  std::string title;  // UTF-8: the title in Game.dat, else the folder's name
  std::filesystem::path folder;
  bool recent = false;
};

// Whether `folder` holds a game (a Game.dat that can be read), with its title.
std::optional<LauncherGame> ReadLauncherGame(const std::filesystem::path& folder);

// The games in `roots`: a root that is a game itself, its sub-folders that
// are, and their sub-folders that are, by name. A root named in the
// settings that is no folder adds a warning line; ~/Games may be missing.
std::vector<LauncherGame> FindGames(const std::vector<std::filesystem::path>& roots,
                                    const std::filesystem::path& quietRoot, std::vector<std::string>& warnings);

// The launcher's list: recent games first, then the games found that are
// not among them.
std::vector<LauncherGame> LauncherGames(const UserDirs& dirs, const std::vector<std::string>& settingsFolders,
                                        std::vector<std::string>& warnings);

// Tab completion of a typed folder path: a leading ~ stands for `home`; the
// last part is completed to the one folder it begins (with a '/' after
// it) or to what all the folders it begins share. Hidden folders only when
// the part begins with a dot.
std::string CompleteFolderPath(std::string_view typed, const std::filesystem::path& home);

class LauncherScene {
 public:
  LauncherScene(const Kit& kit, FontSystem& fonts, const Translator* translator, std::vector<LauncherGame> games,
                std::filesystem::path home);

  // One frame of the player's input (the devices' frame already begun).
  // The folder of the game chosen, once one is.
  std::optional<std::filesystem::path> Update();
  // Draws the launcher onto a 640×480 frame.
  void Draw(Surface& frame);
  const LayerMenu& Menu() const { return menu_; }

 private:
  void Build();
  std::optional<std::filesystem::path> FinishTyping();

  Kit kit_;
  FontSystem& fonts_;
  const Translator* translator_;
  std::vector<LauncherGame> games_;
  std::filesystem::path home_;
  LayerMenu menu_;
  MenuControls controls_;
  MenuInput before_;
  bool typing_ = false;
  std::string problem_;  // why the folder typed last cannot be played
  int font_ = -1;
};

// Runs the launcher on `kit` until a game is chosen (its folder) or the
// window is closed (nothing); `frameLimit` ends it too (tests). Reads the
// settings for the folders to look in; warnings go to `warnings`.
std::optional<std::filesystem::path> RunLauncher(const Kit& kit, FontSystem& fonts, const Translator* translator,
                                                 const UserDirs& dirs, std::vector<std::string>& warnings,
                                                 std::optional<int64_t> frameLimit = std::nullopt);

}  // namespace lantern
