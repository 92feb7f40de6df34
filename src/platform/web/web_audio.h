// The browser backend's sound: OpenAL (emscripten's, on Web Audio) playing a
// queue of short buffers that the mixer fills whenever the page gives the
// program a turn. Without Web Audio it says so once and moves the voices
// with the logic frames, like the headless device.
#pragma once

#include <array>
#include <vector>

#include "platform/kit.h"

namespace lantern::web_detail {

class WebAudioDevice final : public AudioDevice {
 public:
  ~WebAudioDevice() override;
  void Attach(Mixer* mixer) override;
  void OnLogicFrame(Mixer& mixer, int sixtieths) override;
  // Refills the buffers the browser has played.
  void TopUp();

 private:
  static constexpr int kBuffers = 6;
  static constexpr int kBufferFrames = 1024;  // 23 ms at 44.1 kHz: 139 ms queued
  void Close();
  void Fill(unsigned int buffer);

  Mixer* mixer_ = nullptr;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  unsigned int source_ = 0;
  std::array<unsigned int, kBuffers> buffers_{};
  std::vector<int16_t> samples_;
};

}  // namespace lantern::web_detail
