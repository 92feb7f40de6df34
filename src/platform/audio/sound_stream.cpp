/*
 * Picks a decoder for a sound file image by its first bytes, and wraps samples already decoded
 * into a seekable in-memory stream. A WAV image is decoded whole by ReadWav and served through
 * PcmStream. Ogg and MIDI images go to their own decoders, which take the image, and anything else
 * goes to the MP3 decoder. DecodeAll pulls any stream into one Pcm in chunks of 4096 frames.
 */
#include "platform/audio/sound_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/decoders.h"

namespace lantern {
namespace {

class PcmStream final : public SoundStream {
 public:
  explicit PcmStream(Pcm pcm) : pcm_(std::move(pcm)) {}
  int Rate() const override { return pcm_.rate; }
  int64_t Frames() const override { return pcm_.Frames(); }
  bool InMemory() const override { return true; }
  int Read(int16_t* out, int frames) override {
    // This is the number of frames left from the read position, at most `frames` and never
    // negative: with 10 frames, position 8 and 4 asked, 2 are copied.
    int64_t n = std::clamp<int64_t>(pcm_.Frames() - pos_, 0, frames);
    // A sound without frames has no sample buffer at all to copy from.
    if (n > 0) std::memcpy(out, pcm_.samples.data() + pos_ * 2, static_cast<size_t>(n) * 2 * sizeof(int16_t));
    pos_ += n;
    return static_cast<int>(n);
  }
  bool Seek(int64_t frame) override {
    // The end itself (frame == Frames()) is a valid place, and a read from there returns 0.
    if (frame < 0 || frame > pcm_.Frames()) return false;
    pos_ = frame;
    return true;
  }

 private:
  Pcm pcm_;
  int64_t pos_ = 0;
};

bool StartsWith(const std::vector<uint8_t>& image, const char* magic) {
  size_t n = std::strlen(magic);
  return image.size() >= n && std::memcmp(image.data(), magic, n) == 0;
}

}  // namespace

std::unique_ptr<SoundStream> MakePcmStream(Pcm pcm) { return std::make_unique<PcmStream>(std::move(pcm)); }

std::unique_ptr<SoundStream> OpenSoundStream(std::vector<uint8_t> image, std::string& error) {
  if (StartsWith(image, "RIFF")) {
    Pcm pcm;
    if (!ReadWav(image, pcm, error)) return nullptr;
    return MakePcmStream(std::move(pcm));
  }
  if (StartsWith(image, "OggS")) return OpenVorbisStream(std::move(image), error);
  if (StartsWith(image, "MThd")) return OpenMidiStream(std::move(image), error);
  // MP3 has no fixed magic: an ID3 tag or a frame sync; mpg123 decides.
  return OpenMp3Stream(image, error);
}

Pcm DecodeAll(SoundStream& stream, int64_t maxFrames) {
  Pcm pcm;
  pcm.rate = stream.Rate();
  constexpr int kChunk = 4096;
  // With maxFrames 0 the loop never runs and only the rate is set.
  while (pcm.Frames() < maxFrames) {
    size_t at = pcm.samples.size();
    pcm.samples.resize(at + kChunk * 2);
    int want = static_cast<int>(std::min<int64_t>(kChunk, maxFrames - pcm.Frames() + (kChunk)));
    int got = stream.Read(pcm.samples.data() + at, std::min(want, kChunk));
    pcm.samples.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
    if (got <= 0) break;
  }
  // The last chunk may go past maxFrames, so this trims the result back to exactly maxFrames
  // frames.
  if (pcm.Frames() > maxFrames) pcm.samples.resize(static_cast<size_t>(maxFrames) * 2);
  return pcm;
}

}  // namespace lantern
