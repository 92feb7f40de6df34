// MIDI through FluidSynth with a General MIDI sound font installed on the
// system, rendered while playing.
#include <fluidsynth.h>

#include <cstring>
#include <filesystem>

#include "platform/audio/decoders.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

// Where the Debian sound-font packages put a General MIDI font.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

const char* FindSoundFont() {
  for (const char* path : kSoundFonts) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  return nullptr;
}

void Quiet(int, const char*, void*) {}

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// A standard MIDI file: the header chunk, then at least one whole track
// chunk inside the image.
bool LooksLikeMidi(const std::vector<uint8_t>& image) {
  if (image.size() < 14 || Be32(image.data() + 4) < 6) return false;
  uint64_t pos = 8 + uint64_t(Be32(image.data() + 4));
  if (pos + 8 > image.size() || std::memcmp(image.data() + pos, "MTrk", 4) != 0) return false;
  return pos + 8 + Be32(image.data() + pos + 4) <= image.size();
}

class MidiStream final : public SoundStream {
 public:
  ~MidiStream() override {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Open(std::vector<uint8_t> image, std::string& error) {
    image_ = std::move(image);
    if (!LooksLikeMidi(image_)) {
      error = "not a readable MIDI file";
      return false;
    }
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
      fluid_set_log_function(level, Quiet, nullptr);
    const char* font = FindSoundFont();
    if (!font) {
      error = "no General MIDI sound font is installed";
      return false;
    }
    settings_ = new_fluid_settings();
    if (!settings_) return Fail(error);
    fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, font, 1) == FLUID_FAILED) return Fail(error);
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, image_.data(), image_.size()) != FLUID_OK) {
      error = "not a readable MIDI file";
      return false;
    }
    if (fluid_player_play(player_) != FLUID_OK) {
      error = "not a readable MIDI file";
      return false;
    }
    return true;
  }

  int Rate() const override { return kMixRate; }
  int64_t Frames() const override { return -1; }

  int Read(int16_t* out, int frames) override {
    if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) return 0;
    if (fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2) != FLUID_OK) return 0;
    return frames;
  }

  // The player only knows ticks; the start is the one place it can go to.
  bool Seek(int64_t frame) override {
    if (frame != 0) return false;
    fluid_synth_system_reset(synth_);
    if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) fluid_player_play(player_);
    return fluid_player_seek(player_, 0) == FLUID_OK;
  }

 private:
  bool Fail(std::string& error) {
    error = "the MIDI synthesizer could not start";
    return false;
  }

  std::vector<uint8_t> image_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMidiStream(std::vector<uint8_t> image, std::string& error) {
  auto s = std::make_unique<MidiStream>();
  if (!s->Open(std::move(image), error)) return nullptr;
  return s;
}

}  // namespace lantern
