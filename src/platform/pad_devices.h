// What the pad backend decides without SDL: which plugged-in device drives
// the game, and which directions an analogue stick stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lantern {

// A stick axis (-32768..32767) counts as a direction once it passes
// kStickPress (about a quarter of its travel) and stops counting only when it
// falls back below kStickRelease, so that a stick resting near the edge of
// the dead zone does not flicker between held and let go.
inline constexpr int kStickPress = 8000;
inline constexpr int kStickRelease = 6000;

// The direction bits (platform/keys.h padbits) of a stick at (`x`, `y`), y
// growing downwards, given the bits it stood for at the last read (`held`).
uint32_t StickDirections(int x, int y, uint32_t held);

// The devices plugged in, in the order they came. The first game controller
// (a pad whose layout SDL knows) drives the game; without one, the first
// plain joystick. A device plugged in later takes over only when the one in
// use is unplugged, or when it is the first controller and a plain joystick
// was in use.
class PadDevices {
 public:
  static constexpr int32_t kNone = -1;
  /// A device came (its instance id; a repeated id is ignored).
  void Add(int32_t id, bool controller);
  /// A device went.
  void Remove(int32_t id);
  /// The id of the device that drives the game; kNone without one.
  int32_t Active() const;
  bool IsController(int32_t id) const;
  size_t Count() const { return devices_.size(); }

 private:
  struct Device {
    int32_t id;
    bool controller;
  };
  std::vector<Device> devices_;
};

}  // namespace lantern
