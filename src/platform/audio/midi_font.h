// The General MIDI sound font, loaded once and shared by every MIDI
// synthesizer. Loading the font (148 MB for the Fluid R3 font) takes more
// than a second, so it happens on a thread of its own when the first MIDI
// stream asks for it; streams asked for before it is ready wait silently and
// start when it is. Each stream still has its own synthesizer (its own
// voices, channels and player), whose font is a thin wrapper that hands out
// the presets of the one loaded font.
#pragma once

#include <fluidsynth/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace lantern {

class MidiFont {
 public:
  /// Background loads on a thread of its own at the first Request; Manual
  /// loads only when LoadNow is called (tests that hold the font back).
  enum class Loading { Background, Manual };

  explicit MidiFont(std::string path, Loading loading = Loading::Background);
  ~MidiFont();  // waits for a load that is still running
  MidiFont(const MidiFont&) = delete;
  MidiFont& operator=(const MidiFont&) = delete;

  /// The font of the process: the player's font (UseFile) or the first
  /// General MIDI font installed.
  static MidiFont& Shared();
  /// Where a General MIDI font is installed; empty when none is.
  static std::string FindInstalled();
  /// Whether `path` names a readable sound font (SF2 or SF3: a RIFF file of
  /// the form 'sfbk'); false with `why` set to one line when it does not.
  static bool CheckFile(const std::string& path, std::string& why);

  /// The file this font loads.
  std::string Path() const;
  /// Loads `path` instead, unless loading has begun; false when it has. A
  /// file that then fails to load gives way to the installed font, with one
  /// line on standard error.
  bool UseFile(std::string path);
  /// Starts loading unless it has started; never waits.
  void Request();
  /// Loads on the calling thread (at once when it is loaded already).
  void LoadNow();
  /// Loaded and usable.
  bool Ready() const { return state_.load(std::memory_order_acquire) == kReady; }
  /// Loading ended without a usable font.
  bool Failed() const { return state_.load(std::memory_order_acquire) == kFailed; }

  /// A synthesizer for one stream, playing the loaded font at the mixing
  /// rate; null before the font is ready. Delete it with DeleteSynth.
  fluid_synth_t* NewSynth();
  void DeleteSynth(fluid_synth_t* synth);
  /// Held around every use of a synthesizer made here: they share the
  /// font's presets and samples, whose use counts FluidSynth keeps without
  /// locks of its own.
  std::mutex& SynthLock() { return synthLock_; }

 private:
  enum : int { kIdle, kLoading, kReady, kFailed };
  void Load();

  mutable std::mutex pathLock_;
  std::string path_;
  Loading loading_;
  std::atomic<int> state_{kIdle};
  std::once_flag started_;
  std::thread loader_;
  std::mutex synthLock_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* holder_ = nullptr;  // owns the loaded font
  fluid_sfont_t* font_ = nullptr;
};

}  // namespace lantern
