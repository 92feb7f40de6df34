// Fuzzes the WAV reader, and a played stream of what it accepts, with raw
// file images.
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  std::string error;
  auto stream = lantern::OpenSoundStream(image, error);
  if (!stream) return 0;
  lantern::Mixer mixer;
  int handle = mixer.Create(std::move(stream), 1);
  mixer.SetVolume(handle, 100);
  mixer.SetLoopStartMs(handle, 1);
  mixer.Play(handle, true, true);
  int16_t out[512 * 2];
  for (int i = 0; i < 4; ++i) mixer.Mix(out, 512);
  return 0;
}
