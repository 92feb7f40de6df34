#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

constexpr int kChunkFrames = 4096;

struct Voice {
  bool playing = false;
  bool loop = false;
  int64_t index = 0;  // source frame
  double frac = 0;    // position between `index` and the next frame
  // A streamed sound: this play's decoder and the part of it in memory.
  std::unique_ptr<SoundStream> stream;
  Pcm window;
  int64_t windowStart = 0;  // source frame of the window's first frame
};

struct Sound {
  bool streamed = false;
  Pcm pcm;  // the sound decoded in full, when not streamed
  int rate = kMixRate;
  int64_t frames = -1;
  int playRate = kMixRate;
  int64_t loopStart = 0;
  float gain = 0;
  MixGroup group = MixGroup::Music;
  std::vector<Voice> voices;
  uint64_t playSerial = 0;  // for reusing the oldest play
  std::vector<uint64_t> startedAt;
  uint64_t lastUsed = 0;  // the mixer's serial at its creation or last play

  double Step() const { return double(playRate) / kMixRate; }
  int64_t LoopStart() const { return frames > 0 ? std::clamp<int64_t>(loopStart, 0, frames - 1) : loopStart; }
  int64_t DecodedBytes() const { return static_cast<int64_t>(pcm.samples.size() * sizeof(int16_t)); }
  bool Playing() const {
    return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.playing; });
  }
  const Pcm& Data(const Voice& v) const { return streamed ? v.window : pcm; }
  int64_t DataStart(const Voice& v) const { return streamed ? v.windowStart : 0; }
};

bool DecodesWhole(const SoundStream& stream) {
  if (stream.Synthesized()) return false;
  return stream.InMemory() || (stream.Frames() >= 0 && stream.Frames() <= int64_t{kWholeEffectSeconds} * stream.Rate());
}

int ClampRate(int rate) { return std::clamp(rate, 1000, 384000); }

// Makes sure the voice's stream window holds `index`; false at the end of
// the data.
bool Fill(Voice& v, int64_t index) {
  int64_t windowEnd = v.windowStart + v.window.Frames();
  if (index >= v.windowStart && index < windowEnd) return true;
  if (index != windowEnd && !v.stream->Seek(index)) return false;
  v.windowStart = index;
  v.window.samples.resize(kChunkFrames * 2);
  int got = std::max(0, v.stream->Read(v.window.samples.data(), kChunkFrames));
  v.window.samples.resize(static_cast<size_t>(got) * 2);
  return got > 0;
}

// Sends a looping voice back to the loop start (or, for a stream that
// cannot go there, to the beginning); false when there is nothing to play.
bool Restart(Sound& s, Voice& v) {
  if (!v.loop || s.frames == 0) return false;
  v.index = s.LoopStart();
  if (!s.streamed) return true;
  if (Fill(v, v.index)) return true;
  v.index = 0;
  return Fill(v, 0);
}

// Moves a voice to the next frame; false once it ends.
bool NextFrame(Sound& s, Voice& v) {
  ++v.index;
  bool atEnd = s.frames >= 0 && v.index >= s.frames;
  if (!atEnd && s.streamed && !Fill(v, v.index)) atEnd = true;
  return !atEnd || Restart(s, v);
}

void MixVoice(Sound& s, Voice& v, float gain, int32_t* acc, int frames) {
  // A stream that is not ready yet starts where it is once it is.
  if (s.streamed && !v.stream->Ready()) return;
  const double step = s.Step();
  // At the end already (an empty sound, or a position set past the end).
  if ((s.streamed ? !Fill(v, v.index) : v.index >= s.frames) && !Restart(s, v)) {
    v.playing = false;
    return;
  }
  const Pcm& data = s.Data(v);
  for (int f = 0; f < frames; ++f) {
    int64_t i = v.index - s.DataStart(v);
    const int16_t* a = &data.samples[static_cast<size_t>(i) * 2];
    const int16_t* b = i + 1 < data.Frames() ? a + 2 : a;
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

// A free buffer, or else the one that started longest ago.
size_t PickVoice(const Sound& s, bool fromStart) {
  size_t pick = 0;
  if (s.voices.size() > 1 && fromStart) {
    for (size_t i = 0; i < s.voices.size(); ++i) {
      if (!s.voices[i].playing) return i;
      if (s.startedAt[i] < s.startedAt[pick]) pick = i;
    }
  }
  return pick;
}

}  // namespace

bool EffectIsCut(const SoundStream& stream) {
  return stream.Frames() > int64_t{kMaxEffectSeconds} * ClampRate(stream.Rate());
}

struct Mixer::Impl {
  mutable std::mutex lock;
  std::map<int, Sound> sounds;
  int nextHandle = 1;
  uint64_t useSerial = 0;
  int64_t decodedBudget = kDecodedBudgetBytes;
  std::array<float, 2> groupGain = {1.0f, 1.0f};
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

int Mixer::Create(std::unique_ptr<SoundStream> stream, int buffers, MixGroup group) {
  if (!stream) return 0;
  Sound s;
  s.group = group;
  s.rate = ClampRate(stream->Rate());
  s.playRate = s.rate;
  buffers = std::clamp(buffers, 1, 16);
  s.streamed = buffers == 1 || !DecodesWhole(*stream);
  s.frames = stream->Frames();
  if (buffers > 1) {
    // An effect of unknown length counts as the longest allowed.
    const int64_t limit = int64_t{kMaxEffectSeconds} * s.rate;
    s.frames = s.frames < 0 ? limit : std::min(s.frames, limit);
    if (!s.streamed) {
      s.pcm = DecodeAll(*stream, limit);
      s.frames = s.pcm.Frames();
    }
  }
  s.voices.resize(static_cast<size_t>(buffers));
  s.startedAt.resize(static_cast<size_t>(buffers));
  if (s.streamed) s.voices[0].stream = std::move(stream);
  std::lock_guard g(impl_->lock);
  int handle = impl_->nextHandle++;
  if (impl_->nextHandle <= 0) impl_->nextHandle = 1;
  s.lastUsed = ++impl_->useSerial;
  impl_->sounds.emplace(handle, std::move(s));
  return handle;
}

void Mixer::Delete(int handle) {
  Sound dying;  // its decoders close outside the lock
  std::lock_guard g(impl_->lock);
  auto it = impl_->sounds.find(handle);
  if (it == impl_->sounds.end()) return;
  dying = std::move(it->second);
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
  std::unique_ptr<SoundStream> fresh;  // declared first: a spare closes outside the lock
  std::unique_lock g(impl_->lock);
  Sound* s = impl_->Find(handle);
  if (!s) return;
  size_t pick = PickVoice(*s, fromStart);
  if (s->streamed && !s->voices[pick].stream) {
    // A further play of a streamed effect needs a decoder of its own; the
    // device goes on mixing while it opens. Only the caller's thread
    // deletes sounds, so the first play's stream stays.
    const SoundStream* first = s->voices[0].stream.get();
    g.unlock();
    fresh = first->Reopen();
    g.lock();
    s = impl_->Find(handle);
    if (!s) return;
    if (fresh) s->voices[pick].stream = std::move(fresh);
    else pick = 0;  // cannot overlap: the first play starts again
  }
  Voice& v = s->voices[pick];
  if (fromStart || (s->frames >= 0 && v.index >= s->frames)) {
    v.index = 0;
    v.frac = 0;
  }
  v.loop = loop;
  v.playing = true;
  s->startedAt[pick] = ++s->playSerial;
  s->lastUsed = ++impl_->useSerial;
}

void Mixer::Stop(int handle) {
  std::lock_guard g(impl_->lock);
  if (Sound* s = impl_->Find(handle))
    for (Voice& v : s->voices) v.playing = false;
}

bool Mixer::IsPlaying(int handle) const {
  std::lock_guard g(impl_->lock);
  const Sound* s = impl_->Find(handle);
  return s && s->Playing();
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

void Mixer::SetGroupGain(MixGroup group, double gain) {
  if (!(gain == gain)) gain = 0;  // NaN
  std::lock_guard g(impl_->lock);
  impl_->groupGain[static_cast<size_t>(group)] = static_cast<float>(std::clamp(gain, 0.0, 1.0));
}

double Mixer::GroupGain(MixGroup group) const {
  std::lock_guard g(impl_->lock);
  return impl_->groupGain[static_cast<size_t>(group)];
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

int64_t Mixer::DecodedBytes() const {
  std::lock_guard g(impl_->lock);
  int64_t total = 0;
  for (const auto& [handle, s] : impl_->sounds) total += s.DecodedBytes();
  return total;
}

void Mixer::SetDecodedBudget(int64_t bytes) {
  std::lock_guard g(impl_->lock);
  impl_->decodedBudget = std::max<int64_t>(0, bytes);
}

std::vector<int> Mixer::TrimDecoded(std::span<const int> keep) {
  std::vector<Sound> dying;  // freed outside the lock
  std::vector<int> deleted;
  std::lock_guard g(impl_->lock);
  auto& sounds = impl_->sounds;
  int64_t total = 0;
  for (const auto& [handle, s] : sounds) total += s.DecodedBytes();
  while (total > impl_->decodedBudget) {
    auto victim = sounds.end();
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
      const Sound& s = it->second;
      if (s.DecodedBytes() == 0 || s.Playing() || std::find(keep.begin(), keep.end(), it->first) != keep.end())
        continue;
      if (victim == sounds.end() || s.lastUsed < victim->second.lastUsed) victim = it;
    }
    if (victim == sounds.end()) break;
    total -= victim->second.DecodedBytes();
    deleted.push_back(victim->first);
    dying.push_back(std::move(victim->second));
    sounds.erase(victim);
  }
  return deleted;
}

void Mixer::Mix(int16_t* out, int frames) {
  std::lock_guard g(impl_->lock);
  impl_->acc.assign(static_cast<size_t>(frames) * 2, 0);
  for (auto& [handle, s] : impl_->sounds) {
    const float gain = s.gain * impl_->groupGain[static_cast<size_t>(s.group)];
    if (gain <= 0.0f) {
      // Silent voices still move on, without the cost of mixing.
      for (Voice& v : s.voices)
        if (v.playing && !s.streamed) AdvanceVoice(s, v, frames);
      if (!s.streamed) continue;
    }
    for (Voice& v : s.voices)
      if (v.playing) MixVoice(s, v, gain, impl_->acc.data(), frames);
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
