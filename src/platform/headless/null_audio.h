// The audio device without output: the voices move with the logic frames,
// so positions and ends are exactly those a real device would reach.
#pragma once

#include "platform/kit.h"

namespace lantern {

class NullAudioDevice final : public AudioDevice {
 public:
  void Attach(Mixer* mixer) override {}
  void OnLogicFrame(Mixer& mixer, int sixtieths) override;
};

}  // namespace lantern
