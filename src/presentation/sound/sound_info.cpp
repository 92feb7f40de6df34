/*
 * Answers engine-value items about music and background sound: the numbers come from the
 * interpreter record, and positions and lengths come from the sound functions.
 */
#include "presentation/sound/sound_info.h"

#include "presentation/sound/sound.h"
#include "runtime/runtime.h"

namespace lantern {

int32_t SoundInfo(Runtime& rt, int32_t item) {
  switch (item) {
    case 1: return rt.interpreter.musicNumber;
    case 2: return rt.interpreter.backgroundSoundNumber;
    case 3: return SoundPositionMs(rt, kSoundMusic);
    case 4: return SoundPositionMs(rt, kSoundBackground);
    case 5: return SoundLengthMs(rt, kSoundMusic);
    case 6: return SoundLengthMs(rt, kSoundBackground);
    // Any other item, such as 0 or 7, gives -1.
    default: return -1;
  }
}

}  // namespace lantern
