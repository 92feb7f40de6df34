// The lantern program: parses the command line, picks the backend, runs the
// game and writes what automation asked for. Only this file decides the
// process's exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "frontend/launcher.h"
#include "frontend/settings.h"
#include "platform/files.h"
#include "platform/fonts/font_system.h"
#include "platform/user_dirs.h"
#include "platform/log_file.h"
#include "platform/headless/headless_kit.h"
#include "platform/render/png_writer.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "shell/command_line.h"
#include "shell/error_notice.h"
#include "shell/exit_status.h"
#include "shell/game_session.h"
#include "runtime/runtime.h"
#include "shell/runtime_reporter.h"
#include "shell/scene.h"
#include "shell/state_dump.h"
#ifdef LANTERN_HAVE_SDL
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_kit.h"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/web_kit.h"
#endif

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  auto r = lantern::WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!r.ok) std::fprintf(stderr, "lantern: %s\n", r.error.c_str());
  return r.ok;
}

// Output paths are taken relative to where the program was started, before
// it changes into the game folder.
std::filesystem::path Absolute(const std::string& path) {
  return path.empty() ? std::filesystem::path() : std::filesystem::absolute(path);
}

#ifdef LANTERN_HAVE_SDL
// Message boxes of start-up, shown before the window opens.
class EarlyDialogs : public lantern::Dialogs {
 public:
  void MessageBox(std::string_view caption, std::string_view text) override {
    lantern::ShowSdlMessageBox(caption, text);
  }
  void WaitForKey() override {}
};
#elif defined(__EMSCRIPTEN__)
// Message boxes of start-up in a page, shown before the canvas is taken.
class EarlyDialogs : public lantern::Dialogs {
 public:
  void MessageBox(std::string_view caption, std::string_view text) override {
    lantern::ShowPageMessageBox(caption, text);
  }
  void WaitForKey() override {}
};
#endif

#ifdef LANTERN_HAVE_SDL
// Started in a window with no game: the launcher's own window lists games
// to choose from and closes before the game's opens. The folder chosen;
// empty when no window opens (the usual no-game box follows); nothing when
// the player closed the window.
std::optional<std::filesystem::path> ChooseGameInLauncher(const lantern::Translator* translator) {
  std::string error;
  std::unique_ptr<lantern::SdlKit> kit = lantern::CreateSdlKit(lantern::SdlKitOptions{}, error);
  if (!kit) {
    std::fprintf(stderr, "lantern: %s\n", error.c_str());
    return std::filesystem::path();
  }
  lantern::FontSystem fonts;
  std::vector<std::string> warnings;
  auto chosen = lantern::RunLauncher(kit->Interfaces(), fonts, translator, lantern::CurrentUserDirs(), warnings);
  for (const std::string& line : warnings) std::fprintf(stderr, "%s\n", line.c_str());
  return chosen;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace lantern;
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(argc, argv, cl, error)) {
    std::fprintf(stderr, "lantern: %s\nTry 'lantern --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (cl.showHelp) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (cl.showVersion) {
    std::printf("lantern %s\n", VersionText());
    return 0;
  }
  bool useHeadless = cl.headless;
#ifdef LANTERN_HAVE_SDL
  if (!useHeadless) {
    std::string why;
    if (!SdlDisplayAvailable(why)) {
      std::fprintf(stderr, "lantern: %s; use --headless to run the game without a window\n", why.c_str());
      return kExitNoDisplay;
    }
  }
#elif defined(__EMSCRIPTEN__)
  // The browser build: the page's backend in a page, headless under node.
  useHeadless = useHeadless || !InBrowserPage();
#else
  useHeadless = true;
#endif
  // The player's language for the runtime's own texts: --lang, the settings
  // file's, LANTERN_LANG, then the locale; headless runs read no settings
  // file and print translations only when --lang or LANTERN_LANG asks. A
  // game's own settings file may change it once the game is known.
  Translator translator;
  std::string language = cl.player.language;
  if (language.empty() && !cl.headless)
    language = LoadPlayerSettings(CommonSettingsPath(CurrentUserDirs()), {}).common.language;
  OpenPlayerLanguage(translator, language, useHeadless);

  std::filesystem::path dumpPath = Absolute(cl.dumpPath), shotPath = Absolute(cl.screenshotPath);
  std::filesystem::path inputPath = Absolute(cl.inputScript);
#ifdef LANTERN_HAVE_SDL
  // No game here and none named: in a window, the launcher chooses one.
  if (!useHeadless && cl.gameDir.empty() && !HasGame(FileLayer(std::filesystem::current_path()))) {
    std::optional<std::filesystem::path> chosen = ChooseGameInLauncher(translator.Active() ? &translator : nullptr);
    if (!chosen) return kExitNormal;
    cl.gameDir = chosen->string();
  }
#endif
  if (!cl.gameDir.empty() && ::chdir(cl.gameDir.c_str()) != 0) {
    std::fprintf(stderr, "lantern: cannot open the game folder '%s': %s\n", cl.gameDir.c_str(), std::strerror(errno));
    return kExitNoGame;
  }

  auto rt = std::make_unique<Runtime>();
  rt->testPlay = cl.testPlay;
  rt->translator = &translator;
  rt->playerLayer.translator = &translator;
  rt->playerLayer.translatorLanguage = language;
  rt->files = FileLayer(std::filesystem::current_path());
  rt->playerLayer.dirs = CurrentUserDirs();
  rt->playerLayer.options = cl.player;
  rt->playerLayer.options.savePath = Absolute(cl.player.savePath).string();
  rt->playerLayer.options.soundFont = Absolute(cl.player.soundFont).string();
  // Headless runs use the default settings, so that they run alike for everyone.
  rt->playerLayer.options.readSettingsFiles = !cl.headless;
  if (cl.downloadLimitMiB) rt->download.settings.maxBytes = *cl.downloadLimitMiB << 20;
  if (cl.downloadTimeout) rt->download.settings.timeoutSeconds = static_cast<int>(*cl.downloadTimeout);
  if (!cl.downloadCaFile.empty()) rt->download.settings.caFile = Absolute(cl.downloadCaFile).string();

  std::unique_ptr<HeadlessKit> headless;
#ifdef LANTERN_HAVE_SDL
  std::unique_ptr<SdlKit> sdl;
  EarlyDialogs earlyDialogs;
  if (!cl.headless) rt->kit.dialogs = &earlyDialogs;
#elif defined(__EMSCRIPTEN__)
  std::unique_ptr<WebKit> web;
  EarlyDialogs earlyDialogs;
  if (!useHeadless) rt->kit.dialogs = &earlyDialogs;
#endif
  if (useHeadless) {
    headless = std::make_unique<HeadlessKit>();
    if (!inputPath.empty() && !headless->LoadInputScript(inputPath, error)) {
      std::fprintf(stderr, "lantern: %s\n", error.c_str());
      return kExitUsage;
    }
    rt->kit = headless->Interfaces();
  }
  RuntimeReporter reporter(rt->kit);
  rt->reporter = &reporter;
  reporter.SetTranslator(rt->translator);
  LogFile testPlayLog;  // Log.txt, written in test play only
  // Headless runs stamp the log with their virtual clock. A folder without a
  // game gets no log: a start that fails so early leaves the folder as it was.
  if (cl.testPlay && HasGame(rt->files) && testPlayLog.Open(rt->files.Root() / "Log.txt", useHeadless ? rt->kit.clock : nullptr)) {
    testPlayLog.Write(std::string("lantern ") + VersionText() + ": test play of " + rt->files.Root().string());
    reporter.SetLog(&testPlayLog);
    rt->download.log = &testPlayLog;
  }
  if (!useHeadless) {
    reporter.SetNoticeDrawer([&rt](std::string_view a, std::string_view b) {
      const Translator* t = rt->translator;
      if (!t) return ShowErrorNotice(*rt, a, b);
      ShowErrorNotice(*rt, a, b, t->Translate(SjisToUtf8(a)), t->Translate(SjisToUtf8(b)));
    });
  }

  auto initKit = [&]() -> bool {
#ifdef LANTERN_HAVE_SDL
    if (!useHeadless) {
      SdlKitOptions sdlOptions;
      sdlOptions.fullscreen = StartsFullscreen(rt->playerLayer, rt->launchSettings.windowMode == 0);
      sdl = CreateSdlKit(sdlOptions, error);
      if (!sdl) {
        std::fprintf(stderr, "lantern: %s\n", error.c_str());
        return false;
      }
      rt->kit = sdl->Interfaces();
    }
#elif defined(__EMSCRIPTEN__)
    if (!useHeadless) {
      web = CreateWebKit(error);
      if (!web) {
        std::fprintf(stderr, "lantern: %s\n", error.c_str());
        return false;
      }
      rt->kit = web->Interfaces();
    }
#endif
    return true;
  };

  Scene scene;
  SessionOptions options;
  options.frameLimit = cl.frames;
  options.pacing = !cl.noWait;
  options.drawOnlyLastFrame = cl.drawLastOnly;
  int status = RunGame(*rt, scene, options, initKit);
  // A box that ended the program says it in English too; headless runs have
  // printed it already with the box.
  if (status != kExitNormal && !useHeadless) {
    const std::string why = reporter.TranslatedLastReport();
    if (!why.empty()) std::fprintf(stderr, "lantern: %s\n", why.c_str());
  }
  testPlayLog.Write("end of the run after " + std::to_string(scene.framesRun) + " frames, exit status " +
                    std::to_string(status));

  if (!dumpPath.empty()) WriteText(dumpPath, StateDumpJson(*rt, scene, reporter));
  if (!shotPath.empty()) {
    std::string why;
    if (!WritePngFile(rt->renderer.Screen(), shotPath, false, &why))
      std::fprintf(stderr, "lantern: cannot write the screenshot %s: %s\n", shotPath.c_str(), why.c_str());
  }
  return status;
}
