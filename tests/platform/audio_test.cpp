// The WAV reader (formats, and damaged files refused without reading past
// their end) and the mixer (levels, pitch, loops, overlapping plays, and the
// headless advance matching real mixing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"
#include "support/fuzz_seeds.h"
#include "support/wav_writer.h"

namespace lantern::testing {
namespace {

// The WAV reader turns a file image into interleaved 16-bit stereo samples in a Pcm, and refuses
// damaged images with an error text. OpenSoundStream wraps an image as a stream, and Mixer::Create
// turns that stream into a handle. A handle is given a volume, frequency or loop start and then
// played. Mix adds every playing sound into an interleaved stereo buffer, while Advance moves the
// same positions without writing output. The helpers write flat tones, so each expected sample is
// the tone's level times each sound's volume and group gain, summed.
TEST(WavReader, ReadsSampleFormatsAsStereo16) {
  // Each image holds 4 frames, and samples 2 and 3 are the second frame's left and right. So mono
  // is copied to both sides, and unsigned 8-bit 0xC0 sits 0x40 above the 0x80 midpoint and becomes
  // 0x4000. With three channels, the third is dropped.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int16_t left, right;
  } cases[] = {
      {"8-bit mono", WavImage(8000, 1, 8, 4, [](int, int) { return 0xC0; }), 0x4000, 0x4000},
      {"16-bit stereo", WavImage(22050, 2, 16, 4, [](int, int c) { return c ? -2 : 1234; }), 1234, -2},
      {"16-bit, 3 channels", WavImage(22050, 3, 16, 4, [](int, int c) { return c * 100; }), 0, 100},
  };
  for (const Case& c : cases) {
    Pcm pcm;
    std::string error;
    ASSERT_TRUE(ReadWav(c.image, pcm, error)) << c.what << ": " << error;
    ASSERT_EQ(pcm.Frames(), 4) << c.what;
    EXPECT_EQ(pcm.samples[2], c.left) << c.what;
    EXPECT_EQ(pcm.samples[3], c.right) << c.what;
  }
}

TEST(WavReader, RefusesDamagedFilesAndKeepsWhatIsThere) {
  std::vector<uint8_t> good = FlatWav(10);
  // Copies the good image and overwrites bytes at a header offset: 16 is the format chunk's size,
  // 20 its format tag, 22 the channel count, 34 the bits per sample and 36 the id of the chunk
  // that follows.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } refused[] = {
      {"empty", {}},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'})},
      {"cut inside the format chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"format chunk larger than the file", with(16, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"compressed", with(20, {2, 0})},
      {"no channels", with(22, {0, 0})},
      {"12-bit samples", with(34, {12, 0})},
      {"no data chunk", with(36, {'j', 'u', 'n', 'k'})},
  };
  for (const Case& c : refused) {
    Pcm pcm;
    std::string error;
    EXPECT_FALSE(ReadWav(c.image, pcm, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A data chunk that claims more than the file holds is read to the end.
  Pcm pcm;
  std::string error;
  // The good image holds 80 frames of 2 bytes each, so dropping its last 40 bytes leaves 60
  // frames, and all of them are kept.
  std::vector<uint8_t> cut(good.begin(), good.end() - 40);
  ASSERT_TRUE(ReadWav(cut, pcm, error)) << error;
  EXPECT_EQ(pcm.Frames(), 80 - 20);
}

// Each sound is a flat tone at level 1000, so a sound at volume 100 adds 1000 to each sample and
// one at volume 50 adds 500.
int MakeSound(Mixer& mixer, int ms, int rate, int buffers = 1) {
  std::string error;
  return mixer.Create(OpenSoundStream(FlatWav(ms, rate, 1000), error), buffers);
}

// A sound of no frames plays as silence (found by fuzzing: its stream copied
// from a null sample buffer, which the sanitizer build reports).
TEST(Mixer, PlaysASoundWithoutFramesAsSilence) {
  Mixer mixer;
  std::string error;
  auto stream = OpenSoundStream(FlatWav(0), error);
  ASSERT_TRUE(stream) << error;
  ASSERT_EQ(stream->Frames(), 0);
  const int handle = mixer.Create(std::move(stream), 1);
  mixer.SetVolume(handle, 100);
  // A loop start of 1 ms lies past the end of a zero-length sound, yet the looping play must still
  // write only zeros.
  mixer.SetLoopStartMs(handle, 1);
  mixer.Play(handle, true, true);
  int16_t out[64 * 2];
  mixer.Mix(out, 64);
  EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](int16_t s) { return s == 0; }));
}

TEST(Mixer, MixesLevelsAndEndsPlaysOnce) {
  Mixer mixer;
  int a = MakeSound(mixer, 100, kMixRate), b = MakeSound(mixer, 100, kMixRate);
  mixer.SetVolume(a, 100);
  mixer.SetVolume(b, 50);
  mixer.Play(a, false, true);
  mixer.Play(b, false, true);
  std::vector<int16_t> out(2 * kMixRate / 10);
  mixer.Mix(out.data(), 64);
  // Frame 5 of the first 64 mixed frames holds 1000 from a plus 500 from b, on both sides.
  EXPECT_EQ(out[10], 1500);
  EXPECT_EQ(out[11], 1500);
  // A tenth of a second of frames runs both 100 ms sounds past their end, so a play without
  // looping stops and keeps its position at the length.
  mixer.Mix(out.data(), kMixRate / 10);
  EXPECT_FALSE(mixer.IsPlaying(a));
  EXPECT_EQ(mixer.PositionMs(a), 100);
  EXPECT_EQ(mixer.LengthMs(a), 100);
}

// The player's volumes scale what is heard of each group; the level the
// game set, and what it reads back, stay as they were.
TEST(Mixer, GroupGainsScaleTheOutputButNotTheLevels) {
  Mixer mixer;
  std::string error;
  const int music = mixer.Create(OpenSoundStream(FlatWav(100, kMixRate, 1000), error), 1, MixGroup::Music);
  const int effect = mixer.Create(OpenSoundStream(FlatWav(100, kMixRate, 1000), error), 4, MixGroup::Effects);
  mixer.SetVolume(music, 100);
  mixer.SetVolume(effect, 50);
  mixer.Play(music, true, true);
  mixer.Play(effect, true, true);
  std::vector<int16_t> out(2 * 16);
  // The heard sample is 1000 times the music gain plus 500 times the effects gain. The last case
  // shows a gain above 1 held to 1: 250 plus 500 gives 750 rather than 1250.
  struct Case {
    double musicGain, effectGain;
    int16_t heard;
  } cases[] = {{1.0, 1.0, 1500}, {0.5, 1.0, 1000}, {1.0, 0.0, 1000}, {0.0, 0.0, 0}, {0.25, 2.0, 750}};
  for (const Case& c : cases) {
    mixer.SetGroupGain(MixGroup::Music, c.musicGain);
    mixer.SetGroupGain(MixGroup::Effects, c.effectGain);
    mixer.Mix(out.data(), 16);
    EXPECT_EQ(out[8], c.heard) << c.musicGain << " " << c.effectGain;
    EXPECT_DOUBLE_EQ(mixer.Level(music), 1.0);
    EXPECT_DOUBLE_EQ(mixer.Level(effect), 0.5);
  }
  // Silent groups still move on, as they would heard.
  EXPECT_TRUE(mixer.IsPlaying(music));
  EXPECT_EQ(mixer.PositionMs(effect), mixer.PositionMs(music));
}

TEST(Mixer, PitchLoopStartAndHeadlessAdvanceAgree) {
  Mixer mixed, advanced;
  int m = MakeSound(mixed, 1000, 22050), a = MakeSound(advanced, 1000, 22050);
  for (auto [mixer, h] : {std::pair{&mixed, m}, std::pair{&advanced, a}}) {
    mixer->SetFrequency(h, 44100);  // twice its rate: one second lasts half
    mixer->SetLoopStartMs(h, 800);
    mixer->SetVolume(h, 100);
    mixer->Play(h, true, true);
  }
  std::vector<int16_t> out(2 * 735);
  // Mix and Advance are given the same frame counts each time, so any drift between real mixing
  // and the headless advance shows up as different positions.
  for (int frame = 0; frame < 40; ++frame) {
    mixed.Mix(out.data(), 735);
    advanced.Advance(735);
  }
  // 40 sixtieths at double speed: 1333 ms, looped back into 800..1000.
  EXPECT_EQ(mixed.PositionMs(m), advanced.PositionMs(a));
  EXPECT_GE(mixed.PositionMs(m), 800);
  EXPECT_TRUE(mixed.IsPlaying(m));
}

TEST(Mixer, OverlapsUpToItsBuffersAndForgetsDeletedSounds) {
  Mixer mixer;
  int h = MakeSound(mixer, 1000, kMixRate, 5);
  mixer.SetVolume(h, 100);
  // Seven plays of a sound made with 5 buffers overlap only 5 at a time, so frame 2 holds 5 times
  // 1000.
  for (int i = 0; i < 7; ++i) mixer.Play(h, false, true);
  std::vector<int16_t> out(2 * 8);
  mixer.Mix(out.data(), 8);
  EXPECT_EQ(out[4], 5000);
  // Once deleted, the handle reads -1 for its position, and a later play of it adds nothing to the
  // count.
  mixer.Delete(h);
  EXPECT_FALSE(mixer.Exists(h));
  EXPECT_EQ(mixer.PositionMs(h), -1);
  mixer.Play(h, true, true);  // unknown handles are ignored
  EXPECT_EQ(mixer.Count(), 0);
}

TEST(Mixer, UndecodableImagesAreRefused) {
  std::string error;
  for (std::vector<uint8_t> image : {std::vector<uint8_t>{}, std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 0},
                                     std::vector<uint8_t>{'M', 'T', 'h', 'd'}, std::vector<uint8_t>(100, 0x55)}) {
    // An empty image, headers cut short and bytes of no known kind each give no stream and leave
    // an error text.
    EXPECT_EQ(OpenSoundStream(image, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// The seeds stored for the WAV fuzzer must equal what WavImage writes now, so any change to the
// writer shows up here.
TEST(WavFuzzSeeds, AreWhatTheWriterMakes) {
  CheckFuzzSeeds({{"wav_fuzz/mono8", WavImage(8000, 1, 8, 16, [](int i, int) { return i * 16; })},
                  {"wav_fuzz/stereo16", WavImage(11025, 2, 16, 16, [](int i, int c) { return c ? i : -i; })}});
}

}  // namespace
}  // namespace lantern::testing
