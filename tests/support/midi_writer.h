// Small standard MIDI files made in code for the sound tests, benchmarks and
// seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace lantern::testing {

// One event of a track: the ticks since the previous event, then its bytes
// (status included; a meta event is FF type length data).
struct MidiEvent {
  uint32_t delta = 0;
  std::vector<uint8_t> bytes;
};

inline void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  do {
    tmp[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v && n < 5);
  while (n > 1) out.push_back(static_cast<uint8_t>(tmp[--n] | 0x80));
  out.push_back(tmp[0]);
}

inline void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A track chunk of the events followed by the end-of-track event.
inline std::vector<uint8_t> MidiTrack(const std::vector<MidiEvent>& events, uint32_t endDelta = 0) {
  std::vector<uint8_t> body;
  for (const MidiEvent& e : events) {
    PutVarLen(body, e.delta);
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  PutVarLen(body, endDelta);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  PutBe(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A whole file: header (format 0 for one track, else 1) and the tracks.
inline std::vector<uint8_t> MidiFile(uint16_t division, std::initializer_list<std::vector<uint8_t>> tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, tracks.size() > 1 ? 1 : 0, 2);
  PutBe(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBe(out, division, 2);
  for (const auto& t : tracks) out.insert(out.end(), t.begin(), t.end());
  return out;
}

// The longest delay one event can have (four bytes of seven bits): about
// 2^28 ticks, 16 days at 96 ticks a quarter and 120 beats a minute.
inline constexpr uint32_t kFarTicks = (1u << 28) - 1;

inline MidiEvent Tempo(uint32_t delta, uint32_t microsPerQuarter) {
  return {delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                  static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)}};
}

// A piano note on channel 0 held for `length` ticks, `delta` after the
// previous event.
inline std::vector<MidiEvent> Note(uint32_t delta, uint8_t key, uint32_t length) {
  return {{delta, {0x90, key, 100}}, {length, {0x80, key, 0}}};
}

// `quarters` quarter notes of middle C at 120 beats a minute (half a second
// each) at 96 ticks a quarter.
inline std::vector<uint8_t> MidiTune(int quarters) {
  std::vector<MidiEvent> events = {{0, {0xC0, 0}}};
  for (int i = 0; i < quarters; ++i)
    for (MidiEvent& e : Note(0, static_cast<uint8_t>(60 + i % 12), 96)) events.push_back(e);
  return MidiFile(96, {MidiTrack(events)});
}

}  // namespace lantern::testing
