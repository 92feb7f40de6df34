// The browser build's MIDI: no synthesizer is built for the browser, so a
// MIDI file plays as silence of its own length. Its timing (fades, the end
// of a play, the sound log) is the native build's; the sound layer tells a
// test player once that MIDI stays silent here.
#include <algorithm>

#include "platform/audio/decoders.h"
#include "platform/audio/midi_timing.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

class SilentMidiStream final : public SoundStream {
 public:
  explicit SilentMidiStream(int64_t frames) : frames_(frames) {}

  int Rate() const override { return kMixRate; }
  int64_t Frames() const override { return frames_; }
  bool Synthesized() const override { return true; }
  bool Silent() const override { return true; }

  int Read(int16_t* out, int frames) override {
    const int n = static_cast<int>(std::clamp<int64_t>(frames_ - pos_, 0, frames));
    std::fill(out, out + static_cast<ptrdiff_t>(n) * 2, int16_t{0});
    pos_ += n;
    return n;
  }

  bool Seek(int64_t frame) override {
    if (frame < 0 || frame > frames_) return false;
    pos_ = frame;
    return true;
  }

  std::unique_ptr<SoundStream> Reopen() const override { return std::make_unique<SilentMidiStream>(frames_); }

 private:
  int64_t frames_;
  int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMidiStream(std::vector<uint8_t> image, std::string& error, MidiFont*) {
  const int64_t micros = MidiLengthMicros(image);
  if (micros < 0) {
    error = "not a readable MIDI file";
    return nullptr;
  }
  return std::make_unique<SilentMidiStream>(static_cast<int64_t>(static_cast<long double>(micros) * kMixRate / 1000000));
}

}  // namespace lantern
