/*
 * Turns analogue stick positions into direction bits, and keeps the plugged-in devices in arrival
 * order to choose which one drives the game. StickDirections reads the previously held bits back,
 * so each axis gets hysteresis. PadDevices changes only through Add and Remove, and Active prefers
 * the earliest controller over any plain joystick.
 */
#include "platform/pad_devices.h"

#include <algorithm>

#include "platform/keys.h"

namespace lantern {
namespace {

// -1, 0 or 1 for one axis, with the side it held before kept down to the
// release threshold.
int AxisSide(int v, int heldSide) {
  // A held side survives down to kStickRelease: x = -7000 with left held stays -1, but from rest
  // it gives 0, because -7000 is not below -8000.
  if (heldSide < 0 && v < -kStickRelease) return -1;
  if (heldSide > 0 && v > kStickRelease) return 1;
  if (v < -kStickPress) return -1;
  if (v > kStickPress) return 1;
  return 0;
}

}  // namespace

uint32_t StickDirections(int x, int y, uint32_t held) {
  const int heldX = (held & padbits::kLeft) ? -1 : (held & padbits::kRight) ? 1 : 0;
  const int heldY = (held & padbits::kUp) ? -1 : (held & padbits::kDown) ? 1 : 0;
  uint32_t bits = 0;
  switch (AxisSide(x, heldX)) {
    case -1: bits |= padbits::kLeft; break;
    case 1: bits |= padbits::kRight; break;
    default: break;
  }
  switch (AxisSide(y, heldY)) {
    case -1: bits |= padbits::kUp; break;
    case 1: bits |= padbits::kDown; break;
    default: break;
  }
  return bits;
}

void PadDevices::Add(int32_t id, bool controller) {
  // Negative ids (kNone is -1) and ids already present are dropped, so each id appears at most
  // once.
  if (id < 0 || std::any_of(devices_.begin(), devices_.end(), [id](const Device& d) { return d.id == id; })) return;
  devices_.push_back({id, controller});
}

void PadDevices::Remove(int32_t id) {
  std::erase_if(devices_, [id](const Device& d) { return d.id == id; });
}

int32_t PadDevices::Active() const {
  for (const Device& d : devices_)
    if (d.controller) return d.id;
  // With no controller present, the earliest device still in the list drives the game.
  return devices_.empty() ? kNone : devices_.front().id;
}

bool PadDevices::IsController(int32_t id) const {
  return std::any_of(devices_.begin(), devices_.end(), [id](const Device& d) { return d.id == id && d.controller; });
}

}  // namespace lantern
