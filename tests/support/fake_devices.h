// A hand-driven clock and input devices for tests and benchmarks of the
// per-frame code: the test sets the time, keys, pad and mouse directly.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit.h"

namespace lantern::testing {

// Waits advance the time and are added up.
class ManualClock : public Clock {
 public:
  uint32_t Millis() override { return now; }
  void Wait(int ms) override {
    now += ms;
    waited += ms;
  }
  uint32_t now = 0;
  int waited = 0;
};

class FakeInputDevices : public InputDevices {
 public:
  void ReadKeyboard(std::array<uint8_t, 256>& out) override { out = keys; }
  uint32_t ReadPad() override { return pad; }
  MouseState ReadMouse() override { return mouse; }
  std::array<uint8_t, 256> keys{};
  uint32_t pad = 0;
  MouseState mouse;
};

}  // namespace lantern::testing
