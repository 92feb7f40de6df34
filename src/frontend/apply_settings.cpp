#include "frontend/apply_settings.h"

#include <algorithm>

#include "platform/audio/midi_font.h"
#include "platform/audio/mixer.h"
#include "platform/translate.h"
#include "runtime/runtime.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

// The sound font goes to the process's font while it has not begun loading
// (MIDI is loaded once per process and shared by every stream).
void ApplySoundFont(const std::string& path, std::vector<std::string>* warnings) {
  auto warn = [warnings](std::string line) {
    if (warnings) warnings->push_back("lantern: " + std::move(line));
  };
  std::string why;
  if (!path.empty() && !MidiFont::CheckFile(path, why)) {
    const std::string installed = MidiFont::FindInstalled();
    warn(why + (installed.empty() ? "; MIDI stays silent" : "; MIDI plays with " + installed));
    return;
  }
  const std::string file = path.empty() ? MidiFont::FindInstalled() : path;
  if (MidiFont::Shared().Path() == file) return;
  if (!MidiFont::Shared().UseFile(file))
    warn("the sound font " + (path.empty() ? std::string("of the system") : path) +
         " is used from the next start (MIDI has played with " + MidiFont::Shared().Path() + ")");
}

}  // namespace

ScreenScale WindowScaling(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::Integer: return ScreenScale::Integer;
    case ScaleMode::Aspect: return ScreenScale::Aspect;
    case ScaleMode::Stretch: return ScreenScale::Stretch;
    case ScaleMode::SharpBilinear: return ScreenScale::SharpBilinear;
  }
  return ScreenScale::Aspect;
}

double VolumeGain(int percent) { return std::clamp(percent, 0, 100) / 100.0; }

void ApplyPlayerSettings(Runtime& rt, const PlayerSettings& settings, std::vector<std::string>* warnings) {
  PlayerLayer& layer = rt.playerLayer;
  const PlayerSettings* before = layer.applied ? &*layer.applied : nullptr;
  layer.settings = settings;

  rt.mixer.SetGroupGain(MixGroup::Music, VolumeGain(settings.musicVolume));
  rt.mixer.SetGroupGain(MixGroup::Effects, VolumeGain(settings.effectVolume));

  if (rt.kit.window) {
    const bool newWindow = rt.kit.window != layer.appliedWindow;
    if (newWindow || !before || before->scale != settings.scale) rt.kit.window->SetScaling(WindowScaling(settings.scale));
    // The window opens in full screen or not as StartsFullscreen says; a
    // later change is the player's.
    if (before && before->fullscreen != settings.fullscreen) rt.kit.window->SetFullscreen(settings.fullscreen);
    layer.appliedWindow = rt.kit.window;
  }

  // Level 0 at the start leaves the game's own level (Game.ini); a level the
  // player chooses holds for the run, through returns to the title too.
  if (before ? before->frameSkip != settings.frameSkip : settings.frameSkip != 0) {
    rt.launchSettings.frameSkip = settings.frameSkip;
    SetFrameSkipLevel(rt.engine, settings.frameSkip);
  }

  // At the start --fast-forward may have chosen the speed already.
  if (before && before->fastForwardSpeed != settings.fastForwardSpeed)
    layer.fastForward.speed = settings.fastForwardSpeed;

  if (layer.translator && settings.language != layer.translatorLanguage) {
    OpenPlayerLanguage(*layer.translator, settings.language, rt.kit.headless);
    layer.translatorLanguage = settings.language;
  }

  if (!before || before->soundFont != settings.soundFont) ApplySoundFont(settings.soundFont, warnings);

  layer.applied = settings;
}

}  // namespace lantern
