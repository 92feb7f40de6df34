// The pad decisions made without SDL: the stick's dead zone with its
// hysteresis, and which of the devices plugged in drives the game as they
// come and go.
#include "platform/pad_devices.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace lantern {
namespace {

using namespace padbits;

TEST(StickDirections, ADeadZoneThatHoldsOnceACertainPushIsPast) {
  struct Step {
    int x, y;
    uint32_t want;
  } steps[] = {
      {0, 0, 0},
      {7999, -7999, 0},                  // inside the dead zone
      {8001, 0, kRight},                 // past it
      {6001, 0, kRight},                 // back towards the middle: still held
      {5999, 0, 0},                      // below the release: let go
      {7000, 0, 0},                      // not past the press again
      {-32768, 32767, kLeft | kDown},    // a diagonal at full travel
      {-6500, 6500, kLeft | kDown},      // both held down to the release
      {6500, 6500, kDown},               // the other side needs the full press
      {32767, -32768, kRight | kUp},
  };
  uint32_t held = 0;
  for (const Step& s : steps) {
    held = StickDirections(s.x, s.y, held);
    EXPECT_EQ(held, s.want) << s.x << "," << s.y;
  }
}

TEST(PadDevices, TheFirstPadDrivesUntilItIsUnplugged) {
  PadDevices pads;
  EXPECT_EQ(pads.Active(), PadDevices::kNone);
  struct Step {
    enum { Add, Remove } what;
    int32_t id;
    bool controller;
    int32_t active;
  } steps[] = {
      {Step::Add, 4, false, 4},   // a plain joystick, the only device
      {Step::Add, 5, true, 5},    // the first controller takes over
      {Step::Add, 6, true, 5},    // a second controller waits
      {Step::Add, 5, true, 5},    // a repeated id changes nothing
      {Step::Remove, 5, false, 6},  // unplugged: the next controller drives
      {Step::Remove, 6, false, 4},  // none left: the joystick again
      {Step::Remove, 9, false, 4},  // an unknown id changes nothing
      {Step::Remove, 4, false, PadDevices::kNone},
      {Step::Add, 7, true, 7},    // plugged in mid-game: works at once
  };
  for (const Step& s : steps) {
    if (s.what == Step::Add) pads.Add(s.id, s.controller);
    else pads.Remove(s.id);
    EXPECT_EQ(pads.Active(), s.active) << (s.what == Step::Add ? "add " : "remove ") << s.id;
  }
  EXPECT_EQ(pads.Count(), 1u);
  EXPECT_TRUE(pads.IsController(7));
}

}  // namespace
}  // namespace lantern
