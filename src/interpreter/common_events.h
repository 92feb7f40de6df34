// The common event file `BasicData\CommonEvent.dat`: loading into the
// runtime, parsing and writing (the tool builds and dumps it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/command.h"

namespace lantern {

struct Runtime;
class Reporter;

/// Game path of the common event file.
inline constexpr const char* kCommonEventPath = "Data\\BasicData\\CommonEvent.dat";

enum class CommonEventStatus {
  Ok,        ///< read completely
  Refused,   ///< missing file, wrong section or end marker, or a damaged file
  Tampered,  ///< checksum mismatch: the caller ends the process with status 1
};

struct CommonEventParse {
  CommonEventStatus status = CommonEventStatus::Ok;
  std::string damage;  ///< UTF-8, why a damaged file was refused (empty otherwise)
};

/// Parses a whole file image into `out` (replacing it). Records read before
/// a wrong marker or damage stay in `out`. Version warnings go to
/// `reporter` when given. The checksum is verified when a seed is non-zero.
CommonEventParse ParseCommonEvents(std::span<const uint8_t> file, CommonEventList& out, Reporter* reporter);

/// Replaces `rt.commonEvents` with the game's common event file. Reports a
/// missing file with a message box and a damaged one with a message box as
/// well; the game goes on with what was read. `Tampered` must end the process.
CommonEventStatus LoadCommonEvents(Runtime& rt);

/// The file image of a common event list (scrambled when the header's seeds
/// are non-zero), byte for byte what ParseCommonEvents read.
std::vector<uint8_t> WriteCommonEvents(const CommonEventList& list);

}  // namespace lantern
