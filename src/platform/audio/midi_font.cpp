#include "platform/audio/midi_font.h"

#include <fluidsynth.h>

#include <filesystem>

#include "platform/audio/mixer.h"

namespace lantern {
namespace {

// Where the Debian sound-font packages put a General MIDI font.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

void Quiet(int, const char*, void*) {}

void QuietLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, Quiet, nullptr);
  });
}

// The font each synthesizer holds: presets are looked up in the loaded font,
// whose own synthesizer keeps it alive.
fluid_sfont_t* Loaded(fluid_sfont_t* wrapper) { return static_cast<fluid_sfont_t*>(fluid_sfont_get_data(wrapper)); }
const char* WrapperName(fluid_sfont_t* w) { return fluid_sfont_get_name(Loaded(w)); }
fluid_preset_t* WrapperPreset(fluid_sfont_t* w, int bank, int program) {
  return fluid_sfont_get_preset(Loaded(w), bank, program);
}
void WrapperIterStart(fluid_sfont_t* w) { fluid_sfont_iteration_start(Loaded(w)); }
fluid_preset_t* WrapperIterNext(fluid_sfont_t* w) { return fluid_sfont_iteration_next(Loaded(w)); }
int WrapperFree(fluid_sfont_t* w) { return delete_fluid_sfont(w), 0; }

}  // namespace

MidiFont::MidiFont(std::string path, Loading loading) : path_(std::move(path)), loading_(loading) {}

MidiFont::~MidiFont() {
  if (loader_.joinable()) loader_.join();
  if (holder_) delete_fluid_synth(holder_);
  if (settings_) delete_fluid_settings(settings_);
}

MidiFont& MidiFont::Shared() {
  // Never destroyed: an audio thread may still render while the process
  // exits, and the system takes the memory back anyway.
  static MidiFont* font = new MidiFont(FindInstalled());
  return *font;
}

std::string MidiFont::FindInstalled() {
  for (const char* path : kSoundFonts) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  return {};
}

void MidiFont::Request() {
  if (loading_ == Loading::Manual) return;
  std::call_once(started_, [this] {
    state_.store(kLoading);
    loader_ = std::thread([this] { Load(); });
  });
}

void MidiFont::LoadNow() {
  std::call_once(started_, [this] {
    state_.store(kLoading);
    Load();
  });
  for (int s = state_.load(); s == kLoading; s = state_.load()) state_.wait(s);
}

void MidiFont::Load() {
  QuietLogs();
  int result = kFailed;
  settings_ = new_fluid_settings();
  if (settings_ && !path_.empty()) {
    fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
    // Every synthesizer is used under SynthLock, so FluidSynth's own lock is
    // not needed.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    holder_ = new_fluid_synth(settings_);
    int id = holder_ ? fluid_synth_sfload(holder_, path_.c_str(), 0) : FLUID_FAILED;
    if (id != FLUID_FAILED) font_ = fluid_synth_get_sfont_by_id(holder_, id);
    if (font_) result = kReady;
  }
  state_.store(result, std::memory_order_release);
  state_.notify_all();
}

fluid_synth_t* MidiFont::NewSynth() {
  if (!Ready()) return nullptr;
  std::lock_guard g(synthLock_);
  fluid_synth_t* synth = new_fluid_synth(settings_);
  if (!synth) return nullptr;
  fluid_sfont_t* wrapper = new_fluid_sfont(WrapperName, WrapperPreset, WrapperIterStart, WrapperIterNext, WrapperFree);
  if (!wrapper || fluid_sfont_set_data(wrapper, font_) != FLUID_OK || fluid_synth_add_sfont(synth, wrapper) == FLUID_FAILED) {
    if (wrapper) delete_fluid_sfont(wrapper);
    delete_fluid_synth(synth);
    return nullptr;
  }
  return synth;
}

void MidiFont::DeleteSynth(fluid_synth_t* synth) {
  if (!synth) return;
  std::lock_guard g(synthLock_);
  // The wrapper goes first: the synthesizer's end must not free it as a font
  // of its own, and its channels let go of the shared presets here.
  if (fluid_sfont_t* wrapper = fluid_synth_get_sfont(synth, 0); wrapper && fluid_synth_remove_sfont(synth, wrapper) == FLUID_OK)
    delete_fluid_sfont(wrapper);
  delete_fluid_synth(synth);
}

}  // namespace lantern
