// The basic game information from `Game.dat`: setting bytes, strings (title,
// fonts, player image) and the archive key string built at load time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_status.h"

namespace lantern {

class FileLayer;
class Reporter;

// Meaning of the setting bytes.
enum GameSetting : int {
  kSettingTileSize = 0,          // 32, or 16 (drawn at scale 2)
  kSettingEightDirGraphics = 1,  // 8: character graphics have 8 directions
  kSettingMoveDirections = 2,    // 8 or 4
  kSettingMusicPlayer = 3,       // 1: background music through the music player
  kSettingFramesPerSecond = 4,   // 60 or 30
  kSettingShadows = 5,           // 1: character shadows drawn
  kSettingMusicMode = 6,         // music playback mode for the kit
  kSettingWalkPatterns = 7,      // 3 or 5
  kSettingMoveUnit = 8,          // 1: whole-tile steps
  kSettingTallCollision = 9,     // 1: characters start with tall collision
  kSettingLetterTightening = 10,
  kSettingMessageLineSpacing = 11,
  kSettingChoiceLineSpacing = 12,
  kSettingUnused13 = 13,
  kSettingUnsmoothedFonts = 14,  // 0: anti-aliased fonts
};

// Meaning of the strings.
enum GameString : int {
  kStringTitle = 0,
  kStringIdentifier = 1,
  kStringArchiveKey = 2,
  kStringFont1 = 3,  // 3..6: the four font names
  kStringPlayerImage = 7,
};

struct GameInfo {
  GameInfo();  // the defaults

  std::vector<int8_t> settingBytes;  // at least 15
  std::vector<std::string> strings;  // at least 8, Shift-JIS
  std::vector<int16_t> numbers;      // read, not used by the runtime

  int Setting(int index) const { return index >= 0 && index < static_cast<int>(settingBytes.size()) ? settingBytes[index] : 0; }
  const std::string& Title() const { return strings[kStringTitle]; }
  const std::string& ArchiveKey() const { return strings[kStringArchiveKey]; }
  // The frames-per-second byte, with 0 (a file with fewer than five setting
  // bytes) read as 60 so that the frame divider never divides by zero.
  int FramesPerSecond() const;
  // 60 / FramesPerSecond(), at least 1.
  int FrameDivider() const;
};

inline constexpr std::string_view kGameInfoFile = "Game.dat";

// Reads `fileName` (a game path, normally "Game.dat") into `info`. Fatal with
// exit status 0 when the file cannot be opened (the message box was shown).
// A wrong format marker or a damaged file shows the error notice and play
// goes on with what was read (Ok).
LoadResult LoadGameInfo(GameInfo& info, std::string_view fileName, const FileLayer& files, Reporter& reporter);

}  // namespace lantern
