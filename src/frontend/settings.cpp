/*
 * Reads and writes the player's settings as INI-like text of [section] headers and key = value
 * lines. Named values go through kFields, whose read and write functions keep parsing and
 * formatting side by side. The [keyboard] and [pad] sections go through kTables as binding lists.
 * ApplySettingsText lays a text over existing settings, LoadPlayerSettings applies the common file
 * and then the game's file, and saving writes everything or, for a game, only what differs from
 * the common settings.
 */
#include "frontend/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/user_dirs.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {

// Indexed by ScaleMode's value, so the order must match the enum.
constexpr std::string_view kScaleNames[] = {"integer", "aspect", "stretch", "sharp-bilinear"};
// Indexed by GameInput's value in both directions, so "none" is value 0 and the order must follow
// the enum.
constexpr std::string_view kInputNames[kGameInputCount] = {"none",    "up",     "down", "left", "right",
                                                           "confirm", "cancel", "sub",  "f4",   "f5",
                                                           "f8",      "f9",     "f12"};

// The key names the input script knows, for writing a code back as a name.
std::vector<std::string> ScriptKeyNames() {
  // The order matters: PhysicalInputName writes the first of these names whose code matches, so an
  // earlier name wins over a later one for the same key.
  std::vector<std::string> names = {"Enter",     "Space",      "Escape",   "Backspace", "Insert",  "Tab",
                                    "Up",        "Down",       "Left",     "Right",     "LeftShift",
                                    "RightShift", "LeftCtrl",  "RightCtrl", "Kanji",    "PadUp",   "PadDown",
                                    "PadLeft",   "PadRight"};
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  for (int n = 1; n <= 12; ++n) names.push_back("F" + std::to_string(n));
  for (int n = 0; n <= 9; ++n) names.push_back("Numpad" + std::to_string(n));
  for (int n = 1; n <= 12; ++n) names.push_back("Pad" + std::to_string(n));
  return names;
}

// Carriage returns are stripped only at the end, so files with CRLF line ends read like LF ones.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<int> IntIn(std::string_view text, int lo, int hi) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be the number: "50" passes, but " 50", "50%" and "+50" do not, and
  // out-of-range values give nothing either.
  if (ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

std::optional<bool> Bool(std::string_view text) {
  if (text == "yes" || text == "true" || text == "on" || text == "1") return true;
  if (text == "no" || text == "false" || text == "off" || text == "0") return false;
  return std::nullopt;
}

std::string SpeedName(int speed) {
  return speed == kFastForwardUnlimited ? "unlimited" : std::to_string(speed);
}

// A layer key: a keyboard key (or a pad button for the pad's key) or "off".
std::optional<uint32_t> LayerKey(std::string_view text, PhysicalInput::Device device) {
  // "off" gives code 0, which the layer treats as no key.
  if (text == "off") return 0u;
  auto input = ParsePhysicalInput(text);
  // A name for the other device is refused, so a pad button cannot become a keyboard layer key.
  if (!input || input->device != device) return std::nullopt;
  return input->code;
}

std::string LayerKeyName(uint32_t code, PhysicalInput::Device device) {
  return code == 0 ? "off" : PhysicalInputName({device, code});
}

// One named value of a section: how to read it onto the settings and how to
// write it from them.
struct Field {
  std::string_view section, key;
  // Returns false and leaves the settings alone when the value is not valid. The lambdas below
  // assign only after parsing succeeds, through `n && (field = *n, true)`.
  bool (*read)(std::string_view value, PlayerSettings& s);
  std::string (*write)(const PlayerSettings& s);
};

using Kb = PhysicalInput::Device;

const Field kFields[] = {
    {"sound", "music-volume",
     [](std::string_view v, PlayerSettings& s) { auto n = IntIn(v, 0, 100); return n && (s.musicVolume = *n, true); },
     [](const PlayerSettings& s) { return std::to_string(s.musicVolume); }},
    {"sound", "effect-volume",
     [](std::string_view v, PlayerSettings& s) { auto n = IntIn(v, 0, 100); return n && (s.effectVolume = *n, true); },
     [](const PlayerSettings& s) { return std::to_string(s.effectVolume); }},
    {"sound", "sound-font",
     [](std::string_view v, PlayerSettings& s) {
       // A sound font path must be empty or absolute and hold no newline, since a newline would
       // break the line format when the path is written back.
       return (v.empty() || (v[0] == '/' && v.find('\n') == std::string_view::npos)) && (s.soundFont = v, true); },
     [](const PlayerSettings& s) { return s.soundFont; }},
    {"picture", "scale",
     [](std::string_view v, PlayerSettings& s) { auto m = ParseScaleMode(v); return m && (s.scale = *m, true); },
     [](const PlayerSettings& s) { return std::string(ScaleModeName(s.scale)); }},
    {"picture", "fullscreen",
     [](std::string_view v, PlayerSettings& s) { auto b = Bool(v); return b && (s.fullscreen = *b, true); },
     [](const PlayerSettings& s) { return std::string(s.fullscreen ? "yes" : "no"); }},
    {"picture", "frame-skip",
     [](std::string_view v, PlayerSettings& s) { auto n = IntIn(v, 0, 5); return n && (s.frameSkip = *n, true); },
     [](const PlayerSettings& s) { return std::to_string(s.frameSkip); }},
    {"play", "language",
     [](std::string_view v, PlayerSettings& s) { return (v.empty() || IsLanguageName(v)) && (s.language = v, true); },
     [](const PlayerSettings& s) { return s.language; }},
    {"play", "fast-forward-speed",
     [](std::string_view v, PlayerSettings& s) { auto n = ParseFastForwardSpeed(v); return n && (s.fastForwardSpeed = *n, true); },
     [](const PlayerSettings& s) { return SpeedName(s.fastForwardSpeed); }},
    {"layer-keys", "settings",
     [](std::string_view v, PlayerSettings& s) {
       auto k = LayerKey(v, Kb::Keyboard); return k && (s.keys.settings = static_cast<uint8_t>(*k), true); },
     [](const PlayerSettings& s) { return LayerKeyName(s.keys.settings, Kb::Keyboard); }},
    {"layer-keys", "fast-forward-hold",
     [](std::string_view v, PlayerSettings& s) {
       auto k = LayerKey(v, Kb::Keyboard); return k && (s.keys.fastForwardHold = static_cast<uint8_t>(*k), true); },
     [](const PlayerSettings& s) { return LayerKeyName(s.keys.fastForwardHold, Kb::Keyboard); }},
    {"layer-keys", "fast-forward-toggle",
     [](std::string_view v, PlayerSettings& s) {
       auto k = LayerKey(v, Kb::Keyboard); return k && (s.keys.fastForwardToggle = static_cast<uint8_t>(*k), true); },
     [](const PlayerSettings& s) { return LayerKeyName(s.keys.fastForwardToggle, Kb::Keyboard); }},
    {"layer-keys", "screenshot",
     [](std::string_view v, PlayerSettings& s) {
       auto k = LayerKey(v, Kb::Keyboard); return k && (s.keys.screenshot = static_cast<uint8_t>(*k), true); },
     [](const PlayerSettings& s) { return LayerKeyName(s.keys.screenshot, Kb::Keyboard); }},
    {"layer-keys", "pad-settings",
     [](std::string_view v, PlayerSettings& s) { auto k = LayerKey(v, Kb::Pad); return k && (s.keys.padSettings = *k, true); },
     [](const PlayerSettings& s) { return LayerKeyName(s.keys.padSettings, Kb::Pad); }},
};

// Sections that hold a table instead of named values. The first mention of
// one in a file replaces the whole table, so a game's file can take
// bindings away as well as add them.
struct Table {
  std::string_view section;
  // A member pointer to the table's mapping in PlayerSettings, so one loop serves both tables.
  InputMapping PlayerSettings::*mapping;
  PhysicalInput::Device device;
};
const Table kTables[] = {{"keyboard", &PlayerSettings::keyboard, Kb::Keyboard},
                         {"pad", &PlayerSettings::pad, Kb::Pad}};
constexpr std::string_view kLauncherSection = "launcher";

void AppendTable(std::string& out, const Table& table, const PlayerSettings& s) {
  out += "\n[" + std::string(table.section) + "]\n";
  // Bindings are written in the order Set keeps, so a file read back yields the same list.
  for (const Binding& b : (s.*table.mapping).bindings)
    out += PhysicalInputName(b.from) + " = " + std::string(GameInputName(b.to)) + "\n";
}

bool Contains(const std::string& haystack, char c) { return haystack.find(c) != std::string::npos; }

}  // namespace

std::optional<GameInput> InputMapping::Find(const PhysicalInput& from) const {
  for (const Binding& b : bindings)
    if (b.from == from) return b.to;
  return std::nullopt;
}

// Keeps one binding per physical input: rebinding replaces the target in place, and a new input is
// appended.
void InputMapping::Set(const PhysicalInput& from, GameInput to) {
  for (Binding& b : bindings) {
    if (b.from == from) {
      b.to = to;
      return;
    }
  }
  bindings.push_back({from, to});
}

void InputMapping::Clear(const PhysicalInput& from) {
  std::erase_if(bindings, [&](const Binding& b) { return b.from == from; });
}

bool IsFastForwardSpeed(int speed) {
  return speed == 2 || speed == 4 || speed == 8 || speed == kFastForwardUnlimited;
}

std::optional<int> ParseFastForwardSpeed(std::string_view text) {
  if (text == "unlimited") return kFastForwardUnlimited;
  // Only 2, 4, 8 or "unlimited" pass. For example, "6" lies within 2..8 but is refused by
  // IsFastForwardSpeed.
  auto n = IntIn(text, 2, 8);
  if (!n || !IsFastForwardSpeed(*n)) return std::nullopt;
  return n;
}

bool IsLanguageName(std::string_view name) {
  // At most 32 characters drawn from ASCII letters, digits and _ - . @, such as "pt_BR.UTF-8". The
  // language field accepts the empty name separately.
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '@';
  });
}

// There is no range check, so mode must be one of the four named values.
std::string_view ScaleModeName(ScaleMode mode) { return kScaleNames[static_cast<int>(mode)]; }

std::optional<ScaleMode> ParseScaleMode(std::string_view name) {
  for (size_t i = 0; i < std::size(kScaleNames); ++i)
    if (kScaleNames[i] == name) return static_cast<ScaleMode>(i);
  return std::nullopt;
}

std::string_view GameInputName(GameInput input) { return kInputNames[static_cast<int>(input)]; }

std::optional<GameInput> ParseGameInput(std::string_view name) {
  for (int i = 0; i < kGameInputCount; ++i)
    if (kInputNames[i] == name) return static_cast<GameInput>(i);
  return std::nullopt;
}

std::string PhysicalInputName(const PhysicalInput& input) {
  static const std::vector<std::string> names = ScriptKeyNames();
  for (const std::string& name : names) {
    auto key = LookupScriptKey(name);
    const bool pad = key->device == ScriptKey::Device::Pad;
    if (pad == (input.device == PhysicalInput::Device::Pad) && key->code == input.code) return name;
  }
  // Codes that no script name covers are written as Key0x with at least two hex digits, or as
  // Pad0x with the bit in hex. ParsePhysicalInput reads both forms back.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, input.device == PhysicalInput::Device::Pad ? "Pad0x%X" : "Key0x%02X",
                input.code);
  return buffer;
}

std::optional<PhysicalInput> ParsePhysicalInput(std::string_view name) {
  // The hex forms are tried before script names. A keyboard code must be 1..0xFF and a pad code a
  // single bit no higher than 0x8000, so "Pad0x30", which has two bits, is refused.
  for (auto [prefix, device] : {std::pair{std::string_view("Key0x"), Kb::Keyboard}, {"Pad0x", Kb::Pad}}) {
    if (!name.starts_with(prefix)) continue;
    uint32_t code = 0;
    std::string_view digits = name.substr(prefix.size());
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (ec != std::errc() || end != digits.data() + digits.size() || code == 0) return std::nullopt;
    if (device == Kb::Keyboard ? code > 0xFF : (code & (code - 1)) != 0 || code > 0x8000) return std::nullopt;
    return PhysicalInput{device, code};
  }
  auto key = LookupScriptKey(name);
  // Mouse buttons have no place in the bindings and are refused.
  if (!key || key->device == ScriptKey::Device::Mouse) return std::nullopt;
  return PhysicalInput{key->device == ScriptKey::Device::Pad ? Kb::Pad : Kb::Keyboard, key->code};
}

std::string CheckSettings(const PlayerSettings& s) {
  // Only the first clash found is reported, as a sentence meant for the player.
  const std::pair<uint8_t, std::string_view> keys[] = {{s.keys.settings, "settings"},
                                                       {s.keys.fastForwardHold, "fast-forward hold"},
                                                       {s.keys.fastForwardToggle, "fast-forward toggle"},
                                                       {s.keys.screenshot, "screenshot"}};
  for (size_t i = 0; i < std::size(keys); ++i) {
    if (keys[i].first == 0) continue;
    const std::string name = PhysicalInputName({Kb::Keyboard, keys[i].first});
    for (size_t j = i + 1; j < std::size(keys); ++j)
      if (keys[j].first == keys[i].first)
        return name + " is both the " + std::string(keys[i].second) + " key and the " +
               std::string(keys[j].second) + " key";
    // A layer key never reaches the game, so a binding on it would do nothing.
    if (s.keyboard.Find({Kb::Keyboard, keys[i].first}))
      return name + " is the " + std::string(keys[i].second) + " key and cannot also stand for a game input";
  }
  if (s.keys.padSettings && s.pad.Find({Kb::Pad, s.keys.padSettings}))
    return PhysicalInputName({Kb::Pad, s.keys.padSettings}) +
           " opens the settings and cannot also stand for a game input";
  if (s.keys.settings == 0 && s.keys.padSettings == 0)
    return "the settings key and the pad's settings button cannot both be off: nothing would open the settings";
  // Confirm is reached by any key bound to it, or by one of the usual
  // confirm keys left unbound.
  bool confirm = std::any_of(s.keyboard.bindings.begin(), s.keyboard.bindings.end(),
                             [](const Binding& b) { return b.to == GameInput::Confirm; });
  // Z, Enter and Space reach the game as themselves when unbound, so any one of them left free
  // still confirms. The check fails only when all three are rebound and no key is bound to
  // Confirm.
  for (uint8_t key : {dik::kZ, dik::kEnter, dik::kSpace})
    confirm = confirm || !s.keyboard.Find({Kb::Keyboard, key});
  if (!confirm) return "no key is left that confirms";
  return {};
}

std::string GameId(std::string_view titleUtf8, std::string_view folderName) {
  // A 64-bit FNV-1a hash of title and folder name. The newline between them keeps "ab" + "c" apart
  // from "a" + "bc".
  uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&hash](std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  };
  add(titleUtf8);
  add("\n");
  add(folderName);
  char buffer[17];
  // The top 48 bits as exactly 12 hex digits, used as the game's settings file name.
  std::snprintf(buffer, sizeof buffer, "%012llx", static_cast<unsigned long long>(hash >> 16));
  return buffer;
}

fs::path CommonSettingsPath(const UserDirs& dirs) { return dirs.configHome / "lantern" / "settings.ini"; }

fs::path GameSettingsPath(const UserDirs& dirs, std::string_view gameId) {
  return dirs.configHome / "lantern" / "games" / (std::string(gameId) + ".ini");
}

std::string ApplySettingsText(std::string_view text, PlayerSettings& into) {
  // Kept so the keys can be restored if the text leaves them clashing.
  const PlayerSettings before = into;
  std::string section;
  int bad = 0, lineNumber = 0;
  std::string first;
  std::vector<std::string_view> tablesSeen;
  auto problem = [&](std::string why) {
    // Every bad line is counted, but only the first is described, with its line number.
    if (bad++ == 0) first = "line " + std::to_string(lineNumber) + ": " + why;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline is still read; the text then becomes empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        problem("a section name without its closing ']'");
        // With no valid section, the lines that follow match no table or field and are reported as
        // unknown. For example, "[sound" followed by "music-volume = 50" gives "no setting
        // 'music-volume' in []".
        section.clear();
        continue;
      }
      section = Trim(line.substr(1, line.size() - 2));
      for (const Table& t : kTables) {
        // Only the first header of a table in this text clears it, and a later [keyboard] adds to
        // the first. So a game's file that names [keyboard] starts from an empty table, not the
        // common one.
        if (t.section == section && std::find(tablesSeen.begin(), tablesSeen.end(), t.section) == tablesSeen.end()) {
          tablesSeen.push_back(t.section);
          (into.*t.mapping).bindings.clear();
        }
      }
      // Every [launcher] header empties the folder list, so only folders listed after the last
      // such header remain.
      if (section == kLauncherSection) into.gameFolders.clear();
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem("no '=' in it");
      continue;
    }
    const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    auto table = std::find_if(std::begin(kTables), std::end(kTables), [&](const Table& t) { return t.section == section; });
    if (table != std::end(kTables)) {
      auto from = ParsePhysicalInput(key);
      auto to = ParseGameInput(value);
      // The key must name an input of the table's own device, so "Pad1 = confirm" under [keyboard]
      // is refused, as is an unknown game input name.
      if (!from || from->device != table->device || !to) {
        problem("'" + std::string(line) + "' binds no " + std::string(table->section == "pad" ? "pad button" : "key") +
                " to a game input");
        continue;
      }
      (into.*table->mapping).Set(*from, *to);
      continue;
    }
    if (section == kLauncherSection && key == "folder") {
      // Folders are kept exactly as given, and relative paths are refused.
      if (value.empty() || value[0] != '/') {
        problem("a game folder must be an absolute path");
        continue;
      }
      into.gameFolders.emplace_back(value);
      continue;
    }
    auto field = std::find_if(std::begin(kFields), std::end(kFields),
                              [&](const Field& f) { return f.section == section && f.key == key; });
    if (field == std::end(kFields)) {
      problem("no setting '" + std::string(key) + "' in [" + section + "]");
      continue;
    }
    // Read into a copy so that a refused value changes nothing.
    PlayerSettings trial = into;
    if (!field->read(value, trial)) {
      problem("'" + std::string(value) + "' is no value for " + std::string(key));
      continue;
    }
    into = std::move(trial);
  }
  std::string result;
  if (bad > 0) result = std::to_string(bad) + (bad == 1 ? " damaged line" : " damaged lines") + " (" + first + ")";
  // Keys that clash are all taken back rather than guessing which to keep.
  if (std::string clash = CheckSettings(into); !clash.empty()) {
    // Only the keys and both binding tables go back to their state before this text; the other
    // values it set stay.
    into.keys = before.keys;
    into.keyboard = before.keyboard;
    into.pad = before.pad;
    result += (result.empty() ? "" : "; ") + clash + ", so the keys stay as they were";
  }
  return result;
}

std::string FormatSettings(const PlayerSettings& s, const PlayerSettings* base) {
  // With a base, only fields that differ from it are written, which gives a game's file holding
  // just its changes.
  std::string out = base ? "# Lantern: what this game changes of the player's settings (docs/settings.md)\n"
                         : "# Lantern: the player's settings (docs/settings.md)\n";
  std::string_view section;
  for (const Field& f : kFields) {
    const std::string value = f.write(s);
    if (base && f.write(*base) == value) continue;
    // A header is written whenever the section changes, so kFields must list each section's fields
    // together.
    if (f.section != section) {
      section = f.section;
      out += "\n[" + std::string(section) + "]\n";
    }
    out += std::string(f.key) + " = " + value + "\n";
  }
  // A table that differs is written whole, since reading its header replaces the entire table.
  for (const Table& t : kTables)
    if (!base || !(s.*t.mapping == (*base).*t.mapping)) AppendTable(out, t, s);
  // The launcher's folders belong to the common file only. Folders holding a newline are skipped
  // because they could not be read back as one line.
  if (!base) {
    out += "\n[" + std::string(kLauncherSection) + "]\n";
    for (const std::string& folder : s.gameFolders)
      if (!Contains(folder, '\n')) out += "folder = " + folder + "\n";
  }
  return out;
}

namespace {

// Applies one file; a warning line when it is damaged, unreadable or huge.
void ApplyFile(const fs::path& file, PlayerSettings& into, std::vector<std::string>& warnings) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file, or one whose status cannot be read, is skipped without a warning, and the
  // settings stay as they were.
  if (ec || status.type() == fs::file_type::not_found) return;
  const std::string where = "lantern: settings " + file.string() + ": ";
  if (status.type() != fs::file_type::regular) {
    warnings.push_back(where + "not a regular file; using the defaults");
    return;
  }
  const uintmax_t size = fs::file_size(file, ec);
  // The size is checked before reading and again after, since the file may change in between.
  if (!ec && size > kMaxSettingsFileBytes) {
    warnings.push_back(where + "larger than 1 MiB, so not read; using the defaults");
    return;
  }
  auto bytes = ReadWholeFile(file);
  if (!bytes || bytes->size() > kMaxSettingsFileBytes) {
    warnings.push_back(where + "cannot be read; using the defaults");
    return;
  }
  std::string problem =
      ApplySettingsText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), into);
  if (!problem.empty()) warnings.push_back(where + problem + "; what they set keeps its default");
}

bool WriteSettingsFile(const fs::path& file, const std::string& text, std::string* error) {
  std::error_code ec;
  // An error creating the folders is ignored here, and the write's result decides success.
  fs::create_directories(file.parent_path(), ec);
  WriteResult r = WriteFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!r.ok && error) *error = r.error;
  return r.ok;
}

}  // namespace

LoadedSettings LoadPlayerSettings(const fs::path& commonFile, const fs::path& gameFile) {
  LoadedSettings loaded;
  if (!commonFile.empty()) ApplyFile(commonFile, loaded.common, loaded.warnings);
  // The game's settings start as a copy of the common ones, so its file only needs its changes.
  loaded.game = loaded.common;
  if (!gameFile.empty()) ApplyFile(gameFile, loaded.game, loaded.warnings);
  return loaded;
}

bool SaveCommonSettings(const fs::path& file, const PlayerSettings& settings, std::string* error) {
  return WriteSettingsFile(file, FormatSettings(settings), error);
}

bool SaveGameSettings(const fs::path& file, const PlayerSettings& game, const PlayerSettings& common,
                      std::string* error) {
  // The texts are compared too, because FormatSettings with a base leaves out the launcher
  // folders. A game that differs from common only there has nothing of its own to write, so its
  // file is removed.
  if (game == common || (FormatSettings(game, &common) == FormatSettings(common, &common))) {
    std::error_code ec;
    // A failed removal is ignored, and the save still counts as done.
    fs::remove(file, ec);
    return true;
  }
  return WriteSettingsFile(file, FormatSettings(game, &common), error);
}

}  // namespace lantern
