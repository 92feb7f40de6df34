/*
 * Turns each frame's raw keyboard and pad into what the game reads, through the player's bindings,
 * and picks out the layer's own keys. BeginFrame must run once per frame before the game reads. It
 * pulls the devices and hides keys held back by HoldBackUntilReleased. It then maps the rest and
 * detects new presses of the layer keys by comparing with the previous frame.
 */
#include "frontend/player_input.h"

#include "input/key_config.h"
#include "platform/keys.h"

namespace lantern {
namespace {

using Device = PhysicalInput::Device;

constexpr uint8_t kDirectionKeys[] = {dik::kUp, dik::kDown, dik::kLeft, dik::kRight};
constexpr uint32_t kDirectionBits[] = {padbits::kUp, padbits::kDown, padbits::kLeft, padbits::kRight};
constexpr uint8_t kFunctionKeys[] = {dik::kF4, dik::kF5, dik::kF8, dik::kF9, dik::kF12};

// Sets in `out` what `input` stands for: on the keyboard for a key, on the
// pad for a pad button, except where only one of them has it (the function
// keys are keyboard keys whatever stands for them).
void Produce(GameInput input, Device device, const KeyConfig& config, MappedInput& out) {
  const int n = static_cast<int>(input);
  // Directions go to fixed arrow keys or pad bits, and Confirm to Sub follow the game's key
  // configuration as it is now. An input bound to none matches no branch, so its key reaches the
  // game as nothing.
  if (input >= GameInput::Up && input <= GameInput::Right) {
    const int d = n - static_cast<int>(GameInput::Up);
    if (device == Device::Keyboard) out.keys[kDirectionKeys[d]] = 1;
    else out.pad |= kDirectionBits[d];
  } else if (input >= GameInput::Confirm && input <= GameInput::Sub) {
    const int b = n - static_cast<int>(GameInput::Confirm);
    if (device == Device::Keyboard) {
      // The configured value less 100 is used as the scan code only when it falls inside 1..255.
      const int scan = config.keyboard[b] - 100;
      if (scan > 0 && scan < 256) out.keys[scan] = 1;
    } else {
      out.pad |= config.padBits[b];
    }
  } else if (input >= GameInput::F4) {
    out.keys[kFunctionKeys[n - static_cast<int>(GameInput::F4)]] = 1;
  }
}

bool IsLayerKey(const LayerKeys& keys, int scan) {
  return scan == keys.settings || scan == keys.fastForwardHold || scan == keys.fastForwardToggle ||
         scan == keys.screenshot;
}

}  // namespace

MappedInput MapPhysicalInput(const std::array<uint8_t, 256>& keys, uint32_t pad, const PlayerSettings& settings,
                             const KeyConfig& config) {
  MappedInput out;
  for (int scan = 1; scan < 256; ++scan) {
    if (!keys[scan] || IsLayerKey(settings.keys, scan)) continue;
    if (auto to = settings.keyboard.Find({Device::Keyboard, static_cast<uint32_t>(scan)}))
      Produce(*to, Device::Keyboard, config, out);
    else
      out.keys[scan] = 1;
  }
  // The bit != 0 test ends the loop once the shift moves past bit 31.
  for (uint32_t bit = 1; bit != 0 && bit <= pad; bit <<= 1) {
    if (!(pad & bit) || bit == settings.keys.padSettings) continue;
    if (auto to = settings.pad.Find({Device::Pad, bit}))
      Produce(*to, Device::Pad, config, out);
    else
      out.pad |= bit;
  }
  return out;
}

void PlayerInput::BeginFrame(int64_t frame) {
  devices_->BeginFrame(frame);
  std::array<uint8_t, 256> keys{};
  devices_->ReadKeyboard(keys);
  const uint32_t pad = devices_->ReadPad();
  physicalKeys_ = keys;
  physicalPad_ = pad;
  // Held-back keys and buttons stay hidden from the mapping until they read up once.
  heldBackPad_ &= pad;
  for (int scan = 0; scan < 256; ++scan) {
    if (!keys[scan]) heldBackKeys_[scan] = 0;
    if (heldBackKeys_[scan]) keys[scan] = 0;
  }
  mapped_ = MapPhysicalInput(keys, pad & ~heldBackPad_, *settings_, *config_);

  const LayerKeys& layer = settings_->keys;
  // Keyboard layer keys are read after the hold-back mask, but the pad's settings button is read
  // from the raw pad. Every layer key except fast-forward hold fires once per press.
  auto down = [&keys](uint8_t scan) { return scan != 0 && keys[scan] != 0; };
  const std::array<bool, 4> held = {down(layer.settings), down(layer.fastForwardToggle), down(layer.screenshot),
                                    layer.padSettings != 0 && (pad & layer.padSettings) != 0};
  events_ = LayerKeyEvents{};
  events_.settingsPressed = (held[0] && !heldBefore_[0]) || (held[3] && !heldBefore_[3]);
  events_.fastForwardTogglePressed = held[1] && !heldBefore_[1];
  events_.screenshotPressed = held[2] && !heldBefore_[2];
  events_.fastForwardHeld = down(layer.fastForwardHold);
  heldBefore_ = held;
}

void PlayerInput::HoldBackUntilReleased() {
  heldBackKeys_ = physicalKeys_;
  heldBackPad_ = physicalPad_;
  mapped_ = MappedInput{};
}

}  // namespace lantern
