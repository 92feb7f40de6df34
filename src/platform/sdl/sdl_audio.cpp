#include "platform/sdl/sdl_audio.h"

#include <cstdio>
#include <cstring>

#include "platform/audio/mixer.h"

namespace lantern::sdl_detail {

SdlAudioDevice::~SdlAudioDevice() { Close(); }

void SdlAudioDevice::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started_ = false;
  mixer_ = nullptr;
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  if (!device->mixer_) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  device->mixer_->Mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

void SdlAudioDevice::Attach(Mixer* mixer) {
  Close();
  if (!mixer) return;
  mixer_ = mixer;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "lantern: sound off: no audio device (%s)\n", SDL_GetError());
    return;
  }
  started_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    std::fprintf(stderr, "lantern: sound off: the audio device cannot be opened (%s)\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::OnLogicFrame(Mixer& mixer, int sixtieths) {
  // A playing device moves the voices itself as it pulls samples.
  if (!device_) mixer.Advance(int64_t(kMixRate) * sixtieths / 60);
}

}  // namespace lantern::sdl_detail
