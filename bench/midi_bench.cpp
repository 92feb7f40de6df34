// MIDI start-up: the time to open a MIDI stream and render its first device
// block once the process has loaded the sound font (the goal is at most
// 20 ms), and the time to load a MIDI effect whose first note is 2^28 − 1 ticks
// away (it must not render its silence up front).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_stream.h"
#include "support/midi_writer.h"

namespace {

using namespace lantern;

constexpr int kBlock = 1024;

bool Audible(const std::vector<int16_t>& block) {
  return std::any_of(block.begin(), block.end(), [](int16_t s) { return s != 0; });
}

// Plays a first stream until it sounds, so that the font is loaded.
void WarmUp(const std::vector<uint8_t>& tune) {
  std::string error;
  auto first = OpenSoundStream(tune, error);
  std::vector<int16_t> block(2 * kBlock);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (first && std::chrono::steady_clock::now() < until) {
    if (first->Read(block.data(), kBlock) > 0 && Audible(block)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void BM_StartMidiStreamAfterTheFirst(benchmark::State& state) {
  const std::vector<uint8_t> tune = testing::MidiTune(8);
  WarmUp(tune);
  std::vector<int16_t> block(2 * kBlock);
  bool audible = true;
  for (auto _ : state) {
    std::string error;
    auto stream = OpenSoundStream(tune, error);
    if (!stream || stream->Read(block.data(), kBlock) != kBlock) {
      state.SkipWithError("the MIDI stream did not open or play");
      break;
    }
    audible = audible && Audible(block);
    benchmark::DoNotOptimize(block.data());
  }
  if (!audible) state.SkipWithError("a stream started silent after the font was loaded");
}
BENCHMARK(BM_StartMidiStreamAfterTheFirst)->Unit(benchmark::kMillisecond);

void BM_LoadFarMidiEffect(benchmark::State& state) {
  using namespace testing;
  const std::vector<uint8_t> far = MidiFile(96, {MidiTrack(Note(kFarTicks, 60, 96))});
  for (auto _ : state) {
    Mixer mixer;
    std::string error;
    int handle = mixer.Create(OpenSoundStream(far, error), 5);
    benchmark::DoNotOptimize(handle);
  }
}
BENCHMARK(BM_LoadFarMidiEffect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
