// The player's settings: what a player chooses for every game (sound,
// picture, speed, keys, pad, language) and may override for one game. They
// live in the player's configuration folder, never in the game folder:
//
//   $XDG_CONFIG_HOME/lantern/settings.ini         every game
//   $XDG_CONFIG_HOME/lantern/games/<game id>.ini  what one game changes
//
// Both files have the same INI form (docs/settings.md); a game file holds
// only the values that differ from the common file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

struct UserDirs;

enum class ScaleMode : uint8_t { Integer, Aspect, Stretch, SharpBilinear };

// What the game reads that a physical key or pad button can stand for.
// `Swallow` makes the key do nothing at all.
enum class GameInput : uint8_t {
  Swallow,
  Up, Down, Left, Right,
  Confirm, Cancel, Sub,  // the three buttons, through the game's own key configuration
  F4, F5, F8, F9, F12,   // the function keys the runtime answers
};
inline constexpr int kGameInputCount = 13;

// A key by its scan code, or a pad button or direction by its pad bit
// (platform/keys.h).
struct PhysicalInput {
  enum class Device : uint8_t { Keyboard, Pad };
  Device device = Device::Keyboard;
  uint32_t code = 0;
  bool operator==(const PhysicalInput&) const = default;
};

struct Binding {
  PhysicalInput from;
  GameInput to = GameInput::Swallow;
  bool operator==(const Binding&) const = default;
};

// The player's mapping, below the game's own key configuration: a physical
// input listed here reaches the game as the input it names; one not listed
// reaches it unchanged. Empty by default.
struct InputMapping {
  std::vector<Binding> bindings;  // one per physical input
  bool operator==(const InputMapping&) const = default;
  // The binding of `from`, or nothing when it passes through.
  std::optional<GameInput> Find(const PhysicalInput& from) const;
  // Binds `from` (replacing its binding); `Clear` makes it pass through again.
  void Set(const PhysicalInput& from, GameInput to);
  void Clear(const PhysicalInput& from);
};

// The keys of the player's layer. A key here never reaches the game; 0 is
// switched off (a player whose game needs the key frees it so).
struct LayerKeys {
  uint8_t settings = 0x3B;           // F1
  uint8_t fastForwardHold = 0x3C;    // F2
  uint8_t fastForwardToggle = 0x3D;  // F3
  uint8_t screenshot = 0x40;         // F6
  uint32_t padSettings = 0x400;      // pad button 7 (Back / Select)
  bool operator==(const LayerKeys&) const = default;
};

inline constexpr int kFastForwardUnlimited = 0;

struct PlayerSettings {
  int musicVolume = 100;   // percent, applied after the game's own volume
  int effectVolume = 100;  // percent
  std::string soundFont;   // the MIDI sound font (absolute path); empty: the system's
  ScaleMode scale = ScaleMode::Aspect;
  bool fullscreen = false;
  int frameSkip = 0;                 // 0..5
  std::string language;              // of the runtime's own texts; empty: from the environment
  int fastForwardSpeed = 4;          // 2, 4, 8 or kFastForwardUnlimited
  LayerKeys keys;
  InputMapping keyboard;             // physical keys
  InputMapping pad;                  // physical pad buttons and directions
  std::vector<std::string> gameFolders;  // where the launcher looks for games (besides ~/Games)
  bool operator==(const PlayerSettings&) const = default;
};

// Whether `speed` is one the player can choose (2, 4, 8, unlimited).
bool IsFastForwardSpeed(int speed);
// "2", "4", "8" or "unlimited" (kFastForwardUnlimited).
std::optional<int> ParseFastForwardSpeed(std::string_view text);
// A locale-like language name ("ja", "en_GB.UTF-8"): letters, digits, '_',
// '-', '.', '@', at most 32 of them, none empty.
bool IsLanguageName(std::string_view name);

// Names as the settings file writes them: "integer", "aspect", "stretch",
// "sharp-bilinear"; "up" … "f12", "none" for Swallow.
std::string_view ScaleModeName(ScaleMode mode);
std::optional<ScaleMode> ParseScaleMode(std::string_view name);
std::string_view GameInputName(GameInput input);
std::optional<GameInput> ParseGameInput(std::string_view name);
// Key and pad names are those of the headless input script ("Z", "Enter",
// "F1", "Pad3", "PadUp"); a key without such a name is "Key0xNN".
std::string PhysicalInputName(const PhysicalInput& input);
std::optional<PhysicalInput> ParsePhysicalInput(std::string_view name);

// Why the settings cannot be used as they are (a layer key twice, a layer
// key also bound, no key left that confirms, no way left to open the
// settings), in one English sentence; empty when they can.
std::string CheckSettings(const PlayerSettings& settings);

// A game's id: 12 lower-case hex digits, the first 48 bits of the 64-bit
// FNV-1a hash of the title (UTF-8), a line feed and the game folder's name.
std::string GameId(std::string_view titleUtf8, std::string_view folderName);

std::filesystem::path CommonSettingsPath(const UserDirs& dirs);
std::filesystem::path GameSettingsPath(const UserDirs& dirs, std::string_view gameId);

// Settings files larger than this are not read.
inline constexpr uintmax_t kMaxSettingsFileBytes = 1 << 20;

// Reads settings text onto `into`: every value the text gives replaces the
// one there, the rest is kept. A line that cannot be read leaves its value
// alone and is counted in the returned problem, one English line naming the
// first bad line; empty when everything was read.
std::string ApplySettingsText(std::string_view text, PlayerSettings& into);
// The text of `settings`; with `base`, only what differs from it (a game's
// file). Folders are written only without a base.
std::string FormatSettings(const PlayerSettings& settings, const PlayerSettings* base = nullptr);

struct LoadedSettings {
  PlayerSettings common;             // defaults and the common file
  PlayerSettings game;               // that and the game's file: what the run uses
  std::vector<std::string> warnings;  // one English line per damaged or unreadable file
};

// Reads the common file and, when `gameFile` is not empty, the game's file
// over it. Missing files are no problem; a damaged, unreadable or huge one is
// one warning line, and what it damaged keeps its default.
LoadedSettings LoadPlayerSettings(const std::filesystem::path& commonFile,
                                  const std::filesystem::path& gameFile);

// Writes the common file, or a game's file holding what differs from
// `common` (removed when nothing does). Creates the folders; false with
// `error` set when it cannot.
bool SaveCommonSettings(const std::filesystem::path& file, const PlayerSettings& settings, std::string* error);
bool SaveGameSettings(const std::filesystem::path& file, const PlayerSettings& game, const PlayerSettings& common,
                      std::string* error);

}  // namespace lantern
