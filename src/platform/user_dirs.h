// The player's own folders as the XDG base-directory and user-directory
// conventions name them: where settings, saves of installed games, the list
// of recent games and screenshots go. The only code that reads the
// environment for them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lantern {

struct UserDirs {
  std::filesystem::path home;        // $HOME
  std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else ~/.config
  std::filesystem::path dataHome;    // $XDG_DATA_HOME, else ~/.local/share
  std::filesystem::path stateHome;   // $XDG_STATE_HOME, else ~/.local/state
};

// Reads the folders through `getenv` (a test passes its own). A variable
// that is unset, empty or not an absolute path counts as unset, as the
// convention says; without a home, "." stands in so that nothing is written
// at the root of the file system.
UserDirs UserDirsFrom(const std::function<std::optional<std::string>(const char*)>& getenv);
// The same from the process environment.
UserDirs CurrentUserDirs();

// The desktop's pictures folder: what `xdg-user-dir PICTURES` prints when
// that program is installed (run directly, never through a shell), else
// ~/Pictures. A program that prints nothing, the home folder itself or a
// relative path falls back too.
std::filesystem::path PicturesDir(const UserDirs& dirs);

}  // namespace lantern
