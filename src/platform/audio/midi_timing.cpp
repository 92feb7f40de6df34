/*
 * Times a standard MIDI file from its bytes alone, without synthesizing it. LooksLikeMidi checks
 * the header chunk and the first track chunk. MidiLengthMicros then walks every track chunk with a
 * TrackReader, which appends each tempo change to one shared list and returns the tick of the
 * track's last whole event. The largest of those ticks is turned into microseconds, either from
 * SMPTE frames or by stepping through the tempo list, so tempo changes from any track apply to all
 * tracks.
 */
#include "platform/audio/midi_timing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lantern {
namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute
constexpr long double kMaxMicros = 9007199254740992.0L;  // 2^53

// Reads `n` bytes big-endian from `at`; callers check the bounds first. For example, bytes 0x01
// 0x02 with n 2 give 258.
uint32_t Be(std::span<const uint8_t> b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

struct TempoChange {
  uint64_t tick;
  uint32_t micros;  // a quarter note
};

// Reads one track's events; returns the tick of its last whole event.
class TrackReader {
 public:
  TrackReader(std::span<const uint8_t> body, std::vector<TempoChange>& tempos) : b_(body), tempos_(tempos) {}

  // Any truncated or malformed byte breaks out of the loop, so a damaged track is timed up to its
  // last event that was read in full.
  uint64_t EndTick() {
    uint64_t tick = 0, lastWhole = 0;
    uint8_t running = 0;
    while (pos_ < b_.size()) {
      uint32_t delta = 0;
      if (!VarLen(delta)) break;
      tick += delta;
      if (pos_ >= b_.size()) break;
      uint8_t status = b_[pos_];
      // A byte without its high bit in status position reuses the running status and stays unread,
      // to be taken as the first data byte.
      if (status >= 0x80) {
        ++pos_;
      } else if (running) {
        status = running;  // running status: the data byte is read below
      } else {
        break;
      }
      if (status == 0xFF) {
        if (pos_ >= b_.size()) break;
        uint8_t type = b_[pos_++];
        uint32_t length = 0;
        // Comparing against `size - pos_` rather than adding to `pos_` cannot overflow, since
        // `pos_` never passes the size here.
        if (!VarLen(length) || length > b_.size() - pos_) break;
        // A tempo event with three or more data bytes records its first three bytes, microseconds
        // per quarter note, at the event's absolute tick.
        if (type == 0x51 && length >= 3) tempos_.push_back({tick, Be(b_, pos_, 3)});
        pos_ += length;
        lastWhole = tick;
        if (type == 0x2F) break;  // end of track
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        uint32_t length = 0;
        if (!VarLen(length) || length > b_.size() - pos_) break;
        pos_ += length;
        // A system exclusive event clears running status, so a data byte right after it ends the
        // track.
        running = 0;
        lastWhole = tick;
        continue;
      }
      if (status >= 0xF0) break;  // system messages have no place in a file
      running = status;
      size_t data = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure take one
      if (data > b_.size() - pos_) break;
      pos_ += data;
      lastWhole = tick;
    }
    return lastWhole;
  }

 private:
  // Up to four bytes of seven bits each, the high bit meaning more follow: 0x81 0x00 gives 128.
  // Fails at the end of data or when a fourth byte still has its high bit set.
  bool VarLen(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= b_.size()) return false;
      uint8_t c = b_[pos_++];
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  }

  std::span<const uint8_t> b_;
  std::vector<TempoChange>& tempos_;
  size_t pos_ = 0;
};

}  // namespace

bool LooksLikeMidi(std::span<const uint8_t> image) {
  if (image.size() < 14 || std::memcmp(image.data(), "MThd", 4) != 0 || Be(image, 4, 4) < 6) return false;
  if (Be(image, 12, 2) == 0) return false;  // no division: no time at all
  // The first chunk after the header starts 8 bytes plus the header's stated length in; 64-bit
  // arithmetic keeps a huge length from wrapping.
  uint64_t pos = 8 + uint64_t(Be(image, 4, 4));
  if (pos + 8 > image.size() || std::memcmp(image.data() + pos, "MTrk", 4) != 0) return false;
  return pos + 8 + Be(image, pos + 4, 4) <= image.size();
}

int64_t MidiLengthMicros(std::span<const uint8_t> image) {
  if (!LooksLikeMidi(image)) return -1;
  const uint32_t tracks = Be(image, 10, 2), division = Be(image, 12, 2);
  std::vector<TempoChange> tempos;
  uint64_t endTick = 0;
  uint64_t pos = 8 + uint64_t(Be(image, 4, 4));
  // Chunks not named MTrk are skipped without counting toward `tracks`; a chunk whose size runs
  // past the image is cut at its end.
  for (uint32_t found = 0; found < tracks && pos + 8 <= image.size();) {
    uint64_t size = Be(image, pos + 4, 4);
    uint64_t end = std::min<uint64_t>(pos + 8 + size, image.size());
    if (std::memcmp(image.data() + pos, "MTrk", 4) == 0) {
      TrackReader reader(image.subspan(pos + 8, end - pos - 8), tempos);
      endTick = std::max(endTick, reader.EndTick());
      ++found;
    }
    pos = end;
  }
  long double micros = 0;
  if (division & 0x8000) {
    // SMPTE time: frames a second (29 meaning 29.97) times ticks a frame.
    int fps = -static_cast<int8_t>(division >> 8);
    long double perSecond = (fps == 29 ? 29.97L : fps) * (division & 0xFF);
    micros = perSecond > 0 ? endTick * 1e6L / perSecond : 0;
  } else {
    // A stable sort keeps changes at the same tick in track order, so the last one read sets the
    // tempo from there.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    uint64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    for (const TempoChange& t : tempos) {
      if (t.tick >= endTick) break;
      // Example: division 480, end tick 960, one change at tick 480 to 250000: 480 ticks at 500000
      // give 500000 µs, then 480 at 250000 give 250000, 750000 in all.
      micros += static_cast<long double>(t.tick - at) * tempo / division;
      at = t.tick;
      tempo = t.micros;
    }
    micros += static_cast<long double>(endTick - at) * tempo / division;
  }
  return static_cast<int64_t>(std::min(micros, kMaxMicros));
}

}  // namespace lantern
