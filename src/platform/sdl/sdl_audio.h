// The SDL audio device: 44.1 kHz stereo output fed by the mixer from SDL's
// audio thread. Without a usable device it says why once on standard error
// and moves the voices with the logic frames, like the headless device.
#pragma once

#include <SDL.h>

#include "platform/kit.h"

namespace lantern::sdl_detail {

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override;
  void Attach(Mixer* mixer) override;
  void OnLogicFrame(Mixer& mixer, int sixtieths) override;

 private:
  void Close();
  static void Callback(void* self, Uint8* stream, int bytes);

  Mixer* mixer_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
};

}  // namespace lantern::sdl_detail
