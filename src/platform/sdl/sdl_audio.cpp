#include "platform/sdl/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/mixer.h"

namespace lantern::sdl_detail {
namespace {

// Sound libraries below SDL (ALSA among them) print their own complaints
// while a device is looked for; the one line that says why sound is off is
// ours, so standard error is parked on /dev/null meanwhile.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

}  // namespace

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
  std::string why;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio device (") + SDL_GetError() + ")";
    } else {
      started_ = true;
      SDL_AudioSpec want{}, have{};
      want.freq = kMixRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = &SdlAudioDevice::Callback;
      want.userdata = this;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!device_) why = std::string("the audio device cannot be opened (") + SDL_GetError() + ")";
    }
  }
  if (!device_) {
    std::fprintf(stderr, "lantern: sound off: %s\n", why.c_str());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::OnLogicFrame(Mixer& mixer, int sixtieths) {
  // A playing device moves the voices itself as it pulls samples.
  if (!device_) mixer.Advance(int64_t(kMixRate) * sixtieths / 60);
}

}  // namespace lantern::sdl_detail
