// The sound command (140): play, stop, preload and release music,
// background sound and sound effects.
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "presentation/sound/sound.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

enum SoundOperation { kPlay = 0, kPreload = 1, kRelease = 2 };
constexpr int32_t kIgnoredNumber = -2;

// Element 1 packs the operation (bits 0-3), the kind (4-7), a literal number (8-23) and the
// number's source (24-27). Source 0 uses the literal, source 1 reads element 3 through
// ReadInteger, and any other source leaves -1.
StepResult Sound(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const uint32_t word = static_cast<uint32_t>(Int(c, 1));
  const int operation = word & 0xF;
  const int kind = (word >> 4) & 0xF;
  const uint32_t source = (word >> 24) & 0xF;
  // Kinds above 2 name no sound table.
  if (kind >= kSoundKinds) return StepResult::Continue;
  int32_t number = -1;
  if (source == 0) number = static_cast<int32_t>((word >> 8) & 0xFFFF);
  else if (source == 1) number = ReadInteger(rt, in, Int(c, 3));
  // A variable source that yields -1 makes release do nothing, whereas a -1 from any other source
  // is still passed to ReleaseSound.
  if (operation == kRelease && source == 1 && number == -1) return StepResult::Continue;
  const int32_t start = c.ints.size() >= 5 ? ReadInteger(rt, in, Int(c, 4)) : 0;
  switch (operation) {
    case kPlay:
      // The number -2 skips play and preload, but release still receives it. Element 2 is read
      // through ReadInteger only when playing.
      if (number != kIgnoredNumber) SoundControl(rt, kind, number, ReadInteger(rt, in, Int(c, 2)), start);
      break;
    case kPreload:
      if (number != kIgnoredNumber) PreloadSound(rt, kind, number);
      break;
    case kRelease:
      ReleaseSound(rt, kind, number);
      break;
    default:
      break;
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {140, "Sound", Sound},
};

}  // namespace

std::span<const CommandEntry> SoundCommands() { return kEntries; }

}  // namespace lantern
