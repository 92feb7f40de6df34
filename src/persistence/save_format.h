// The save file: its records as the file holds them, and the reader and
// writer that turn a whole file into those records and back, byte for byte.
//
// The records are the file's own, fixed by the format (docs/formats/save.md),
// not the runtime's: save_state.h maps between the two. Every count and
// length is checked against the bytes left before anything is sized, so a
// damaged or foreign file is refused, never overrun.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/command.h"
#include "variables/variable_store.h"

namespace lantern {

inline constexpr size_t kSaveHeaderSize = 20;
inline constexpr uint8_t kSaveMarker = 25;
inline constexpr uint16_t kSaveVersion = 101;
/// Header bytes holding the three scramble seeds and the checksum.
inline constexpr size_t kSaveSeedOffsets[3] = {0, 3, 9};
inline constexpr size_t kSaveChecksumOffset = 2;
/// Bytes after the end marker that a load still accepts.
inline constexpr size_t kSaveTrailingSlack = 200;

/// One character: a map event, the player or a follower.
struct SaveCharacter {
  int32_t eventNumber = -2;  ///< -2 for characters that are not events
  int32_t cellX = 0, cellY = 0;
  int32_t drawOffsetY = 0;
  uint8_t erased = 0;
  int32_t tileNumber = -1;  ///< -1 when an image file is used
  std::string graphic;      ///< short string form
  int16_t opacity = 255, blendMode = 0, direction = 2, pattern = 1;
  uint8_t forcedRoute = 0, passThrough = 0;
  MoveRoute route, savedRoute;
  int16_t moveType = 0, moveSpeed = 3, moveFrequency = 3, animationSpeed = 3, routeIndex = 0,
          savedRouteIndex = 0;
  uint8_t directionFix = 0, aboveAll = 0, talking = 0;
  std::vector<int32_t> kept;

  bool operator==(const SaveCharacter&) const = default;
};

struct SaveMapBlock {
  int32_t mapNumber = 0;
  int32_t cameraX = 0, cameraY = 0;  ///< fine units
  std::string baseTileImage;
  std::array<std::string, 7> autotileImages;
  std::vector<int32_t> attributes;  ///< one byte each below version 100
  std::vector<SaveCharacter> characters;
  std::vector<int32_t> kept;

  bool operator==(const SaveMapBlock&) const = default;
};

/// The engine settings of the main event object, in file order. Numbers in
/// comments are the system variables the fields hold.
struct SaveInterpreterBlock {
  std::array<uint8_t, 2> reservedBytes{};
  int32_t playTime = 0;  // 29
  int32_t reservedValue = 0;
  int32_t music = -1, backgroundSound = -1;
  float drawRatio = 1.0f;
  int32_t frameSkipWritten = 0;            // 33
  std::array<int32_t, 9> windowValues{};   // 0, 1, 2, 3, 4, 17, 18, 19, 7
  std::array<int16_t, 9> tint{};           // current, target, start (red, green, blue each)
  int16_t tintRemaining = -1, tintDuration = 0;
  std::array<int16_t, 3> flashColor{};
  int16_t flashRemaining = 0, flashDuration = 0;
  std::array<int32_t, 9> sceneValues{};    // 8, 66, 67, 68, 61, 62, 63, 64, 65
  uint8_t ownMovement = 0;
  int16_t playerShadow = 0;                // 36
  int32_t keyRepeatDelay = 16, keyRepeatInterval = 5;  // 15, 16
  std::array<int16_t, 2> messageLayout{};  // 5, 6
  std::array<int16_t, 2> textEntryPosition{};  // 40, 41
  std::array<int32_t, 3> messageValues{};  // 9, 11, 10
  uint8_t choicePlacement = 1;             // 14
  int32_t legacyExtra = 0;                 ///< only at version 96 and below
  int32_t cameraLock = 0;
  int32_t textShadow = 0;                  // 21, above version 97
  int32_t mouseOperation = 0;              // 73, above version 97
  // From version 100:
  std::array<int32_t, 2> transitionNumbers{};
  uint8_t transitionFlag = 0;
  std::vector<std::string> partyGraphics;  ///< bare string form
  std::vector<int32_t> followerSettings;   // 87 onward
  int32_t choiceCursorBlend = 0;           // 22
  int32_t panoramaDivisor = 0, fogDivisor = 0;
  int32_t confirmRepeat = 0, cancelRepeat = 0;  // 59, 60
  // From version 101: keyboard code and pad bit of buttons 1, 2, 3.
  std::array<int32_t, 6> keyConfig{144, 0x10, 145, 0x20, 146, 0x40};

  bool operator==(const SaveInterpreterBlock&) const = default;
};

struct SaveVariableBlock {
  uint32_t randomState = 0;
  VariableStore store;  ///< its map override is not saved

  bool operator==(const SaveVariableBlock& o) const;
};

struct SavePartyBlock {
  SaveCharacter player;
  std::vector<SaveCharacter> followers;
  uint8_t reserved = 0;
  uint8_t playerStepped = 0;
  std::vector<int32_t> stepHistory;  ///< newest first

  bool operator==(const SavePartyBlock&) const = default;
};

/// A picture keeps the targets of its changing properties and the change in
/// progress; start values are not stored.
struct SavePicture {
  int32_t number = 0;
  uint8_t erasing = 0, removed = 0;
  int16_t anchor = 0;
  uint8_t text = 0, window = 0;
  std::string name;  ///< the text of a text picture, otherwise the image file name
  int32_t x = 0, y = 0;
  int32_t splitAcross = 1, splitDown = 1;
  int32_t pattern = 0, opacity = 255, blendMode = 0;
  int32_t remaining = 0, duration = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0;
  std::array<int32_t, 3> tint{100, 100, 100}, tintStart{100, 100, 100};

  bool operator==(const SavePicture&) const = default;
};

struct SaveChangeableBlock {
  uint8_t lead = 111;
  std::vector<TypeData> types;  ///< written with the naming mode (head −2) by the game

  bool operator==(const SaveChangeableBlock& o) const;
};

/// Replay entry codes: 1..240 an input run of that many frames, 250 the start
/// seed, 251 a save checkpoint.
struct ReplayEntry {
  uint8_t code = 0;
  int32_t value = 0;
  bool operator==(const ReplayEntry&) const = default;
};
inline constexpr uint8_t kReplayMaxRun = 240;
inline constexpr uint8_t kReplayStartSeed = 250;
inline constexpr uint8_t kReplayCheckpoint = 251;
/// A replay log holds at most 24 hours of frames at 60 a second, and as many
/// entries: a save with a longer one counts as damaged, and recording stops
/// there (the replay of a longer play ends early).
inline constexpr int64_t kReplayMaxFrames = int64_t{24} * 60 * 60 * 60;
inline constexpr size_t kReplayMaxEntries = static_cast<size_t>(kReplayMaxFrames);

/// The entries of a replay log in the file's own encoding: each entry's code
/// byte, then one value byte for an input run (codes below 250) or four
/// (little-endian) for the start seed, a checkpoint and the other high codes.
/// Most entries take two bytes, where a record of code and value takes eight.
class ReplayEntries {
 public:
  ReplayEntries() = default;
  ReplayEntries(std::initializer_list<ReplayEntry> entries) {
    for (const ReplayEntry& e : entries) push_back(e);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  /// Frames the input runs add up to.
  int64_t Frames() const { return frames_; }
  /// The entries as the file holds them.
  std::span<const uint8_t> Bytes() const { return bytes_; }

  /// Appends an entry; an input run keeps the low byte of its value.
  void push_back(ReplayEntry e);
  /// The entry at byte offset `at` (0, or an offset `Next` gave).
  ReplayEntry At(size_t at) const;
  size_t Next(size_t at) const { return at + EntryBytes(bytes_[at]); }
  ReplayEntry front() const { return At(0); }
  ReplayEntry back() const { return At(last_); }
  std::vector<ReplayEntry> ToVector() const;

  /// Takes `count` entries from the front of `bytes` (the file's encoding):
  /// the number of bytes they take, or nothing (and the log left as it was)
  /// when they run past its end or beyond the limits above.
  std::optional<size_t> Read(std::span<const uint8_t> bytes, size_t count);

  static constexpr size_t EntryBytes(uint8_t code) { return code < kReplayStartSeed ? 2 : 5; }
  bool operator==(const ReplayEntries& o) const { return count_ == o.count_ && bytes_ == o.bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
  size_t last_ = 0;  ///< byte offset of the last entry
  int64_t frames_ = 0;
};

struct SaveFile {
  /// Noise, with the seeds at 0, 3 and 9 and the checksum at 2; 6 and 8 are 0.
  std::array<uint8_t, kSaveHeaderSize> header{};
  uint8_t startMarker = kSaveMarker;
  std::string title;  ///< the game's title (Shift-JIS)
  uint16_t version = kSaveVersion;
  SaveMapBlock map;
  SaveInterpreterBlock interpreter;
  SaveVariableBlock variables;
  SavePartyBlock party;
  std::vector<SavePicture> pictures;
  SaveChangeableBlock changeable;
  uint8_t replayLead = 1;
  ReplayEntries replay;
  uint8_t endMarker = kSaveMarker;
  std::vector<uint8_t> trailing;  ///< bytes after the end marker (kept, never checked)

  std::array<uint8_t, 3> Seeds() const { return {header[0], header[3], header[9]}; }
  bool operator==(const SaveFile&) const = default;
};

enum class SaveReadStatus {
  Ok,
  Short,           ///< no byte at the start marker, or the title runs past the end
  BadStartMarker,
  Damaged,         ///< a block ran past the end or held an impossible count
  BadEndMarker,    ///< blocks read, but the end marker is missing or wrong, or too much follows
  ChecksumFailed,  ///< everything read, but the sum of the body does not match
};

/// How far a read got: the title is known from `Damaged` on.
struct SaveReadResult {
  SaveReadStatus status = SaveReadStatus::Ok;
  bool titleRead = false;
  bool Ok() const { return status == SaveReadStatus::Ok; }
};

/// Reads a whole save file. The checksum is verified only when a seed is
/// non-zero. Fields the file's version lacks keep their defaults. On failure
/// `out` holds what was read up to the damage (use it only for the title).
SaveReadResult ReadSaveFile(std::span<const uint8_t> bytes, SaveFile& out);
/// The same, unscrambling `bytes` in place instead of in a copy.
SaveReadResult ReadSaveFile(std::vector<uint8_t>&& bytes, SaveFile& out);

/// The title of a save without reading the rest; false when the file is too
/// short or its start marker is wrong.
bool ReadSaveTitle(std::span<const uint8_t> bytes, std::string& title, uint16_t& version);

/// Writes `file` with its header, its version's layout, the checksum of the
/// body and the body scrambled with the header's seeds. Fails (empty result,
/// `error` set) when a count or a length does not fit its field: the file
/// would not read back.
std::vector<uint8_t> WriteSaveFile(const SaveFile& file, std::string* error = nullptr);

/// A fresh header: noise from the save generator seeded with `seconds`, three
/// seeds not all 0, bytes 6 and 8 zero (the checksum is filled by the writer).
std::array<uint8_t, kSaveHeaderSize> MakeSaveHeader(uint32_t seconds);

}  // namespace lantern
