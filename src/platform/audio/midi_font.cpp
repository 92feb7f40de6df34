#include "platform/audio/midi_font.h"

#include <fluidsynth.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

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

bool MidiFont::CheckFile(const std::string& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "the sound font " + path + " is missing or not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  if (!in) {
    why = "the sound font " + path + " cannot be read";
    return false;
  }
  in.read(head, sizeof head);
  if (in.gcount() < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    why = "the file " + path + " is no sound font (SF2 or SF3)";
    return false;
  }
  return true;
}

std::string MidiFont::Path() const {
  std::lock_guard g(pathLock_);
  return path_;
}

bool MidiFont::UseFile(std::string path) {
  std::lock_guard g(pathLock_);
  if (state_.load() != kIdle) return false;
  path_ = std::move(path);
  return true;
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
  const std::string path = Path();
  settings_ = new_fluid_settings();
  if (settings_ && !path.empty()) {
    fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
    // Every synthesizer is used under SynthLock, so FluidSynth's own lock is
    // not needed.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    holder_ = new_fluid_synth(settings_);
    int id = holder_ ? fluid_synth_sfload(holder_, path.c_str(), 0) : FLUID_FAILED;
    // A font of the player's that FluidSynth refuses gives way to the
    // installed one.
    const std::string installed = FindInstalled();
    if (id == FLUID_FAILED && holder_ && !installed.empty() && installed != path) {
      std::fprintf(stderr, "lantern: the sound font %s cannot be loaded; MIDI plays with %s\n", path.c_str(),
                   installed.c_str());
      id = fluid_synth_sfload(holder_, installed.c_str(), 0);
    }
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
