// The sound mixer: decoded sounds behind integer handles, the voices that
// play them, and the mixing of all voices into 44.1 kHz stereo. Every call is
// safe to make while an audio device pulls samples on its own thread.
//
// A device either pulls mixed samples (`Mix`, the SDL device) or, without
// any output, only moves the voices on (`Advance`, the headless device), so
// that positions, lengths and "is it playing" are the same in both.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lantern {

class SoundStream;

inline constexpr int kMixRate = 44100;

/// An effect (a sound with more than one buffer) plays at most this long;
/// the rest of its file is cut.
inline constexpr int kMaxEffectSeconds = 60;
/// Effects up to this long are decoded in full when loaded; longer ones and
/// synthesized ones (MIDI) stream, with a decoder of their own for each play.
inline constexpr int kWholeEffectSeconds = 10;
/// What all sounds decoded in full may take together by default.
inline constexpr int64_t kDecodedBudgetBytes = int64_t{256} << 20;

/// The player's two volumes: music (and background sound), and effects.
enum class MixGroup : uint8_t { Music, Effects };

/// Whether an effect made from the stream is cut at kMaxEffectSeconds.
bool EffectIsCut(const SoundStream& stream);

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  /// Takes a decoded or streaming sound; returns its handle (1 or more).
  /// With `buffers` 1 it streams, one play at a time (music). With more it
  /// is an effect: up to that many plays overlap, it plays at most
  /// kMaxEffectSeconds, and it is decoded in full when it is short enough
  /// (kWholeEffectSeconds, or already in memory) and streams otherwise.
  /// `group` names the player's volume it is heard at.
  int Create(std::unique_ptr<SoundStream> stream, int buffers, MixGroup group = MixGroup::Music);
  /// Stops and forgets the sound; unknown handles are ignored.
  void Delete(int handle);
  /// Deletes every sound.
  void DeleteAll();
  bool Exists(int handle) const;
  /// How many sounds exist.
  int Count() const;

  /// Plays the sound: looping (from the loop start at each end) or once.
  /// `fromStart` false resumes at the current position. A sound with several
  /// buffers starts a further overlapping play while buffers are free.
  void Play(int handle, bool loop, bool fromStart);
  void Stop(int handle);
  bool IsPlaying(int handle) const;
  /// Volume in percent; 100 and above play at full level.
  void SetVolume(int handle, double percent);
  /// The level set last, 0-1; -1 for an unknown handle. The group's gain
  /// is not part of it.
  double Level(int handle) const;
  /// The player's volume of a group, 0-1 (1 at first): what is mixed is
  /// each sound's level times its group's gain. Nothing the game reads of a
  /// sound changes with it.
  void SetGroupGain(MixGroup group, double gain);
  double GroupGain(MixGroup group) const;
  /// The file's own sample rate; -1 for an unknown handle.
  int Frequency(int handle) const;
  /// Playback rate in Hz; -1 restores the file's own.
  void SetFrequency(int handle, int hz);
  void SetLoopStartMs(int handle, int64_t ms);
  void SetPositionMs(int handle, int64_t ms);
  /// Current playback position and total length in milliseconds; -1 for an
  /// unknown handle (and, for the length, when the stream cannot tell).
  int64_t PositionMs(int handle) const;
  int64_t LengthMs(int handle) const;

  /// Bytes of samples of the sounds decoded in full, and the budget
  /// TrimDecoded keeps them to.
  int64_t DecodedBytes() const;
  void SetDecodedBudget(int64_t bytes);
  /// While the sounds decoded in full take more than the budget, deletes
  /// the one played least recently that is neither playing nor in `keep`;
  /// returns the handles deleted.
  std::vector<int> TrimDecoded(std::span<const int> keep);

  /// Mixes `frames` stereo frames (interleaved, 16-bit) and moves the voices.
  void Mix(int16_t* out, int frames);
  /// Moves the voices by `frames` frames without producing samples.
  void Advance(int64_t frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lantern
