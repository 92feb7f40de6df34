// Ogg Vorbis through libvorbisfile, decoded while playing from the file
// image kept in memory.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/audio/decoders.h"
#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

// The file image, shared by the streams of plays that overlap.
using Image = std::shared_ptr<const std::vector<uint8_t>>;

// This is the read position over the shared image. libvorbisfile keeps the address given to
// ov_open_callbacks as its datasource, so each stream owns its own Memory.
struct Memory {
  Image bytes;
  size_t pos = 0;
};

size_t ReadMem(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  if (size == 0) return 0;
  // Only whole items are copied: with 10 bytes left and size 4, two items (8 bytes) are read.
  size_t n = std::min(count, (m->bytes->size() - m->pos) / size);
  std::memcpy(ptr, m->bytes->data() + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int SeekMem(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  // Anything other than SEEK_SET or SEEK_CUR counts from the end. A target outside 0..size is
  // refused and the position stays where it was.
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->bytes->size());
  int64_t to = base + offset;
  if (to < 0 || to > int64_t(m->bytes->size())) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

class VorbisStream final : public SoundStream {
 public:
  explicit VorbisStream(Image image) { mem_.bytes = std::move(image); }
  ~VorbisStream() override {
    if (open_) ov_clear(&file_);
  }

  bool Open(std::string& error) {
    ov_callbacks cb{ReadMem, SeekMem, nullptr, TellMem};
    if (ov_open_callbacks(&mem_, &file_, nullptr, 0, cb) != 0) {
      error = "not a readable Ogg Vorbis file";
      return false;
    }
    // This is set before the header checks, so the destructor clears the file even when Open then
    // fails.
    open_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000) {
      error = "bad Ogg Vorbis stream header";
      return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&file_, -1);
    // A negative total, where the stream cannot tell its length, becomes -1 as Frames() promises.
    frames_ = total < 0 ? -1 : total;
    return true;
  }

  int Rate() const override { return rate_; }
  int64_t Frames() const override { return frames_; }

  int Read(int16_t* out, int frames) override {
    int done = 0;
    while (done < frames && !failed_) {
      float** pcm = nullptr;
      int section = 0;
      // This asks for at most the frames still missing. n counts frames per channel, and pcm holds
      // one array per channel.
      long n = ov_read_float(&file_, &pcm, frames - done, &section);
      if (n == OV_HOLE) continue;  // a gap in the data: go on after it
      if (n <= 0) {
        // After a decoding error, every Read returns 0 until a Seek clears failed_.
        if (n < 0) failed_ = true;
        break;
      }
      vorbis_info* info = ov_info(&file_, section);
      // Each chained section may have its own channel count. Only the first two channels are kept,
      // and mono is doubled.
      int ch = info ? info->channels : channels_;
      for (long i = 0; i < n; ++i) {
        float l = pcm[0][i], r = ch > 1 ? pcm[1][i] : l;
        out[(done + i) * 2] = ToSample(l);
        out[(done + i) * 2 + 1] = ToSample(r);
      }
      done += static_cast<int>(n);
    }
    return done;
  }

  bool Seek(int64_t frame) override {
    failed_ = false;
    return ov_pcm_seek(&file_, frame) == 0;
  }

  std::unique_ptr<SoundStream> Reopen() const override {
    // The new stream shares the image but has its own position and decoder state, starting at
    // frame 0.
    auto s = std::make_unique<VorbisStream>(mem_.bytes);
    std::string error;
    if (!s->Open(error)) return nullptr;
    return s;
  }

 private:
  static int16_t ToSample(float v) {
    // NaN fails v == v and becomes silence; 1.0 maps to 32767 and -1.0 to -32767.
    if (!(v == v)) return 0;
    return static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
  }

  Memory mem_;
  OggVorbis_File file_{};
  bool open_ = false;
  bool failed_ = false;
  int channels_ = 2;
  int rate_ = 44100;
  int64_t frames_ = -1;
};

}  // namespace

std::unique_ptr<SoundStream> OpenVorbisStream(std::vector<uint8_t> image, std::string& error) {
  auto s = std::make_unique<VorbisStream>(std::make_shared<const std::vector<uint8_t>>(std::move(image)));
  if (!s->Open(error)) return nullptr;
  return s;
}

}  // namespace lantern
