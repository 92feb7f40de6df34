// The player's input below the game: the devices as the player's mapping
// turns them into the keys and buttons the game reads, with the keys of the
// player's layer taken out. It stands in for the kit's input devices, so
// that everything above (the game's key configuration, replays, the
// key-input commands) sees only what it always saw.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/settings.h"
#include "platform/kit.h"

namespace lantern {

struct KeyConfig;

// What the layer's keys did this frame.
struct LayerKeyEvents {
  bool settingsPressed = false;
  bool fastForwardHeld = false;
  bool fastForwardTogglePressed = false;
  bool screenshotPressed = false;
};

// The game inputs reached from a frame's physical keyboard and pad, as the
// game's devices would report them. `config` gives the keys and pad buttons
// of the three buttons at this moment.
struct MappedInput {
  std::array<uint8_t, 256> keys{};
  uint32_t pad = 0;
};
MappedInput MapPhysicalInput(const std::array<uint8_t, 256>& keys, uint32_t pad, const PlayerSettings& settings,
                             const KeyConfig& config);

class PlayerInput : public InputDevices {
 public:
  // `settings` and `config` are read every frame; they and `devices` must
  // outlive this object.
  PlayerInput(InputDevices& devices, const PlayerSettings& settings, const KeyConfig& config)
      : devices_(&devices), settings_(&settings), config_(&config) {}

  void BeginFrame(int64_t frame) override;
  void ReadKeyboard(std::array<uint8_t, 256>& keys) override { keys = mapped_.keys; }
  uint32_t ReadPad() override { return mapped_.pad; }
  MouseState ReadMouse() override { return devices_->ReadMouse(); }
  void SetMouseVisible(bool visible) override { devices_->SetMouseVisible(visible); }
  void WarpMouse(int x, int y) override { devices_->WarpMouse(x, y); }

  // The layer's keys of the frame begun last.
  const LayerKeyEvents& Events() const { return events_; }
  InputDevices& Devices() const { return *devices_; }
  // The frame's keyboard and pad as the devices gave them (before the
  // mapping), and as the game would read them: for the layer's own scenes,
  // which must not read the devices a second time.
  const std::array<uint8_t, 256>& PhysicalKeys() const { return physicalKeys_; }
  uint32_t PhysicalPad() const { return physicalPad_; }
  const MappedInput& Mapped() const { return mapped_; }
  // Keeps every key and pad button held now from the game until it is let
  // go (the key that closed a scene of the layer does not act in the game).
  void HoldBackUntilReleased();

 private:
  InputDevices* devices_;
  const PlayerSettings* settings_;
  const KeyConfig* config_;
  MappedInput mapped_;
  std::array<uint8_t, 256> physicalKeys_{};
  uint32_t physicalPad_ = 0;
  std::array<uint8_t, 256> heldBackKeys_{};
  uint32_t heldBackPad_ = 0;
  LayerKeyEvents events_;
  std::array<bool, 4> heldBefore_{};  // settings, toggle, screenshot, pad settings
};

}  // namespace lantern
