/*
 * Streams the mixer's output through one OpenAL source fed by a ring of kBuffers buffers. Attach
 * opens device and context, fills and queues every buffer and starts playback; TopUp then refills
 * the buffers played since. Without a source, OnLogicFrame advances the mixer by the elapsed time
 * instead.
 */
#include "platform/web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>

#include "platform/audio/mixer.h"

namespace lantern::web_detail {

WebAudioDevice::~WebAudioDevice() { Close(); }

void WebAudioDevice::Close() {
  if (source_) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
    // The source goes first, since OpenAL does not delete buffers still queued on one.
    alDeleteBuffers(kBuffers, buffers_.data());
  }
  source_ = 0;
  if (context_) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
  }
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
  context_ = device_ = nullptr;
  mixer_ = nullptr;
}

void WebAudioDevice::Attach(Mixer* mixer) {
  Close();
  if (!mixer) return;
  mixer_ = mixer;
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  // On failure the half-opened handles are released and source_ stays 0, so OnLogicFrame takes the
  // silent path.
  if (!context || !alcMakeContextCurrent(context)) {
    std::fprintf(stderr, "lantern: sound off: this browser offers no Web Audio\n");
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    return;
  }
  device_ = device;
  context_ = context;
  alGenSources(1, &source_);
  alGenBuffers(kBuffers, buffers_.data());
  for (unsigned int b : buffers_) Fill(b);
  alSourceQueueBuffers(source_, kBuffers, buffers_.data());
  alSourcePlay(source_);
}

void WebAudioDevice::Fill(unsigned int buffer) {
  // Zeroing first lets any frames the mixer leaves unwritten play as silence.
  samples_.assign(static_cast<size_t>(kBufferFrames) * 2, 0);
  mixer_->Mix(samples_.data(), kBufferFrames);
  alBufferData(buffer, AL_FORMAT_STEREO16, samples_.data(), static_cast<ALsizei>(samples_.size() * sizeof(int16_t)),
               kMixRate);
}

void WebAudioDevice::TopUp() {
  if (!source_ || !mixer_) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    Fill(b);
    alSourceQueueBuffers(source_, 1, &b);
  }
  // A page that had no turn for a while has played everything: start again.
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(source_);
}

void WebAudioDevice::OnLogicFrame(Mixer& mixer, int sixtieths) {
  if (!source_) {
    // Multiplying before dividing keeps the fraction: at 44100 Hz, 2 sixtieths give 1470 frames.
    mixer.Advance(int64_t(kMixRate) * sixtieths / 60);
    return;
  }
  TopUp();
}

}  // namespace lantern::web_detail
