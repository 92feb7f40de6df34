// Sound operations of the game: music and background sound with cross-fades,
// sound effects through a queue, loading and releasing. Every operation is
// gated by the launch setting `SEandBGM` (kinds 0 and 1 only with 2 or 3,
// kind 2 only with 1 or 3) and by the kind (0-2; anything else does nothing).
// Sound numbers name entries of system database type kind + 1.
#pragma once

#include <cstdint>

#include "presentation/sound/sound_state.h"

namespace lantern {

struct Runtime;

/// Plays, changes or stops music (kind 0) or background sound (kind 1), or
/// queues a sound effect (kind 2). `number` -1 (or 65535) stops: music and
/// background sound fade out over `fade` frames, effects all stop.
/// `fade` is the cross-fade length in frames for kinds 0 and 1 and the delay
/// before playing for kind 2. `startMs` above 0 starts music or background
/// sound there instead of at the beginning.
void SoundControl(Runtime& rt, int kind, int32_t number, int32_t fade, int32_t startMs = 0);

/// Loads a sound without playing it (the preload of the sound command).
void PreloadSound(Runtime& rt, int kind, int32_t number);

/// Releases one loaded sound that is neither the current music nor the
/// current background sound (the release of the sound command).
void ReleaseSound(Runtime& rt, int kind, int32_t number);

/// With `all` every loaded sound is deleted; otherwise only those neither
/// playing nor waiting in the effect queue.
void ReleaseSounds(Runtime& rt, bool all);

/// The per-frame update: fades and the effect queue; moves the headless
/// device's voices by one frame.
void UpdateSound(Runtime& rt);

/// Start of a game cycle: stops all three kinds, deletes every sound and
/// starts from an empty sound state.
void ResetSound(Runtime& rt);

/// The map changed to `map`: idle sounds are released, then the map's music
/// and background sound (system database type 0, fields 1 and 2; -2 keeps
/// what plays) start with a fade of 5.
void OnMapChange(Runtime& rt, int32_t map);

/// After a load or a return to the title: the remembered music and
/// background sound play again with a fade of 20.
void RestartRememberedSound(Runtime& rt);

/// A sound effect of a window or a movement route (no delay).
inline void PlaySoundEffect(Runtime& rt, int32_t number) { SoundControl(rt, kSoundEffect, number, 0); }

/// Playback position and total length in milliseconds of the current music
/// (kind 0) or background sound (kind 1); -1 when no sound handle is loaded
/// for its number (nothing plays, or the music player plays it).
int32_t SoundPositionMs(Runtime& rt, int kind);
int32_t SoundLengthMs(Runtime& rt, int kind);

}  // namespace lantern
