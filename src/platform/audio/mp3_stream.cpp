// MP3 through libmpg123, decoded in full when the sound is created.
#include <mpg123.h>

#include <mutex>

#include "platform/audio/decoders.h"
#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

// A sound longer than this (about 50 minutes at 44.1 kHz) is cut there.
constexpr size_t kMaxSamples = size_t(1) << 28;

// The lambda runs once, even with several threads, and its result is kept, so a failed start fails
// every later open too.
bool InitOnce() {
  static const bool ok = [] {
#if MPG123_API_VERSION < 46
    return mpg123_init() == MPG123_OK;
#else
    return true;
#endif
  }();
  return ok;
}

}  // namespace

std::unique_ptr<SoundStream> OpenMp3Stream(const std::vector<uint8_t>& image, std::string& error) {
  if (!InitOnce()) {
    error = "the MP3 decoder could not start";
    return nullptr;
  }
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    error = "the MP3 decoder could not start";
    return nullptr;
  }
  mpg123_param(h, MPG123_FLAGS, MPG123_QUIET, 0.0);
  // Only signed 16-bit output, mono or stereo, at the listed rates, so `buf` always holds int16
  // samples.
  mpg123_format_none(h);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  Pcm pcm;
  int channels = 0;
  // The whole file is fed at once, so a read that wants more data means the end of the stream.
  bool ok = mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, image.data(), image.size()) == MPG123_OK;
  std::vector<int16_t> buf(8192);
  while (ok) {
    size_t done = 0;
    int r = mpg123_read(h, reinterpret_cast<unsigned char*>(buf.data()), buf.size() * 2, &done);
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int enc = 0;
      mpg123_getformat(h, &rate, &channels, &enc);
      // Only the first format's rate is kept; samples after a later format change are still
      // appended and play at that first rate.
      if (pcm.rate == 0) pcm.rate = static_cast<int>(rate);
    }
    size_t samples = done / 2;
    // Mono samples are doubled into stereo pairs; a stereo count is rounded down to whole pairs.
    // Anything read while `channels` is still 0 is dropped.
    if (channels == 1) {
      for (size_t i = 0; i < samples; ++i) pcm.samples.insert(pcm.samples.end(), 2, buf[i]);
    } else if (channels == 2) {
      pcm.samples.insert(pcm.samples.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(samples & ~size_t(1)));
    }
    if (pcm.samples.size() > kMaxSamples) break;
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
    break;  // need more data (all was fed), done, or an error
  }
  mpg123_delete(h);
  // No reported format or no samples at all both count as an unreadable file.
  if (pcm.rate == 0 || pcm.samples.empty()) {
    error = "not a readable MP3 file";
    return nullptr;
  }
  return MakePcmStream(std::move(pcm));
}

}  // namespace lantern
