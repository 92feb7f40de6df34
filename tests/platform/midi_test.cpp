// MIDI: the length read from the file's events, effects cut at their limit
// without being rendered up front, one sound font loaded for the whole
// process on a thread of its own (streams wait for it without holding the
// caller), overlapping plays of a streamed effect, and the headless advance,
// which needs no font at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/decoders.h"
#include "platform/audio/midi_font.h"
#include "platform/audio/midi_timing.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"
#include "support/midi_writer.h"

namespace lantern::testing {
namespace {

std::vector<uint8_t> Events(std::vector<std::vector<MidiEvent>> groups) {
  std::vector<MidiEvent> all;
  for (auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return MidiTrack(all);
}

TEST(MidiTiming, LengthFollowsEventsAndTempoChanges) {
  std::vector<uint8_t> cut = MidiTune(4);
  cut.resize(cut.size() - 6);  // the end of the last note-off and the end of track are gone
  cut[21] = static_cast<uint8_t>(cut[21] - 6);  // the track chunk's size says so
  std::vector<uint8_t> running = MidiFile(96, {MidiTrack({{0, {0x90, 60, 100}}, {96, {60, 0}}, {96, {62, 100}}})});
  std::vector<uint8_t> sysex = MidiFile(96, {MidiTrack({{48, {0xF0, 3, 1, 2, 0xF7}}, {48, {0xC0, 5}}})});
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int64_t micros;
  } cases[] = {
      {"eight quarters at 120 a minute", MidiTune(8), 4000000},
      {"a tempo change halfway", MidiFile(96, {Events({{Tempo(0, 500000)}, Note(0, 60, 96), {Tempo(0, 250000)},
                                                       Note(0, 60, 96)})}),
       750000},
      {"the tempo of the first track times the second",
       MidiFile(96, {MidiTrack({Tempo(0, 1000000)}), MidiTrack(Note(0, 60, 192))}), 2000000},
      {"the longest track", MidiFile(96, {MidiTrack(Note(0, 60, 96)), MidiTrack(Note(0, 60, 960))}), 5000000},
      {"the end-of-track event's own delay", MidiFile(96, {MidiTrack(Note(0, 60, 96), 96)}), 1000000},
      {"running status", running, 1000000},
      {"a system-exclusive event", sysex, 500000},
      {"cut inside the last note", cut, 1500000},
      {"SMPTE time, 25 frames of 40 ticks", MidiFile(0xE728, {MidiTrack(Note(0, 60, 2000))}), 2000000},
      {"the first note 2^28 - 1 ticks away", MidiFile(96, {MidiTrack(Note(kFarTicks, 60, 96))}),
       int64_t{kFarTicks + 96} * 500000 / 96},
  };
  for (const Case& c : cases) EXPECT_EQ(MidiLengthMicros(c.image), c.micros) << c.what;
  std::vector<uint8_t> noDivision = MidiTune(1);
  noDivision[12] = noDivision[13] = 0;
  for (const auto& bad : {std::vector<uint8_t>{'M', 'T', 'h', 'd'}, noDivision, std::vector<uint8_t>(40, 0)})
    EXPECT_EQ(MidiLengthMicros(bad), -1);
}

bool Audible(const std::vector<int16_t>& out) {
  return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (MidiFont::FindInstalled().empty()) GTEST_SKIP() << "no General MIDI sound font is installed";
  }

  std::unique_ptr<SoundStream> Open(const std::vector<uint8_t>& image, MidiFont* font = nullptr) {
    std::string error;
    auto stream = OpenMidiStream(image, error, font);
    EXPECT_TRUE(stream) << error;
    return stream;
  }
};

// An effect whose first note is 2^28 − 1 ticks away is as long as the effect
// limit, and loading it renders nothing (it rendered ten minutes of silence).
TEST_F(MidiTest, FarEffectIsCutAtTheLimitWithoutRendering) {
  Mixer mixer;
  std::string error;
  auto stream = OpenSoundStream(MidiFile(96, {MidiTrack(Note(kFarTicks, 60, 96))}), error);
  ASSERT_TRUE(stream) << error;
  EXPECT_TRUE(EffectIsCut(*stream));
  int handle = mixer.Create(std::move(stream), 5);
  EXPECT_EQ(mixer.LengthMs(handle), kMaxEffectSeconds * 1000);
  EXPECT_EQ(mixer.DecodedBytes(), 0);
  mixer.Play(handle, false, true);
  mixer.Advance(int64_t{kMaxEffectSeconds} * kMixRate);
  EXPECT_FALSE(mixer.IsPlaying(handle));
}

TEST_F(MidiTest, StreamAskedForBeforeTheFontLoadsStartsWhenItIsReady) {
  MidiFont font(MidiFont::FindInstalled(), MidiFont::Loading::Manual);
  Mixer mixer;
  int handle = mixer.Create(Open(MidiTune(4), &font), 1);
  mixer.SetVolume(handle, 100);
  mixer.Play(handle, false, true);
  std::vector<int16_t> out(2 * 1024);
  mixer.Mix(out.data(), 1024);
  EXPECT_FALSE(Audible(out));
  EXPECT_EQ(mixer.PositionMs(handle), 0);
  EXPECT_TRUE(mixer.IsPlaying(handle));
  font.LoadNow();
  ASSERT_TRUE(font.Ready());
  mixer.Mix(out.data(), 1024);
  EXPECT_TRUE(Audible(out));
  EXPECT_EQ(mixer.PositionMs(handle), 1024 * 1000 / kMixRate);
  mixer.DeleteAll();
}

// Two plays of one streamed effect started together, each on a synthesizer
// of its own sharing the font, sound twice as loud as one.
TEST_F(MidiTest, OverlappingPlaysOfAStreamedEffectEachSound) {
  MidiFont font(MidiFont::FindInstalled(), MidiFont::Loading::Manual);
  font.LoadNow();
  std::vector<int16_t> once(2 * 2048), twice(2 * 2048);
  for (auto [plays, out] : {std::pair{1, &once}, std::pair{2, &twice}}) {
    Mixer mixer;
    int handle = mixer.Create(Open(MidiTune(4), &font), 5);
    mixer.SetVolume(handle, 40);
    for (int i = 0; i < plays; ++i) mixer.Play(handle, false, true);
    mixer.Mix(out->data(), 2048);
  }
  ASSERT_TRUE(Audible(once));
  for (size_t i = 0; i < once.size(); ++i) ASSERT_NEAR(twice[i], 2 * once[i], 2) << i;
}

// The headless device only moves voices: a MIDI effect ends after its
// length even with a font that never loads.
TEST_F(MidiTest, HeadlessAdvanceNeedsNoFont) {
  MidiFont font(MidiFont::FindInstalled(), MidiFont::Loading::Manual);
  Mixer mixer;
  int handle = mixer.Create(Open(MidiTune(4), &font), 5);
  EXPECT_EQ(mixer.LengthMs(handle), 2000);
  mixer.Play(handle, false, true);
  mixer.Advance(kMixRate * 19 / 10);
  EXPECT_TRUE(mixer.IsPlaying(handle));
  mixer.Advance(kMixRate / 10);
  EXPECT_FALSE(mixer.IsPlaying(handle));
  EXPECT_FALSE(font.Ready());
}

}  // namespace
}  // namespace lantern::testing
