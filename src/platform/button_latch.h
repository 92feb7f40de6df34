// Buttons read once a frame from the changes a device reports in between:
// every change reaches a read of its own, so a press and release between two
// reads shows as down in the next read and up in the one after, and a release
// and press again between two reads of a held button shows as up, then down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lantern {

template <size_t N>
class ButtonLatch {
 public:
  /// A device event: button `b` went down or up.
  void Change(size_t b, bool down) {
    if (b >= N) return;
    if (Latest(b) == down) return;
    // At most a whole tap waits beyond the next read: a button tapped faster
    // than the frames loses the taps in between, never the last one.
    if (pending_[b] >= kMaxPending) pending_[b] -= 2;
    ++pending_[b];
  }
  /// The state of button `b` for this read: the next change that waits, or
  /// the device's `live` state when none does.
  bool Read(size_t b, bool live) {
    if (b >= N) return live;
    if (pending_[b] > 0) {
      --pending_[b];
      reported_[b] = !reported_[b];
    } else {
      reported_[b] = live;
    }
    return reported_[b];
  }
  /// Forgets the changes not yet read (what was pressed to close a box is
  /// not the game's).
  void Clear() { pending_.fill(0); }

 private:
  static constexpr uint8_t kMaxPending = 3;
  bool Latest(size_t b) const { return reported_[b] != (pending_[b] % 2 == 1); }

  std::array<bool, N> reported_{};
  std::array<uint8_t, N> pending_{};
};

}  // namespace lantern
