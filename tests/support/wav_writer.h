// Small WAV files made in code for the sound tests and seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lantern::testing {

// A PCM WAV image of `frames` frames whose samples are `sample(i, channel)`.
template <typename SampleFn>
std::vector<uint8_t> WavImage(int rate, int channels, int bits, int frames, SampleFn sample) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint32_t bytesPerFrame = static_cast<uint32_t>(channels * bits / 8);
  uint32_t dataSize = bytesPerFrame * static_cast<uint32_t>(frames);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  u32(36 + dataSize);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * bytesPerFrame);
  u16(bytesPerFrame);
  u16(static_cast<uint32_t>(bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(dataSize);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      int v = sample(i, c);
      if (bits == 8) out.push_back(static_cast<uint8_t>(v));
      else u16(static_cast<uint32_t>(v));
    }
  }
  return out;
}

// `ms` milliseconds of a constant 16-bit mono sample at `rate`.
inline std::vector<uint8_t> FlatWav(int ms, int rate = 8000, int16_t level = 1000) {
  return WavImage(rate, 1, 16, rate * ms / 1000, [&](int, int) { return level; });
}

}  // namespace lantern::testing
