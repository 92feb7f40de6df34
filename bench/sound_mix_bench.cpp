// Mixing speed: one music and one background sound streaming, sixteen
// effects decoded in memory at other rates and pitches, mixed to 44.1 kHz
// stereo in device-sized blocks. `realtime_share` is the mixing CPU time
// divided by the length of the audio mixed (the goal is at most 0.02 of one
// core).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"
#include "support/wav_writer.h"

namespace {

using namespace lantern;

std::vector<uint8_t> Tone(int rate, int channels, int seconds, double hz) {
  return testing::WavImage(rate, channels, 16, rate * seconds, [&](int i, int c) {
    return static_cast<int>(8000 * std::sin(2 * M_PI * hz * i / rate + c));
  });
}

int Add(Mixer& mixer, const std::vector<uint8_t>& image, int buffers) {
  std::string error;
  return mixer.Create(OpenSoundStream(image, error), buffers);
}

void BM_MixMusicBackgroundAndSixteenEffects(benchmark::State& state) {
  Mixer mixer;
  int music = Add(mixer, Tone(44100, 2, 30, 440), 1);
  int background = Add(mixer, Tone(22050, 1, 30, 90), 1);
  std::vector<int> effects;
  for (int i = 0; i < 16; ++i) effects.push_back(Add(mixer, Tone(i % 2 ? 22050 : 44100, 1 + i % 2, 2, 200 + 50 * i), 5));
  mixer.SetLoopStartMs(music, 1000);
  mixer.Play(music, true, true);
  mixer.Play(background, true, true);
  mixer.SetVolume(music, 80);
  mixer.SetVolume(background, 50);
  for (size_t i = 0; i < effects.size(); ++i) {
    mixer.SetVolume(effects[i], 60);
    mixer.SetFrequency(effects[i], mixer.Frequency(effects[i]) * (90 + static_cast<int>(i) * 5) / 100);
    mixer.Play(effects[i], true, true);
  }
  constexpr int kBlock = 1024;
  std::vector<int16_t> out(2 * kBlock);
  int64_t frames = 0;
  // Thread CPU time: the share of one core, whatever else the machine runs.
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
  };
  double start = cpuNow();
  for (auto _ : state) {
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    frames += kBlock;
  }
  double spent = cpuNow() - start;
  double audioSeconds = static_cast<double>(frames) / kMixRate;
  state.counters["realtime_share"] = audioSeconds > 0 ? spent / audioSeconds : 0;
}
BENCHMARK(BM_MixMusicBackgroundAndSixteenEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
