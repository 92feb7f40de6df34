// The WAV reader: RIFF chunks walked with every size checked against the
// image, so a damaged file is refused instead of read past its end.
#include <algorithm>
#include <cstring>

#include "platform/audio/sound_stream.h"

namespace lantern {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A sound longer than this (about 50 minutes at 44.1 kHz) is refused rather
// than decoded into memory.
constexpr uint64_t kMaxFrames = 1ull << 27;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
};

int16_t SampleAt(const uint8_t* p, const Format& f) {
  switch (f.bits) {
    case 8: return static_cast<int16_t>((int(p[0]) - 128) << 8);
    case 16: return static_cast<int16_t>(Le16(p));
    case 24: return static_cast<int16_t>(Le16(p + 1));
    default: break;
  }
  if (f.tag == kFormatFloat) {
    float v;
    uint32_t bits = Le32(p);
    std::memcpy(&v, &bits, sizeof v);
    if (!(v == v)) v = 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(v * 32767.0f);
  }
  return static_cast<int16_t>(Le32(p) >> 16);
}

bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
}

}  // namespace

bool ReadWav(std::span<const uint8_t> image, Pcm& out, std::string& error) {
  const uint8_t* base = image.data();
  size_t size = image.size();
  if (size < 12 || std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF WAVE file");
  // A RIFF size larger than the file is common in files cut short by their
  // writers; the chunks themselves are still checked one by one.
  size_t end = std::min<uint64_t>(size, uint64_t(Le32(base + 4)) + 8);
  Format f;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* chunk = base + pos;
    uint64_t chunkSize = Le32(chunk + 4);
    size_t body = pos + 8;
    uint64_t available = end - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || chunkSize > available) return Fail(error, "damaged format chunk");
      f.tag = Le16(base + body);
      f.channels = Le16(base + body + 2);
      f.rate = Le32(base + body + 4);
      f.blockAlign = Le16(base + body + 12);
      f.bits = Le16(base + body + 14);
      if (f.tag == kFormatExtensible && chunkSize >= 26) f.tag = Le16(base + body + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = base + body;
      // A data chunk that claims more than is left is read up to the end.
      dataSize = static_cast<size_t>(std::min(chunkSize, available));
      break;
    }
    uint64_t next = body + chunkSize + (chunkSize & 1);
    if (next > end) break;
    pos = static_cast<size_t>(next);
  }
  if (!haveFormat) return Fail(error, "no format chunk");
  if (!data) return Fail(error, "no data chunk");
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) return Fail(error, "compressed WAV data is not supported");
  bool bitsOk = f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  if (!bitsOk) return Fail(error, "unsupported sample size");
  if (f.channels == 0 || f.channels > 64) return Fail(error, "bad channel count");
  if (f.rate < 1000 || f.rate > 384000) return Fail(error, "bad sample rate");
  size_t frameBytes = size_t(f.bits / 8) * f.channels;
  if (f.blockAlign < frameBytes) f.blockAlign = static_cast<uint16_t>(frameBytes);
  uint64_t frames = dataSize / f.blockAlign;
  if (frames > kMaxFrames) return Fail(error, "sound too long");
  out.rate = static_cast<int>(f.rate);
  out.samples.resize(static_cast<size_t>(frames) * 2);
  size_t bytesPerSample = f.bits / 8;
  for (uint64_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * f.blockAlign;
    int16_t left = SampleAt(frame, f);
    int16_t right = f.channels > 1 ? SampleAt(frame + bytesPerSample, f) : left;
    out.samples[i * 2] = left;
    out.samples[i * 2 + 1] = right;
  }
  return true;
}

}  // namespace lantern
