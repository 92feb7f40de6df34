/*
 * Moves the mixer forward by each logic frame's duration, without output.
 */
#include "platform/headless/null_audio.h"

#include "platform/audio/mixer.h"

namespace lantern {

void NullAudioDevice::OnLogicFrame(Mixer& mixer, int sixtieths) {
  mixer.Advance(int64_t(kMixRate) * sixtieths / 60);
}

}  // namespace lantern
