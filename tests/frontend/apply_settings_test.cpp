// Putting the player's settings in force: the mixer's group gains, the
// window's scaling and full screen, the frame-skip level, the language of
// the runtime's texts and the sound font, each applied when it changes.
#include "frontend/apply_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/midi_font.h"
#include "platform/translate.h"
#include "runtime/runtime.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

class RecordingWindow : public Window {
 public:
  void SetTitle(std::string_view) override {}
  void Present(const Surface&) override {}
  bool PumpMessages() override { return false; }
  void SetFullscreen(bool fullscreen) override { fullscreenCalls.push_back(fullscreen); }
  void SetScaling(ScreenScale scale) override { scalings.push_back(scale); }
  std::vector<bool> fullscreenCalls;
  std::vector<ScreenScale> scalings;
};

TEST(ApplyPlayerSettings, AppliesWhatChangedAndLeavesTheGamesOwnValues) {
  Runtime rt;
  rt.launchSettings.frameSkip = 3;        // from the game's Game.ini
  rt.playerLayer.fastForward.speed = 2;  // from --fast-forward
  PlayerSettings s;
  s.musicVolume = 40;
  s.effectVolume = 0;
  ApplyPlayerSettings(rt, s);  // before the window opens
  EXPECT_FLOAT_EQ(rt.mixer.GroupGain(MixGroup::Music), 0.4f);
  EXPECT_DOUBLE_EQ(rt.mixer.GroupGain(MixGroup::Effects), 0.0);
  EXPECT_EQ(rt.launchSettings.frameSkip, 3) << "level 0 at the start leaves the game's level";
  EXPECT_EQ(rt.playerLayer.fastForward.speed, 2) << "the command line's speed holds at the start";
  EXPECT_EQ(rt.playerLayer.settings, s);

  RecordingWindow window;
  rt.kit.window = &window;
  ApplyPlayerSettings(rt, s);  // the window is open: its scaling follows
  EXPECT_EQ(window.scalings, std::vector{ScreenScale::Aspect});
  EXPECT_TRUE(window.fullscreenCalls.empty()) << "the window opened as StartsFullscreen said";

  // The settings scene closes with changes.
  s.scale = ScaleMode::SharpBilinear;
  s.fullscreen = true;
  s.frameSkip = 2;
  s.fastForwardSpeed = kFastForwardUnlimited;
  ApplyPlayerSettings(rt, s);
  EXPECT_EQ(rt.playerLayer.fastForward.speed, kFastForwardUnlimited);
  EXPECT_EQ(window.scalings.back(), ScreenScale::SharpBilinear);
  EXPECT_EQ(window.fullscreenCalls, std::vector{true});
  EXPECT_EQ(rt.launchSettings.frameSkip, 2) << "a return to the title keeps the player's level";
  EXPECT_EQ(rt.engine.frameSkipLevel, 2);

  // Closing it without changes touches nothing the game changed meanwhile.
  rt.engine.frameSkipLevel = 4;  // a function key
  ApplyPlayerSettings(rt, s);
  EXPECT_EQ(rt.engine.frameSkipLevel, 4);
  EXPECT_EQ(window.scalings.size(), 2u);
  EXPECT_EQ(window.fullscreenCalls.size(), 1u);
}

TEST(ApplyPlayerSettings, SwitchesTheLanguageOfTheRuntimesTexts) {
  Runtime rt;
  Translator translator;
  rt.playerLayer.translator = &translator;
  rt.kit.headless = false;
  PlayerSettings s;
  struct Step {
    const char* language;
    const char* heard;  // the translation of a runtime text; "" for none
  } steps[] = {{"en", "Read error"}, {"ja", ""}, {"en_GB.UTF-8", "Read error"}};
  for (const Step& step : steps) {
    s.language = step.language;
    ApplyPlayerSettings(rt, s);
    EXPECT_EQ(translator.Translate("読み込みエラー"), step.heard) << step.language;
  }
  // Headless runs translate only when asked: the locale alone opens nothing.
  rt.kit.headless = true;
  s.language.clear();
  ::unsetenv("LANTERN_LANG");
  ApplyPlayerSettings(rt, s);
  EXPECT_FALSE(translator.Active());
}

// A sound font that cannot be used is one line, and MIDI keeps the system's.
TEST(ApplyPlayerSettings, AnUnusableSoundFontFallsBackWithOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("lantern-sf-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path notFont = dir / "notes.sf2", shortFile = dir / "short.sf2", font = dir / "font.sf2";
  std::ofstream(notFont, std::ios::binary).write("RIFF\x04\0\0\0WAVEfmt ", 16);
  std::ofstream(shortFile) << "RIFF";
  std::ofstream(font, std::ios::binary).write("RIFF\x04\0\0\0sfbk", 12);
  const std::string system = MidiFont::Shared().Path();
  for (const fs::path& path : {dir / "missing.sf2", notFont, shortFile, dir}) {
    Runtime rt;
    PlayerSettings s;
    s.soundFont = path.string();
    std::vector<std::string> warnings;
    ApplyPlayerSettings(rt, s, &warnings);
    ASSERT_EQ(warnings.size(), 1u) << path;
    EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
    EXPECT_EQ(warnings[0].find("cannot be read"), std::string::npos) << "every one of them can be read";
    EXPECT_EQ(MidiFont::Shared().Path(), system);
  }
  std::string why;
  EXPECT_TRUE(MidiFont::CheckFile(font.string(), why)) << why;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lantern::testing
