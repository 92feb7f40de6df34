// The sound state of a game cycle: which sound numbers are loaded, what
// plays as music and background sound with their fades, and the queue of
// sound effects. Plain data; the sounds themselves live in the mixer behind
// the handles kept here. The current music and background-sound numbers live
// in the interpreter record (saved games restore them).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lantern {

/// The three kinds, which are also the channels of the sound command.
enum SoundKind : int { kSoundMusic = 0, kSoundBackground = 1, kSoundEffect = 2 };
inline constexpr int kSoundKinds = 3;

/// Table value of a number whose file cannot be played (an MP3 outside the
/// music player); absent numbers are not loaded.
inline constexpr int kSoundRefused = -1;

/// Music or background sound: what plays now and what still fades out.
struct SoundChannel {
  int currentHandle = 0;   // 0: none
  int previousHandle = 0;  // the one fading out after a change
  long double volume = 0;  // percent (music player: 0-255)
  long double previousVolume = 0;
  int32_t fadeRemaining = -1;  // frames; -1 when no fade runs
  int32_t fadeLength = -1;
};

/// One request in the effect queue.
struct QueuedEffect {
  int handle = 0;          // -1: a stop request
  int32_t number = -1;     // sound number (for the log)
  int32_t countdown = 0;   // frames until it plays; negative once started
  bool unloadAfterPlay = false;
};

struct SoundState {
  /// Per kind: sound number -> mixer handle, or kSoundRefused.
  std::array<std::map<int32_t, int>, kSoundKinds> tables;
  SoundChannel music;
  SoundChannel backgroundSound;
  std::vector<QueuedEffect> effects;
  /// Music through the music player: the handle of the file it streams.
  int musicPlayerHandle = 0;
  /// Test play has been told that this build plays some sounds silent
  /// (MIDI in the browser build); it is told once a run.
  bool silenceNoticed = false;
};

/// One line of the playback log kept for the whole run (the state dump shows
/// it): what reached playback, in order.
struct SoundLogEntry {
  int64_t frame = 0;
  int kind = 0;
  enum Action : int { Play, Stop, Fade, Preload, Release } action = Play;
  int32_t number = -1;
  std::string file;  // game text (Shift-JIS), relative to the data folder
  int volume = 100;  // percent it plays at
  int pitch = 100;   // percent of the file's own rate
};

struct SoundLog {
  int64_t frame = 0;  // the logic frame running now
  std::vector<SoundLogEntry> entries;
};

}  // namespace lantern
