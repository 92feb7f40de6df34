// The game's sound operations on top of the mixer. Handles in the sound
// state are mixer handles; a table entry names the handle loaded for a sound
// number of a kind.
#include "presentation/sound/sound.h"

#include <algorithm>
#include <utility>

#include "data/game_text_format.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Effects are created with five buffers.
constexpr int kEffectBuffers = 5;    // one effect overlaps itself up to five times
constexpr int32_t kMaxFade = 1 << 30;
constexpr int32_t kKeepNumber = -2;  // a map's "keep what plays"
// The music player's volume runs 0 … 255.
constexpr int kMusicPlayerMax = 255;

// One sound entry of the system database (type kind + 1).
struct SoundEntry {
  bool exists = false;
  std::string file;
  int32_t volume = 0;  // 0 means 100
  int32_t pitch = 0;   // 0 means the file's own rate
  int32_t extra = 0;   // loop start in ms, or the effect's unload flag
  int32_t PlayVolume() const { return volume == 0 ? 100 : volume; }
  int32_t PlayPitch() const { return pitch == 0 ? 100 : pitch; }
};

// Launch setting 1 enables effects only, 2 music and background, 3 all of them. Any other value
// enables nothing.
bool KindOn(const Runtime& rt, int kind) {
  int s = rt.launchSettings.sound;
  if (kind == kSoundMusic || kind == kSoundBackground) return s == 2 || s == 3;
  if (kind == kSoundEffect) return s == 1 || s == 3;
  return false;
}

// 65535 is read as −1, so it acts as a stop.
int32_t NormalNumber(int32_t number) { return number == 65535 ? -1 : number; }

// Numbers outside the type are no sound at all: nothing loads or plays and
// no database notice is shown.
SoundEntry ReadEntry(Runtime& rt, int kind, int32_t number) {
  SoundEntry e;
  const Database& db = rt.databases.system;
  int32_t type = kind + 1;
  // An out-of-range number returns an entry with exists false.
  if (number < 0 || number >= EntryCount(db, type)) return e;
  int32_t fields = FieldCount(db, type);
  DbErrors& errors = rt.databases.errors;
  e.exists = true;
  // Each field is read only when the type has that many fields. Missing fields keep their zero
  // defaults.
  if (fields > 0) e.file = GetText(db, type, number, 0, errors);
  if (fields > 1) e.volume = GetNumber(db, type, number, 1, errors);
  if (fields > 2) e.pitch = GetNumber(db, type, number, 2, errors);
  if (fields > 3) e.extra = GetNumber(db, type, number, 3, errors);
  return e;
}

int32_t& CurrentNumber(Runtime& rt, int kind) {
  return kind == kSoundMusic ? rt.interpreter.musicNumber : rt.interpreter.backgroundSoundNumber;
}

SoundChannel& Channel(Runtime& rt, int kind) {
  return kind == kSoundMusic ? rt.sound.music : rt.sound.backgroundSound;
}

// Every entry names the sound's file and settings, also a stop, a fade or
// a release, so that the log tells which file was let go.
void Log(Runtime& rt, int kind, SoundLogEntry::Action action, int32_t number, const SoundEntry* e = nullptr) {
  SoundLogEntry line;
  line.frame = rt.soundLog.frame;
  line.kind = kind;
  line.action = action;
  line.number = number;
  // The database is read only when the caller passed no entry.
  const SoundEntry read = e ? SoundEntry{} : ReadEntry(rt, kind, number);
  if (!e) e = &read;
  if (e->exists) {
    line.file = e->file;
    line.volume = e->PlayVolume();
    line.pitch = e->PlayPitch();
  }
  rt.soundLog.entries.push_back(std::move(line));
}

// Deletes a mixer sound and every table entry naming it.
void ReleaseHandle(Runtime& rt, int handle) {
  // Only positive handles are mixer sounds.
  if (handle <= 0) return;
  rt.mixer.Delete(handle);
  for (int kind = 0; kind < kSoundKinds; ++kind) {
    auto& table = rt.sound.tables[kind];
    // One handle can be named by several numbers and kinds. Every one of them is logged and
    // erased, and erase returns the next iterator.
    for (auto it = table.begin(); it != table.end();) {
      if (it->second == handle) {
        Log(rt, kind, SoundLogEntry::Release, it->first);
        it = table.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void ShowMissing(Runtime& rt, int kind, int32_t number, const std::string& path) {
  if (!rt.reporter) return;
  rt.reporter->ErrorNotice(
      LANTERN_SJIS("ファイル読み込みエラー"),
      FormatGameText(LANTERN_SJIS("■SoundControl error:ファイル Type%d-%d:%s が見つかりません\n"), kind, number,
                     path.c_str()));
}

bool EndsWithMp3(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".mp3") == 0; }

// Reads and decodes a sound file of the data folder; 0 (with the notice
// shown) when it is missing or cannot be decoded.
int CreateFromFile(Runtime& rt, int kind, int32_t number, const std::string& name, int buffers) {
  // Paths are relative to the Data folder, joined with a backslash.
  std::string path = "Data\\" + name;
  auto bytes = rt.files.Read(path);
  if (!bytes) {
    ShowMissing(rt, kind, number, path);
    return 0;
  }
  std::string why;
  auto stream = OpenSoundStream(std::move(*bytes), why);
  if (!stream) {
    ShowMissing(rt, kind, number, path);
    return 0;
  }
  // The exchange sets the flag and returns its old value, so the silence notice shows once until
  // the flag is cleared.
  if (stream->Silent() && !std::exchange(rt.sound.silenceNoticed, true))
    TestPlayNotice(rt.reporter, rt.testPlay,
                   FormatGameText(LANTERN_SJIS("■SoundControl:この版はMIDIを再生しません(Type%d-%d:%s は無音です)"),
                                  kind, number, path.c_str()));
  if (kind == kSoundEffect && EffectIsCut(*stream))
    TestPlayNotice(rt.reporter, rt.testPlay,
                   FormatGameText(LANTERN_SJIS("■SoundControl:効果音 Type%d-%d:%s は%d秒を超えるため、%d秒で切りました"),
                                  kind, number, path.c_str(), kMaxEffectSeconds, kMaxEffectSeconds));
  // Effects mix in the effect group, music and background in the music group.
  return rt.mixer.Create(std::move(stream), buffers, kind == kSoundEffect ? MixGroup::Effects : MixGroup::Music);
}

// Effects decoded in full stay within the mixer's budget: the ones played
// least recently go (they load again when next asked for), never one that
// plays or waits in the queue.
void TrimEffects(Runtime& rt, int loaded) {
  // The effect just loaded and every queued effect are kept out of the trim.
  std::vector<int> keep = {loaded};
  for (const QueuedEffect& q : rt.sound.effects) keep.push_back(q.handle);
  for (int handle : rt.mixer.TrimDecoded(keep)) ReleaseHandle(rt, handle);
}

// Load sound: the handle loaded for the number (loading it now if needed);
// 0 when nothing could be loaded, kSoundRefused for an MP3.
int Load(Runtime& rt, int kind, int32_t number, const SoundEntry& e) {
  if (number < 0 || !e.exists) return 0;
  auto& table = rt.sound.tables[kind];
  // Cached entries are returned as they are, including kSoundRefused, so a refused MP3 is not
  // looked at again.
  if (auto it = table.find(number); it != table.end()) return it->second;
  if (e.file.empty()) return 0;
  if (EndsWithMp3(e.file)) {
    // MP3 plays only through the music player.
    table[number] = kSoundRefused;
    return kSoundRefused;
  }
  int handle = CreateFromFile(rt, kind, number, e.file, kind == kSoundEffect ? kEffectBuffers : 1);
  // Failures are not cached, so the next request tries the file again and shows the notice again.
  if (handle > 0) table[number] = handle;
  if (handle > 0 && kind == kSoundEffect) TrimEffects(rt, handle);
  return handle;
}

void ApplyPitch(Runtime& rt, int handle, const SoundEntry& e) {
  if (e.pitch != 0) {
    // Pitch is a percent of the handle's rate, e.g. 150 at 22050 Hz gives 33075, clamped to 1 …
    // 2^24.
    int64_t hz = int64_t(e.pitch) * rt.mixer.Frequency(handle) / 100;
    rt.mixer.SetFrequency(handle, static_cast<int>(std::clamp<int64_t>(hz, 1, 1 << 24)));
  } else {
    rt.mixer.SetFrequency(handle, -1);
  }
}

SoundLogEntry::Action StopAction(int32_t fade) { return fade > 0 ? SoundLogEntry::Fade : SoundLogEntry::Stop; }

// The channel may still hold the sound of `number` while its number reads -1
// (a restart after a load or a return to the title clears the numbers
// first). That sound goes on as it is: starting it again would also make it
// the sound that fades out, and the end of that fade would release it.
bool KeepsPlaying(Runtime& rt, int kind, SoundChannel& ch, int32_t number, const SoundEntry& e) {
  // This applies only when the channel's current handle is exactly the one loaded for this number.
  if (number < 0 || ch.currentHandle <= 0) return false;
  const auto& table = rt.sound.tables[kind];
  auto it = table.find(number);
  if (it == table.end() || it->second != ch.currentHandle) return false;
  CurrentNumber(rt, kind) = number;
  ch.volume = e.PlayVolume();
  if (!rt.mixer.IsPlaying(ch.currentHandle)) {
    rt.mixer.Play(ch.currentHandle, true, true);
    // Volume is set directly only when no fade is running. A running fade sets it on its next
    // update.
    if (ch.fadeRemaining == -1) rt.mixer.SetVolume(ch.currentHandle, static_cast<double>(ch.volume));
    Log(rt, kind, SoundLogEntry::Play, number, &e);
  }
  return true;
}

void ChannelControl(Runtime& rt, int kind, int32_t number, int32_t fade, int32_t startMs) {
  SoundChannel& ch = Channel(rt, kind);
  int32_t& current = CurrentNumber(rt, kind);
  SoundEntry e = ReadEntry(rt, kind, number);
  // With a start position, a cached copy used by neither channel is dropped, so the sound loads
  // afresh.
  if (startMs > 0 && number >= 0) {
    auto& table = rt.sound.tables[kind];
    auto it = table.find(number);
    if (it != table.end() && it->second > 0 && it->second != rt.sound.music.currentHandle &&
        it->second != rt.sound.backgroundSound.currentHandle)
      ReleaseHandle(rt, it->second);
  }
  // Asking for the number already playing changes nothing, not even the fade.
  if (number == current) return;
  if (KeepsPlaying(rt, kind, ch, number, e)) return;
  // The sound still fading out from an earlier change is released now, because the current sound
  // is about to become the previous one.
  ReleaseHandle(rt, ch.previousHandle);
  ch.previousHandle = 0;
  int handle = number == -1 ? 0 : Load(rt, kind, number, e);
  ch.previousHandle = ch.currentHandle;
  // A stop, or a failed load, fades the previous sound to silence and leaves no current sound.
  if (handle <= 0) {
    if (current != -1) Log(rt, kind, StopAction(fade), current);
    current = -1;
    ch.previousVolume = ch.volume;
    ch.volume = 0;
    ch.currentHandle = 0;
  } else {
    current = number;
    ch.currentHandle = handle;
    ch.previousVolume = ch.volume;
    ch.volume = e.PlayVolume();
    rt.mixer.SetLoopStartMs(handle, e.extra);
    ApplyPitch(rt, handle, e);
    if (startMs >= 1) {
      rt.mixer.SetPositionMs(handle, startMs);
      rt.mixer.Play(handle, true, false);
    } else {
      rt.mixer.Play(handle, true, true);
    }
    // The new sound starts silent, and UpdateChannel raises it over the fade.
    rt.mixer.SetVolume(handle, 0);
    Log(rt, kind, SoundLogEntry::Play, number, &e);
  }
  // A fade of f takes f + 1 updates. Even fade 0 takes two: the first keeps the old volumes, the
  // second sets the new volume and releases the old sound.
  ch.fadeRemaining = ch.fadeLength = fade + 1;
}

double PlayerPercent(long double volume) {
  // Converts the 0 … 255 scale to a percent, e.g. 255 gives 100 and 51 gives 20.
  return static_cast<double>(std::clamp<long double>(volume, 0, kMusicPlayerMax) * 100 / kMusicPlayerMax);
}

void MusicPlayerControl(Runtime& rt, int32_t number, int32_t fade) {
  SoundChannel& ch = rt.sound.music;
  int32_t& current = rt.interpreter.musicNumber;
  if (number == current) return;
  SoundEntry e = ReadEntry(rt, kSoundMusic, number);
  // Stopping keeps the player's handle. UpdateMusicPlayer fades it out and then deletes it.
  if (number == -1 || e.file.empty()) {
    if (current != -1) Log(rt, kSoundMusic, StopAction(fade), current);
    current = number;
    ch.previousVolume = ch.volume;
    ch.volume = 0;
  } else {
    if (current == -1) ch.previousVolume = 0;
    current = number;
    // Every loaded sound, both channels and the effect queue are released before the new track
    // loads.
    ReleaseSounds(rt, true);
    int old = rt.sound.musicPlayerHandle;
    bool wasPlaying = old > 0 && rt.mixer.IsPlaying(old);
    rt.mixer.Delete(old);
    int handle = CreateFromFile(rt, kSoundMusic, number, e.file, 1);
    rt.sound.musicPlayerHandle = handle;
    if (handle > 0) {
      rt.mixer.Play(handle, true, true);
      // Only when nothing was playing does the new track start silent and fade in.
      if (!wasPlaying) rt.mixer.SetVolume(handle, 0);
      Log(rt, kSoundMusic, SoundLogEntry::Play, number, &e);
    }
    ch.previousVolume = ch.volume;
    // Database volume v becomes min(255, 2v + 15), e.g. 100 gives 215 and 120 gives 255.
    ch.volume = std::min(kMusicPlayerMax, 2 * std::clamp(e.PlayVolume(), 0, kMusicPlayerMax) + 15);
  }
  ch.fadeRemaining = ch.fadeLength = std::max(1, fade);
}

void EffectControl(Runtime& rt, int32_t number, int32_t delay) {
  if (number == -1) {
    // Number −1 queues a stop-all marker that runs after the delay.
    rt.sound.effects.push_back({-1, -1, delay, false});
    return;
  }
  SoundEntry e = ReadEntry(rt, kSoundEffect, number);
  int handle = Load(rt, kSoundEffect, number, e);
  // A refused or missing file has nothing to play (and a refused one must
  // not read as a stop request).
  if (handle <= 0) return;
  // A positive fourth field marks the effect to be released once it has played.
  rt.sound.effects.push_back({handle, number, delay, e.extra > 0});
  rt.mixer.SetVolume(handle, e.PlayVolume());
  ApplyPitch(rt, handle, e);
}

// Linear fade in truncating steps: value · part / length.
long double Part(long double value, int32_t part, int32_t length) { return value * part / length; }

void UpdateChannel(Runtime& rt, SoundChannel& ch) {
  if (ch.fadeRemaining == -1) return;
  // The previous sound falls from its volume toward 0 while the current one rises toward its
  // volume.
  int32_t length = std::max(1, ch.fadeLength), remaining = std::clamp(ch.fadeRemaining, 0, length);
  if (ch.previousHandle > 0)
    rt.mixer.SetVolume(ch.previousHandle, static_cast<double>(static_cast<int64_t>(Part(ch.previousVolume, remaining, length))));
  if (ch.currentHandle > 0)
    rt.mixer.SetVolume(ch.currentHandle, static_cast<double>(static_cast<int64_t>(Part(ch.volume, length - remaining, length))));
  // At the end of the fade the old sound is released.
  if (remaining == 0) {
    ReleaseHandle(rt, ch.previousHandle);
    ch.previousHandle = 0;
  }
  // Counts down by the frame divider and stops at 0. The update at 0 still runs once, then the
  // count becomes −1 and updates stop.
  ch.fadeRemaining = ch.fadeRemaining > 0 ? std::max(0, ch.fadeRemaining - rt.frameDivider) : -1;
}

void UpdateMusicPlayer(Runtime& rt) {
  SoundChannel& ch = rt.sound.music;
  if (ch.fadeRemaining == -1) return;
  int handle = rt.sound.musicPlayerHandle;
  int32_t length = std::max(1, ch.fadeLength), remaining = std::clamp(ch.fadeRemaining, 0, length);
  // Music number −1 or volume 0 means a stop: the previous volume fades out, and the handle is
  // deleted at the end.
  if (rt.interpreter.musicNumber == -1 || ch.volume == 0) {
    rt.mixer.SetVolume(handle, PlayerPercent(Part(ch.previousVolume, remaining, length)));
    if (remaining == 0) {
      rt.mixer.Delete(handle);
      rt.sound.musicPlayerHandle = 0;
    }
  } else {
    rt.mixer.SetVolume(handle, PlayerPercent(Part(ch.volume, length - remaining, length)));
  }
  ch.fadeRemaining = ch.fadeRemaining > 0 ? std::max(0, ch.fadeRemaining - rt.frameDivider) : -1;
}

bool Queued(const SoundState& s, int handle) {
  return std::any_of(s.effects.begin(), s.effects.end(), [&](const QueuedEffect& q) { return q.handle == handle; });
}

void StopAllEffects(Runtime& rt) {
  for (const auto& [number, handle] : rt.sound.tables[kSoundEffect])
    if (handle > 0) rt.mixer.Stop(handle);
  rt.sound.effects.clear();
  Log(rt, kSoundEffect, SoundLogEntry::Stop, -1);
}

void UpdateEffects(Runtime& rt) {
  auto& queue = rt.sound.effects;
  for (size_t i = 0; i < queue.size();) {
    // A copy is taken because StopAllEffects and the erasures below change the queue.
    QueuedEffect q = queue[i];
    if (q.countdown == 0) {
      // The stop-all marker clears the whole queue, so the loop ends here.
      if (q.handle == -1) {
        StopAllEffects(rt);
        return;
      }
      rt.mixer.Play(q.handle, false, true);
      SoundEntry e = ReadEntry(rt, kSoundEffect, q.number);
      Log(rt, kSoundEffect, SoundLogEntry::Play, q.number, &e);
      // Effects that unload stay queued with countdown −1 until they finish playing. Then they are
      // released, unless another queued play still uses the handle.
      if (!q.unloadAfterPlay) {
        queue.erase(queue.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
    } else if (q.countdown < 0 && !rt.mixer.IsPlaying(q.handle)) {
      queue.erase(queue.begin() + static_cast<ptrdiff_t>(i));
      if (!Queued(rt.sound, q.handle)) ReleaseHandle(rt, q.handle);
      continue;
    }
    ++i;
  }
  for (QueuedEffect& q : queue) {
    // Positive counts fall by the divider, stopping at 0. An entry at 0 that stayed in the queue
    // moves to −1.
    if (q.countdown > 0) q.countdown = std::max(0, q.countdown - rt.frameDivider);
    else if (q.countdown == 0) q.countdown = -1;
  }
}

}  // namespace

void SoundControl(Runtime& rt, int kind, int32_t number, int32_t fade, int32_t startMs) {
  // Invalid kinds and kinds switched off by the launch setting are ignored. Fades are clamped to 0
  // … 2^30.
  if (kind < 0 || kind >= kSoundKinds || !KindOn(rt, kind)) return;
  number = NormalNumber(number);
  fade = std::clamp(fade, 0, kMaxFade);
  if (kind == kSoundEffect) return EffectControl(rt, number, fade);
  if (kind == kSoundMusic && rt.musicPlayerBgm) return MusicPlayerControl(rt, number, fade);
  ChannelControl(rt, kind, number, fade, startMs);
}

void PreloadSound(Runtime& rt, int kind, int32_t number) {
  if (kind < 0 || kind >= kSoundKinds || !KindOn(rt, kind)) return;
  number = NormalNumber(number);
  auto& table = rt.sound.tables[kind];
  // Any entry counts as loaded here, including refused ones.
  if (table.count(number)) return;
  SoundEntry e = ReadEntry(rt, kind, number);
  if (Load(rt, kind, number, e) > 0) Log(rt, kind, SoundLogEntry::Preload, number, &e);
}

void ReleaseSound(Runtime& rt, int kind, int32_t number) {
  if (kind < 0 || kind >= kSoundKinds || !KindOn(rt, kind) || number < 0) return;
  auto& table = rt.sound.tables[kind];
  auto it = table.find(number);
  if (it == table.end() || it->second <= 0) return;
  int handle = it->second;
  // A sound that is either channel's current sound is never released here.
  if (handle == rt.sound.music.currentHandle || handle == rt.sound.backgroundSound.currentHandle) return;
  // The effect queue forgets plays of a sound that no longer exists.
  auto& queue = rt.sound.effects;
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const QueuedEffect& q) { return q.handle == handle; }),
              queue.end());
  // The channel forgets the handle, so its fade no longer touches it.
  if (rt.sound.music.previousHandle == handle) rt.sound.music.previousHandle = 0;
  if (rt.sound.backgroundSound.previousHandle == handle) rt.sound.backgroundSound.previousHandle = 0;
  rt.mixer.Stop(handle);
  ReleaseHandle(rt, handle);
}

void ReleaseSounds(Runtime& rt, bool all) {
  std::vector<int> dying;
  for (const auto& table : rt.sound.tables)
    for (const auto& [number, handle] : table)
      if (handle > 0 && (all || (!rt.mixer.IsPlaying(handle) && !Queued(rt.sound, handle)))) dying.push_back(handle);
  if (all) {
    for (SoundChannel* ch : {&rt.sound.music, &rt.sound.backgroundSound}) {
      // A full release takes both channels' handles too. Zero entries are harmless, because
      // ReleaseHandle skips them.
      dying.push_back(ch->currentHandle);
      dying.push_back(ch->previousHandle);
      ch->currentHandle = ch->previousHandle = 0;
    }
    rt.sound.effects.clear();
  }
  for (int handle : dying) ReleaseHandle(rt, handle);
  if (all) {
    for (auto& table : rt.sound.tables) table.clear();
  } else {
    for (SoundChannel* ch : {&rt.sound.music, &rt.sound.backgroundSound}) {
      // After a partial release, handles the mixer no longer has are dropped from the channels.
      if (!rt.mixer.Exists(ch->currentHandle)) ch->currentHandle = 0;
      if (!rt.mixer.Exists(ch->previousHandle)) ch->previousHandle = 0;
    }
  }
}

void UpdateSound(Runtime& rt) {
  if (rt.musicPlayerBgm) {
    UpdateMusicPlayer(rt);
  } else {
    UpdateChannel(rt, rt.sound.music);
  }
  UpdateChannel(rt, rt.sound.backgroundSound);
  UpdateEffects(rt);
  // Without the audio kit, the mixer advances by divider sixtieths of a second of samples.
  if (rt.kit.audio) {
    rt.kit.audio->OnLogicFrame(rt.mixer, rt.frameDivider);
  } else {
    rt.mixer.Advance(int64_t(kMixRate) * rt.frameDivider / 60);
  }
}

void ResetSound(Runtime& rt) {
  // Both channels are stopped before everything is deleted. Only the silence notice flag survives
  // the reset.
  SoundControl(rt, kSoundMusic, -1, 0);
  SoundControl(rt, kSoundBackground, -1, 0);
  rt.mixer.DeleteAll();
  const bool noticed = rt.sound.silenceNoticed;
  rt.sound = SoundState{};
  rt.sound.silenceNoticed = noticed;
}

void OnMapChange(Runtime& rt, int32_t map) {
  ReleaseSounds(rt, false);
  const Database& db = rt.databases.system;
  // Map entries are type 0: field 1 is the music and field 2 the background sound, and kKeepNumber
  // leaves a channel as it is.
  if (map < 0 || map >= EntryCount(db, 0)) return;
  int32_t fields = FieldCount(db, 0);
  DbErrors& errors = rt.databases.errors;
  int32_t music = fields > 1 ? GetNumber(db, 0, map, 1, errors) : kKeepNumber;
  int32_t background = fields > 2 ? GetNumber(db, 0, map, 2, errors) : kKeepNumber;
  if (music != kKeepNumber) SoundControl(rt, kSoundMusic, music, 5);
  if (background != kKeepNumber) SoundControl(rt, kSoundBackground, background, 5);
}

void RestartRememberedSound(Runtime& rt) {
  int32_t music = rt.interpreter.musicNumber, background = rt.interpreter.backgroundSoundNumber;
  // The numbers are cleared first, so SoundControl does not return early on number == current.
  // KeepsPlaying can then reuse a sound that still plays.
  rt.interpreter.musicNumber = rt.interpreter.backgroundSoundNumber = -1;
  SoundControl(rt, kSoundMusic, music, 20);
  SoundControl(rt, kSoundBackground, background, 20);
}

namespace {
int LoadedCurrentHandle(Runtime& rt, int kind) {
  if (kind != kSoundMusic && kind != kSoundBackground) return 0;
  const auto& table = rt.sound.tables[kind];
  auto it = table.find(CurrentNumber(rt, kind));
  // The handle is looked up through the current number's table entry, not the channel's handle.
  return it == table.end() ? 0 : it->second;
}

// Clamped to −1 … INT32_MAX.
int32_t ClampMs(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, -1, INT32_MAX)); }
}  // namespace

int32_t SoundPositionMs(Runtime& rt, int kind) {
  int handle = LoadedCurrentHandle(rt, kind);
  return handle > 0 ? ClampMs(rt.mixer.PositionMs(handle)) : -1;
}

int32_t SoundLengthMs(Runtime& rt, int kind) {
  int handle = LoadedCurrentHandle(rt, kind);
  return handle > 0 ? ClampMs(rt.mixer.LengthMs(handle)) : -1;
}

}  // namespace lantern
