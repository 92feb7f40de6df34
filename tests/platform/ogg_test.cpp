// Ogg Vorbis streams: a file made in code with libvorbisenc plays, loops and
// reports its length; cut or damaged files end early or are refused, never
// read outside their image.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"

namespace lantern::testing {
namespace {

// `seconds` of a 440 Hz stereo tone at 44.1 kHz, encoded as Ogg Vorbis.
std::vector<uint8_t> OggTone(double seconds) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, 2, 44100, 0.1f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto put = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &page)) put(page);
  const int total = static_cast<int>(44100 * seconds);
  for (int done = 0; done <= total;) {
    int n = std::min(1024, total - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i) buf[0][i] = buf[1][i] = 0.5f * std::sin(2 * M_PI * 440 * (done + i) / 44100.0);
    }
    vorbis_analysis_wrote(&vd, n);  // 0 marks the end
    done += n > 0 ? n : 1;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page)) put(page);
      }
    }
  }
  while (ogg_stream_flush(&os, &page)) put(page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

TEST(OggVorbis, StreamsLoopsAndReportsItsLength) {
  std::string error;
  auto stream = OpenSoundStream(OggTone(1.0), error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(stream->Rate(), 44100);
  EXPECT_EQ(stream->Frames(), 44100);
  Mixer mixer;
  int h = mixer.Create(std::move(stream), 1);
  mixer.SetVolume(h, 100);
  mixer.SetLoopStartMs(h, 500);
  mixer.Play(h, true, true);
  std::vector<int16_t> out(2 * 4410);
  int peak = 0;
  for (int block = 0; block < 14; ++block) {  // 1.4 seconds
    mixer.Mix(out.data(), 4410);
    for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
  }
  EXPECT_GT(peak, 10000);
  EXPECT_TRUE(mixer.IsPlaying(h));
  EXPECT_EQ(mixer.LengthMs(h), 1000);
  EXPECT_EQ(mixer.PositionMs(h), 900);  // to the end, back to 500 ms, then 400 ms more
}

// An effect longer than the whole-decode length streams, each overlapping
// play on a decoder of its own; a short one is decoded when loaded.
TEST(OggVorbis, LongEffectsStreamAndStillOverlap) {
  const std::vector<uint8_t> image = OggTone(kWholeEffectSeconds + 0.5);
  std::string error;
  std::vector<int16_t> once(2 * 2048), twice(2 * 2048);
  for (auto [plays, out] : {std::pair{1, &once}, std::pair{2, &twice}}) {
    Mixer mixer;
    int h = mixer.Create(OpenSoundStream(image, error), 5);
    EXPECT_EQ(mixer.DecodedBytes(), 0);
    mixer.SetVolume(h, 40);
    for (int i = 0; i < plays; ++i) mixer.Play(h, false, true);
    mixer.Mix(out->data(), 2048);
  }
  for (size_t i = 0; i < once.size(); ++i) ASSERT_NEAR(twice[i], 2 * once[i], 1) << i;
  Mixer mixer;
  mixer.Create(OpenSoundStream(OggTone(0.5), error), 5);
  EXPECT_EQ(mixer.DecodedBytes(), 44100 / 2 * 4);
}

TEST(OggVorbis, CutAndDamagedFilesEndEarlyWithoutHarm) {
  std::vector<uint8_t> good = OggTone(0.5);
  std::string error;
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> scrambled = good;
  for (size_t i = good.size() / 3; i < good.size(); i += 7) scrambled[i] ^= 0x5A;
  for (auto& image : {cut, scrambled}) {
    auto stream = OpenSoundStream(image, error);
    if (!stream) continue;  // refused at its header: fine too
    Mixer mixer;
    int h = mixer.Create(std::move(stream), 1);
    mixer.SetVolume(h, 100);
    mixer.Play(h, false, true);
    std::vector<int16_t> out(2 * 4410);
    for (int block = 0; block < 20 && mixer.IsPlaying(h); ++block) mixer.Mix(out.data(), 4410);
    EXPECT_FALSE(mixer.IsPlaying(h));
  }
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 60);
  EXPECT_EQ(OpenSoundStream(headerOnly, error), nullptr);
}

}  // namespace
}  // namespace lantern::testing
