// MIDI through FluidSynth with the General MIDI sound font of the process
// (MidiFont), rendered while playing. The length comes from the file's own
// events (MidiLengthMicros), so it is the same whether or not the font has
// been loaded, and whether or not anything is rendered (the headless device
// never renders).
#include <fluidsynth.h>

#include <algorithm>
#include <memory>

#include "platform/audio/decoders.h"
#include "platform/audio/midi_font.h"
#include "platform/audio/midi_timing.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

using Image = std::shared_ptr<const std::vector<uint8_t>>;

class MidiStream final : public SoundStream {
 public:
  MidiStream(Image image, MidiFont& font, int64_t frames) : image_(std::move(image)), font_(font), frames_(frames) {
    if (font_.Ready()) Start();
  }
  ~MidiStream() override {
    if (player_) {
      std::lock_guard g(font_.SynthLock());
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    font_.DeleteSynth(synth_);
  }

  int Rate() const override { return kMixRate; }
  int64_t Frames() const override { return frames_; }
  bool Synthesized() const override { return true; }

  // The font is asked for when samples are first wanted, so that a device
  // that only moves voices (headless) never loads it.
  bool Ready() override {
    if (synth_ || failed_) return true;
    font_.Request();
    if (font_.Failed()) failed_ = true;
    if (font_.Ready()) Start();
    return synth_ || failed_;
  }

  // Before the font is ready: silence, and the music does not move.
  int Read(int16_t* out, int frames) override {
    if (!Ready()) {
      std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, int16_t{0});
      return frames;
    }
    int n = static_cast<int>(std::clamp<int64_t>(frames_ - pos_, 0, frames));
    if (failed_ || n == 0) return 0;
    std::lock_guard g(font_.SynthLock());
    if (fluid_synth_write_s16(synth_, n, out, 0, 2, out, 1, 2) != FLUID_OK) return 0;
    pos_ += n;
    return n;
  }

  // The player only knows ticks; the start is the one place it can go to.
  bool Seek(int64_t frame) override {
    if (frame != 0) return false;
    pos_ = 0;
    if (!synth_) return true;
    std::lock_guard g(font_.SynthLock());
    fluid_synth_system_reset(synth_);
    return StartPlayer();
  }

  std::unique_ptr<SoundStream> Reopen() const override {
    return std::make_unique<MidiStream>(image_, font_, frames_);
  }

 private:
  void Start() {
    synth_ = font_.NewSynth();
    std::lock_guard g(font_.SynthLock());
    if (!synth_ || !StartPlayer()) failed_ = true;
  }

  // A fresh player from the start of the file (a player that has ended
  // does not start again by itself).
  bool StartPlayer() {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    player_ = new_fluid_player(synth_);
    return player_ && fluid_player_add_mem(player_, image_->data(), image_->size()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
  }

  Image image_;
  MidiFont& font_;
  int64_t frames_;
  int64_t pos_ = 0;
  bool failed_ = false;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMidiStream(std::vector<uint8_t> image, std::string& error, MidiFont* font) {
  int64_t micros = MidiLengthMicros(image);
  if (micros < 0) {
    error = "not a readable MIDI file";
    return nullptr;
  }
  if (!font) font = &MidiFont::Shared();
  if (font->Path().empty()) {
    error = "no General MIDI sound font is installed";
    return nullptr;
  }
  int64_t frames = static_cast<int64_t>(static_cast<long double>(micros) * kMixRate / 1000000);
  return std::make_unique<MidiStream>(std::make_shared<const std::vector<uint8_t>>(std::move(image)), *font, frames);
}

}  // namespace lantern
