// Event commands, movement routes and common events: the script data that
// the interpreter runs, and their byte encoding shared by the common event
// file, map files and save files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lantern {

/// One step of a movement route.
struct MoveStep {
  uint8_t code = 0;
  std::vector<int32_t> args;  ///< at most 255
  std::string text;           ///< at most 254 bytes

  bool operator==(const MoveStep&) const = default;
};

/// A movement program handed to a character.
struct MoveRoute {
  uint8_t moveType = 0;
  uint8_t animationSpeed = 0;
  uint8_t moveSpeed = 0;
  uint8_t moveFrequency = 0;
  uint8_t optionBits = 0;
  uint8_t routeFlags = 0;
  std::vector<MoveStep> steps;  ///< at most kMaxRouteSteps

  bool operator==(const MoveRoute&) const = default;
};

inline constexpr int32_t kMaxRouteSteps = 65536;

/// One event command. `ints[0]` is the command code, the rest its integer
/// arguments. Strings are Shift-JIS text (stored bytes up to the first zero).
struct EventCommand {
  std::vector<int32_t> ints;
  int8_t indent = 0;
  std::vector<std::string> strings;
  std::optional<MoveRoute> route;

  /// The command code; 0 for a command without integers.
  int32_t Code() const { return ints.empty() ? 0 : ints[0]; }
  bool operator==(const EventCommand&) const = default;
};

/// Integer argument i of a command (i = 0 is the code); 0 when absent.
inline int32_t Int(const EventCommand& c, size_t i) { return i < c.ints.size() ? c.ints[i] : 0; }
/// String argument i of a command; the empty string when absent.
const std::string& Str(const EventCommand& c, size_t i);

using CommandList = std::vector<EventCommand>;

/// An immutable command list shared by value: copying a Script is cheap, so
/// starting an event never copies its commands. Compared by content.
class Script {
 public:
  Script() = default;
  Script(CommandList list);  // NOLINT: implicit on purpose, scripts are built from lists
  const CommandList& List() const;
  size_t size() const { return list_ ? list_->size() : 0; }
  bool empty() const { return size() == 0; }
  const EventCommand& operator[](size_t i) const { return (*list_)[i]; }
  CommandList::const_iterator begin() const { return List().begin(); }
  CommandList::const_iterator end() const { return List().end(); }
  /// True when both refer to the same stored list (not a content compare).
  bool SameAs(const Script& other) const { return list_ == other.list_; }
  bool operator==(const Script& other) const { return List() == other.List(); }

 private:
  std::shared_ptr<const CommandList> list_;
};

/// Trigger kinds of a common event (low 4 bits of `trigger`).
enum class TriggerKind : uint8_t { Called = 0, AutoStart = 1, Parallel = 2, ParallelAlways = 3 };

/// One common event. Fields from `extra1` on are editor settings: loaded,
/// copied and written back, never interpreted.
struct CommonEvent {
  int32_t number = 0;
  std::string name;
  uint8_t trigger = 0x20;
  int32_t conditionVariable = 2000000;
  int32_t conditionValue = 0;
  uint8_t extra1 = 0;
  uint8_t extra2 = 0;
  Script commands = Script(CommandList(1));
  std::vector<uint8_t> settingBytes = {0};
  std::string note;
  std::vector<std::string> labelTexts = std::vector<std::string>(10);
  std::vector<uint8_t> labelBytes = std::vector<uint8_t>(10);
  std::vector<std::vector<std::string>> choiceTexts = std::vector<std::vector<std::string>>(10);
  std::vector<std::vector<int32_t>> choiceNumbers = std::vector<std::vector<int32_t>>(10);
  std::vector<int32_t> defaultNumbers = std::vector<int32_t>(5);

  /// How the record was stored, kept so that a file is written back byte for
  /// byte. A count of -1 writes the whole list.
  struct Shape {
    uint8_t recordMarker = 0xA0;
    std::optional<int32_t> fileNumber;  ///< number stored in the file; none = position
    uint8_t layoutMarker = 0x8F;        ///< 0x8E ends the record after the note
    uint8_t endMarker = 0x8F;
    int32_t settingByteCount = -1;
    int32_t labelTextCount = -1;
    int32_t labelByteCount = -1;
    int32_t choiceTextCount = -1;
    int32_t choiceNumberCount = -1;
    int32_t defaultNumberCount = -1;
    bool operator==(const Shape&) const = default;
  } shape;

  TriggerKind Kind() const { return static_cast<TriggerKind>(trigger & 0x0F); }
  /// The condition operator: high 4 bits of `trigger` taken as a signed byte
  /// (negative for 0x80 and above, which no operator matches).
  int Operator() const { return static_cast<int8_t>(trigger) >> 4; }
  bool operator==(const CommonEvent&) const = default;
};

/// The common event list, indexed by common-event number; replaced as a
/// whole by each load.
struct CommonEventList {
  std::vector<CommonEvent> events;
  /// The 10-byte file header (seeds at 0, 3, 9; checksum byte at 2), kept
  /// for writing the file back.
  std::array<uint8_t, 10> header{};

  int32_t Count() const { return static_cast<int32_t>(events.size()); }
  /// The event with that number, or null when there is none.
  const CommonEvent* Find(int32_t number) const {
    return number >= 0 && number < Count() ? &events[static_cast<size_t>(number)] : nullptr;
  }
};

}  // namespace lantern
