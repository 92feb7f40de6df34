#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

// Effects are decoded in full; longer ones (10 minutes) are cut there.
constexpr int64_t kMaxDecodedFrames = int64_t(kMixRate) * 600;
constexpr int kChunkFrames = 4096;

struct Voice {
  bool playing = false;
  bool loop = false;
  int64_t index = 0;  // source frame
  double frac = 0;    // position between `index` and the next frame
};

struct Sound {
  std::unique_ptr<SoundStream> stream;  // null once decoded in full
  Pcm pcm;                              // the decoded sound, or the stream's window
  int64_t windowStart = 0;              // stream: source frame of pcm's first frame
  int rate = kMixRate;
  int64_t frames = -1;
  int playRate = kMixRate;
  int64_t loopStart = 0;
  float gain = 0;
  std::vector<Voice> voices;
  uint64_t playSerial = 0;               // for reusing the oldest play
  std::vector<uint64_t> startedAt;

  bool Streaming() const { return stream != nullptr; }
  double Step() const { return double(playRate) / kMixRate; }
  int64_t LoopStart() const { return frames > 0 ? std::clamp<int64_t>(loopStart, 0, frames - 1) : loopStart; }
};

// Makes sure the stream window holds `index`; false at the end of the data.
bool Fill(Sound& s, int64_t index) {
  int64_t windowEnd = s.windowStart + s.pcm.Frames();
  if (index >= s.windowStart && index < windowEnd) return true;
  if (index != windowEnd && !s.stream->Seek(index)) return false;
  s.windowStart = index;
  s.pcm.samples.resize(kChunkFrames * 2);
  int got = std::max(0, s.stream->Read(s.pcm.samples.data(), kChunkFrames));
  s.pcm.samples.resize(static_cast<size_t>(got) * 2);
  return got > 0;
}

// Sends a looping voice back to the loop start (or, for a stream that
// cannot go there, to the beginning); false when there is nothing to play.
bool Restart(Sound& s, Voice& v) {
  if (!v.loop || s.frames == 0) return false;
  v.index = s.LoopStart();
  if (!s.Streaming()) return true;
  if (Fill(s, v.index)) return true;
  v.index = 0;
  return Fill(s, 0);
}

// Moves a voice to the next frame; false once it ends.
bool NextFrame(Sound& s, Voice& v) {
  ++v.index;
  bool atEnd = s.frames >= 0 && v.index >= s.frames;
  if (!atEnd && s.Streaming() && !Fill(s, v.index)) atEnd = true;
  return !atEnd || Restart(s, v);
}

void MixVoice(Sound& s, Voice& v, int32_t* acc, int frames) {
  const double step = s.Step();
  const float gain = s.gain;
  // At the end already (an empty sound, or a position set past the end).
  if ((s.Streaming() ? !Fill(s, v.index) : v.index >= s.frames) && !Restart(s, v)) {
    v.playing = false;
    return;
  }
  for (int f = 0; f < frames; ++f) {
    int64_t i = v.index - s.windowStart;
    const int16_t* a = &s.pcm.samples[static_cast<size_t>(i) * 2];
    const int16_t* b = i + 1 < s.pcm.Frames() ? a + 2 : a;
    float t = static_cast<float>(v.frac);
    acc[f * 2] += static_cast<int32_t>((a[0] + (b[0] - a[0]) * t) * gain);
    acc[f * 2 + 1] += static_cast<int32_t>((a[1] + (b[1] - a[1]) * t) * gain);
    v.frac += step;
    while (v.frac >= 1.0) {
      v.frac -= 1.0;
      if (!NextFrame(s, v)) {
        v.playing = false;
        return;
      }
    }
  }
}

// Moves a voice without reading data (the headless device).
void AdvanceVoice(Sound& s, Voice& v, int64_t frames) {
  double moved = v.frac + static_cast<double>(frames) * s.Step();
  int64_t whole = static_cast<int64_t>(moved);
  v.frac = moved - static_cast<double>(whole);
  v.index += whole;
  if (s.frames < 0 || v.index < s.frames) return;
  if (!v.loop) {
    v.playing = false;
    v.index = s.frames;
    return;
  }
  int64_t start = s.LoopStart();
  int64_t span = s.frames - start;
  v.index = span > 0 ? start + (v.index - s.frames) % span : start;
}

}  // namespace

struct Mixer::Impl {
  mutable std::mutex lock;
  std::map<int, Sound> sounds;
  int nextHandle = 1;
  std::vector<int32_t> acc;

  Sound* Find(int handle) {
    auto it = sounds.find(handle);
    return it == sounds.end() ? nullptr : &it->second;
  }
  const Sound* Find(int handle) const {
    auto it = sounds.find(handle);
    return it == sounds.end() ? nullptr : &it->second;
  }
};

Mixer::Mixer() : impl_(std::make_unique<Impl>()) {}
Mixer::~Mixer() = default;

int Mixer::Create(std::unique_ptr<SoundStream> stream, int buffers) {
  if (!stream) return 0;
  Sound s;
  s.rate = std::clamp(stream->Rate(), 1000, 384000);
  s.playRate = s.rate;
  buffers = std::clamp(buffers, 1, 16);
  if (buffers > 1) {
    s.pcm = DecodeAll(*stream, kMaxDecodedFrames);
    s.frames = s.pcm.Frames();
  } else {
    s.frames = stream->Frames();
    s.stream = std::move(stream);
  }
  s.voices.resize(static_cast<size_t>(buffers));
  s.startedAt.resize(static_cast<size_t>(buffers));
  std::lock_guard g(impl_->lock);
  int handle = impl_->nextHandle++;
  if (impl_->nextHandle <= 0) impl_->nextHandle = 1;
  impl_->sounds.emplace(handle, std::move(s));
  return handle;
}

void Mixer::Delete(int handle) {
  std::unique_ptr<SoundStream> dying;  // closed outside the lock
  std::lock_guard g(impl_->lock);
  auto it = impl_->sounds.find(handle);
  if (it == impl_->sounds.end()) return;
  dying = std::move(it->second.stream);
  impl_->sounds.erase(it);
}

void Mixer::DeleteAll() {
  std::map<int, Sound> dying;
  std::lock_guard g(impl_->lock);
  dying.swap(impl_->sounds);
}

bool Mixer::Exists(int handle) const {
  std::lock_guard g(impl_->lock);
  return impl_->Find(handle) != nullptr;
}

int Mixer::Count() const {
  std::lock_guard g(impl_->lock);
  return static_cast<int>(impl_->sounds.size());
}

void Mixer::Play(int handle, bool loop, bool fromStart) {
  std::lock_guard g(impl_->lock);
  Sound* s = impl_->Find(handle);
  if (!s) return;
  size_t pick = 0;
  if (s->voices.size() > 1 && fromStart) {
    // A free buffer, or else the one that started longest ago.
    for (size_t i = 0; i < s->voices.size(); ++i) {
      if (!s->voices[i].playing) {
        pick = i;
        break;
      }
      if (s->startedAt[i] < s->startedAt[pick]) pick = i;
    }
  }
  Voice& v = s->voices[pick];
  if (fromStart || (s->frames >= 0 && v.index >= s->frames)) {
    v.index = 0;
    v.frac = 0;
  }
  v.loop = loop;
  v.playing = true;
  s->startedAt[pick] = ++s->playSerial;
}

void Mixer::Stop(int handle) {
  std::lock_guard g(impl_->lock);
  if (Sound* s = impl_->Find(handle))
    for (Voice& v : s->voices) v.playing = false;
}

bool Mixer::IsPlaying(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  if (!s) return false;
  return std::any_of(s->voices.begin(), s->voices.end(), [](const Voice& v) { return v.playing; });
}

void Mixer::SetVolume(int handle, double percent) {
  std::lock_guard g(impl_->lock);
  if (Sound* s = impl_->Find(handle)) {
    if (!(percent == percent)) percent = 0;  // NaN
    s->gain = static_cast<float>(std::clamp(percent, 0.0, 100.0) / 100.0);
  }
}

double Mixer::Level(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  return s ? s->gain : -1.0;
}

int Mixer::Frequency(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  return s ? s->rate : -1;
}

void Mixer::SetFrequency(int handle, int hz) {
  std::lock_guard g(impl_->lock);
  if (Sound* s = impl_->Find(handle)) s->playRate = hz < 0 ? s->rate : std::clamp(hz, 100, 384000 * 4);
}

void Mixer::SetLoopStartMs(int handle, int64_t ms) {
  std::lock_guard g(impl_->lock);
  if (Sound* s = impl_->Find(handle)) s->loopStart = std::clamp<int64_t>(ms, 0, int64_t(1) << 40) * s->rate / 1000;
}

void Mixer::SetPositionMs(int handle, int64_t ms) {
  std::lock_guard g(impl_->lock);
  Sound* s = impl_->Find(handle);
  if (!s) return;
  int64_t frame = std::clamp<int64_t>(ms, 0, int64_t(1) << 40) * s->rate / 1000;
  if (s->frames >= 0) frame = std::min(frame, s->frames);
  s->voices[0].index = frame;
  s->voices[0].frac = 0;
}

int64_t Mixer::PositionMs(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  if (!s) return -1;
  size_t latest = 0;
  for (size_t i = 1; i < s->voices.size(); ++i)
    if (s->startedAt[i] > s->startedAt[latest]) latest = i;
  return s->voices[latest].index * 1000 / s->rate;
}

int64_t Mixer::LengthMs(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  if (!s || s->frames < 0) return -1;
  return s->frames * 1000 / s->rate;
}

void Mixer::Mix(int16_t* out, int frames) {
  std::lock_guard g(impl_->lock);
  impl_->acc.assign(static_cast<size_t>(frames) * 2, 0);
  for (auto& [handle, s] : impl_->sounds) {
    if (s.gain <= 0.0f) {
      // Silent voices still move on, without the cost of mixing.
      for (Voice& v : s.voices)
        if (v.playing && !s.Streaming()) AdvanceVoice(s, v, frames);
      if (!s.Streaming()) continue;
    }
    for (Voice& v : s.voices)
      if (v.playing) MixVoice(s, v, impl_->acc.data(), frames);
  }
  for (size_t i = 0; i < impl_->acc.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(impl_->acc[i], -32768, 32767));
}

void Mixer::Advance(int64_t frames) {
  std::lock_guard g(impl_->lock);
  for (auto& [handle, s] : impl_->sounds)
    for (Voice& v : s.voices)
      if (v.playing) AdvanceVoice(s, v, frames);
}

}  // namespace lantern
