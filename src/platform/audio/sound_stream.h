// Sound files as streams of 16-bit stereo frames, and the decoders that make
// them from a file image in memory: WAV (our own reader), Ogg Vorbis
// (libvorbisfile), MP3 (libmpg123) and MIDI (FluidSynth with a General MIDI
// sound font). A damaged file is refused with a reason, or ends early when
// the damage shows only while decoding; it never reads outside its image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lantern {

class SoundStream {
 public:
  virtual ~SoundStream() = default;
  /// Frames per second of the decoded sound.
  virtual int Rate() const = 0;
  /// Length in frames; -1 when the stream cannot tell.
  virtual int64_t Frames() const = 0;
  /// Reads up to `frames` interleaved stereo frames into `out`; fewer at the
  /// end, 0 at the end or once the data turns out damaged.
  virtual int Read(int16_t* out, int frames) = 0;
  /// Moves to a frame; false when the stream cannot go there.
  virtual bool Seek(int64_t frame) = 0;
  /// False while the stream waits for something it needs before it can
  /// play (a MIDI stream for the sound font, loading on another thread);
  /// the mixer then plays nothing of it and keeps it where it is. Never
  /// waits itself.
  virtual bool Ready() { return true; }
  /// Made while playing (a synthesizer): never decoded in full up front.
  virtual bool Synthesized() const { return false; }
  /// Its samples are in memory already: decoding it in full is a copy.
  virtual bool InMemory() const { return false; }
  /// Plays silence of the sound's length in place of the sound, because
  /// this build cannot make it (MIDI in the browser build).
  virtual bool Silent() const { return false; }
  /// A new stream of the same sound at its start, for another play at the
  /// same time; null when the stream cannot make one. Safe to call while
  /// another thread reads this stream.
  virtual std::unique_ptr<SoundStream> Reopen() const { return nullptr; }
};

/// Decoded stereo samples.
struct Pcm {
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved left, right
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

/// A stream over decoded samples held in memory.
std::unique_ptr<SoundStream> MakePcmStream(Pcm pcm);

/// Reads a RIFF WAVE image: PCM 8, 16, 24 or 32 bit, IEEE float 32 bit, one
/// or more channels (the first two are kept; mono is doubled). Every chunk
/// size is checked against the image. False, with `error` set, when the file
/// is damaged or of a kind it cannot read.
bool ReadWav(std::span<const uint8_t> image, Pcm& out, std::string& error);

/// Opens a sound file image, choosing the decoder by its content. Nothing,
/// with `error` set, when no decoder accepts it.
std::unique_ptr<SoundStream> OpenSoundStream(std::vector<uint8_t> image, std::string& error);

/// Reads a whole stream into memory (at most `maxFrames` frames).
Pcm DecodeAll(SoundStream& stream, int64_t maxFrames);

}  // namespace lantern
