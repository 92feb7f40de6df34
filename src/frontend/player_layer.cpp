/*
 * Prepares the player's layer when a game starts. It derives the game id, loads the common and
 * per-game settings files and lays the command-line options over them. It then chooses and creates
 * the save folder handed to the file layer, and also holds the rules for starting full screen and
 * timing notices.
 */
#include "frontend/player_layer.h"

#include "frontend/launcher.h"
#include "platform/files.h"

namespace lantern {
namespace fs = std::filesystem;

fs::path ChooseSaveFolder(const fs::path& savePath, bool gameFolderWritable, const UserDirs& dirs,
                          const std::string& gameId) {
  if (!savePath.empty()) return savePath;
  // An empty path means the game folder. The caller also passes true when no data home is known,
  // so no path is ever built under an empty root.
  if (gameFolderWritable) return {};
  return dirs.dataHome / "lantern" / gameId;
}

fs::path StartPlayerLayer(PlayerLayer& layer, FileLayer& files, const std::string& titleUtf8,
                          std::vector<std::string>& warnings) {
  const PlayerOptions& o = layer.options;
  layer.gameTitle = titleUtf8;
  layer.gameId = GameId(titleUtf8, files.Root().filename().string());
  // Without the player's folders (tests build runtimes without them) there
  // is nothing to read and no data folder to write to.
  if (o.readSettingsFiles && !layer.dirs.configHome.empty()) {
    LoadedSettings loaded =
        LoadPlayerSettings(CommonSettingsPath(layer.dirs), GameSettingsPath(layer.dirs, layer.gameId));
    layer.common = std::move(loaded.common);
    layer.settings = std::move(loaded.game);
    warnings.insert(warnings.end(), loaded.warnings.begin(), loaded.warnings.end());
  }
  // The launcher lists the games played last.
  if (o.readSettingsFiles && !layer.dirs.stateHome.empty()) {
    std::string error;
    if (!RememberRecentGame(RecentGamesPath(layer.dirs), files.Root(), &error))
      warnings.push_back("lantern: cannot note the game among the recent ones: " + error);
  }
  // The command line is applied after the files, so it wins for this run. --fast-forward also
  // switches fast-forward on.
  if (o.fullscreen) layer.settings.fullscreen = *o.fullscreen;
  if (o.scale) layer.settings.scale = *o.scale;
  if (!o.language.empty()) layer.settings.language = o.language;
  if (!o.soundFont.empty()) layer.settings.soundFont = o.soundFont;
  layer.fastForward.speed = layer.settings.fastForwardSpeed;
  if (o.fastForward) {
    layer.fastForward.speed = *o.fastForward;
    layer.fastForward.toggled = true;
  }

  const bool writable = o.gameFolderWritable.value_or(FolderWritable(files.Root()));
  fs::path folder =
      ChooseSaveFolder(o.savePath, writable || layer.dirs.dataHome.empty(), layer.dirs, layer.gameId);
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // If the folder cannot be made, writes fall back to the game folder instead of failing the
    // start.
    if (!fs::is_directory(folder, ec)) {
      warnings.push_back("lantern: cannot create the save folder " + folder.string() +
                         "; saves go to the game folder (check its permissions or use --save-path)");
      folder.clear();
    }
  }
  files.SetSaveRoot(folder);
  return folder;
}

bool StartsFullscreen(const PlayerLayer& layer, bool gameIniFullscreen) {
  // A fullscreen option on the command line decides outright, even false against a Game.ini that
  // asks for full screen.
  return layer.options.fullscreen.value_or(layer.settings.fullscreen || gameIniFullscreen);
}

void ShowLayerNotice(LayerNotice& notice, std::string text, uint32_t nowMs, uint32_t ms) {
  notice.text = std::move(text);
  notice.untilMs = nowMs + ms;
  notice.shown = true;
}

bool LayerNoticeDue(LayerNotice& notice, uint32_t nowMs) {
  // The signed difference keeps expiry right when the 32-bit clock wraps. With untilMs 5 and nowMs
  // 0xFFFFFFF0, the difference is 21, so the notice stays shown.
  if (notice.shown && static_cast<int32_t>(notice.untilMs - nowMs) <= 0) notice.shown = false;
  return notice.shown;
}

}  // namespace lantern
