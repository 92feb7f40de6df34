/*
 * Drives the whole run. RunGame registers the game's fonts, reads Game.dat and Game.ini, settles
 * the display mode and starts the kit. It then loads the data and loops over game cycles, each
 * opened by BeginGameCycle and run by RunFrameLoop while the run state is 1. Run state 0 starts
 * another cycle, and run state -1 or a stop request ends the loop. Every path after font
 * registration unregisters the fonts. Game.ini's start marker is 1 while the kit starts and 0
 * afterwards, so a start that dies in between is seen next time.
 */
#include "shell/game_session.h"

#include <cstdio>

#include "data/archive/archive_layer.h"
#include "data/database.h"
#include "data/game_info.h"
#include "frontend/apply_settings.h"
#include "frontend/layer_frame.h"
#include "frontend/player_layer.h"
#include "interpreter/common_events.h"
#include "persistence/save_game.h"
#include "platform/text.h"
#include "presentation/sound/sound.h"
#include "presentation/pictures/pictures.h"
#include "shell/diagnostics.h"
#include "shell/exit_status.h"
#include "shell/frame_pacer.h"
#include "shell/game_fonts.h"
#include "map/characters.h"
#include "shell/graphics_restore.h"
#include "runtime/runtime.h"
#include "shell/scene.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

constexpr int kPlatformNtFamily = 2;  // the operating-system value scripts see

// Both UTF-8 texts are converted to system text before the reporter's box.
void ShowBox(Runtime& rt, const char* captionUtf8, const char* textUtf8) {
  rt.reporter->MessageBox(SystemText(captionUtf8), SystemText(textUtf8));
}

// Game.dat byte 0: 32 or 16; any other value leaves 32 at scale 1.
void ApplyTileSize(Runtime& rt) {
  // Any other value leaves tileSize and drawScale as they already were.
  int tile = rt.gameInfo.Setting(kSettingTileSize);
  if (tile == 32) {
    rt.tileSize = 32, rt.drawScale = 1;
  } else if (tile == 16) {
    rt.tileSize = 16, rt.drawScale = 2;
  }
}

// The crash-detection protocol around starting the display: a start marker
// still at 1 means the previous start died while the display came up.
void DecideDisplayMode(Runtime& rt) {
  LaunchSettings& ini = rt.launchSettings;
  // -1 comes from ReadLaunchSettings when Game.ini cannot be read, so the box appears on a start
  // without that file.
  if (ini.startMarker == -1) {
    ShowBox(rt, "メッセージ",
            "これから3Dモードで起動を試みますが、一部環境では起動せず停止してしまいます。\n"
            "その場合は再起動してください。\n"
            "次回起動時から、安定しているソフトウェアモードで起動します。");
  }
  // A marker still at 1 means the last start never reached the write after initKit, so software
  // mode is forced and saved. Either branch writes marker 1 before the kit starts.
  if (ini.startMarker == 1 || ini.softMode == 1) {
    WriteLaunchSettings(rt.files, ini, 1, 1, 0);
    ini.softMode = 1;
    // Only the old Windows family also turns DirectDraw off with a notice;
    // this runtime reports the NT family, so the box never shows.
    if (rt.osPlatform < kPlatformNtFamily) ShowBox(rt, "", "DirectDraw未使用で起動");
  } else {
    WriteLaunchSettings(rt.files, ini, 1, ini.softMode, 0);
  }
}

void ReadStartPosition(Runtime& rt) {
  DbErrors& errors = rt.databases.errors;
  // Three numbers from the system database go into startPosition in index order; any read errors
  // collect in the shared DbErrors.
  for (int i = 0; i < 3; ++i) rt.startPosition[i] = GetNumber(rt.databases.system, 7, i, 0, errors);
}

}  // namespace

// Only tests that the file can be read, not that it parses.
bool HasGame(const FileLayer& files) { return files.Read(kGameInfoFile).has_value(); }

int EndWithoutGame(Runtime& rt) {
  rt.fonts.UnregisterAll();
  return kExitNoGame;
}

// Loads in the order system, user, changeable and stops at the first fatal one; the databases
// after it stay as they were.
std::optional<int> LoadGameData(Runtime& rt) {
  DatabaseSet& dbs = rt.databases;
  struct Stem {
    Database* db;
    std::string_view stem;
  } stems[] = {{&dbs.system, kSystemDatabaseStem},
               {&dbs.user, kUserDatabaseStem},
               {&dbs.changeable, kChangeableDatabaseStem}};
  for (const Stem& s : stems) {
    ResetDatabase(dbs, *s.db);
    LoadResult r = LoadDatabase(dbs, *s.db, s.stem, rt.files, *rt.reporter);
    if (r.IsFatal()) return r.exitStatus;
  }
  // Tampered common events end the program with status 1.
  if (LoadCommonEvents(rt) == CommonEventStatus::Tampered) return 1;
  return std::nullopt;
}

std::optional<int> BeginGameCycle(Runtime& rt, bool firstCycle) {
  rt.frame.frameAbort = false;
  BeginReplayCycle(rt);
  // The first cycle skips the load because RunGame has just done it.
  if (!firstCycle) {
    if (auto fatal = LoadGameData(rt)) return fatal;
  }
  ResetSound(rt);
  ReleaseTransition(rt);
  // The surface in slot 1 is freed before rt.system is replaced, since the fresh SystemState would
  // lose its handle.
  rt.renderer.DeleteGraphic(rt.system.surfaces[1]);
  rt.system = SystemState{};
  ClearPictures(rt);
  // Set after the reset above, which would otherwise clear them.
  rt.system.osPlatform = rt.osPlatform;
  if (rt.testPlay) rt.system.titleBarMode = 1;
  rt.variables = VariableStore{};
  rt.engine = DefaultEngineValues(rt.tileSize);
  rt.interpreter = InterpreterRecord{};
  rt.parallelCommonEvents = ParallelCommonEvents{};
  rt.input = InputState{};
  rt.keyConfig = KeyConfig{};
  rt.screenEffects = ScreenEffects{};
  rt.snapshots = SnapshotStore{};
  rt.saveKept = SaveKept{};
  InitialiseFontManager(rt.fontManager, rt.fonts, rt.gameInfo);
  ResetInterpreterRecord(rt);
  // The Game.ini frame-skip level overrides the default that DefaultEngineValues just set.
  SetFrameSkipLevel(rt.engine, rt.launchSettings.frameSkip);
  rt.frame.runState = 1;
  rt.map = MapState{};
  ResetPlayerAndParty(rt);
  ReadStartPosition(rt);
  // The changeable database is read again on every cycle, the first included, so in-game changes
  // do not carry into the next cycle.
  ResetDatabase(rt.databases, rt.databases.changeable);
  LoadResult r = LoadDatabase(rt.databases, rt.databases.changeable, kChangeableDatabaseStem, rt.files, *rt.reporter);
  if (r.IsFatal()) return r.exitStatus;
  // Replaces the start-up message in the title bar with the game's title.
  if (rt.kit.window) rt.kit.window->SetTitle(SjisToUtf8(rt.gameInfo.Title()));
  return std::nullopt;
}

int RunGame(Runtime& rt, Scene& scene, const SessionOptions& options, const std::function<bool()>& initKit) {
  scene.frameLimit = options.frameLimit;
  scene.pacing = options.pacing;
  scene.drawOnlyLastFrame = options.drawOnlyLastFrame;
  rt.databases.errors.reporter = rt.reporter;

  // Registered first, so the early exits below already have fonts to remove.
  rt.addedFonts = RegisterGameFonts(rt.fonts, rt.files.Root());

  LoadResult info = LoadGameInfo(rt.gameInfo, kGameInfoFile, rt.files, *rt.reporter);
  if (info.IsFatal()) return EndWithoutGame(rt);
  ApplyTileSize(rt);
  rt.frameDivider = rt.gameInfo.FrameDivider();
  rt.musicPlayerBgm = rt.gameInfo.Setting(kSettingMusicPlayer) == 1;
  // Must follow ApplyTileSize, because the defaults depend on the tile size.
  rt.engine = DefaultEngineValues(rt.tileSize);
  if (rt.kit.window)
    rt.kit.window->SetTitle(TranslatedTitle(rt, "起動中です、この処理にはしばらく時間がかかることがあります"));

  std::vector<std::string> warnings;
  StartPlayerLayer(rt.playerLayer, rt.files, SjisToUtf8(rt.gameInfo.Title()), warnings);
  // Must come before DecideDisplayMode, which reads the start marker and soft mode from it.
  ReadLaunchSettings(rt.files, rt.launchSettings);
  // The language, volumes, frame-skip level and sound font count from the
  // first box on; the window's scaling follows once the window is open.
  ApplyPlayerSettings(rt, rt.playerLayer.settings, &warnings);
  for (const std::string& line : warnings) std::fprintf(stderr, "%s\n", line.c_str());
  // Window mode 0 in Game.ini is passed as the wish to start fullscreen.
  if (rt.kit.window) rt.kit.window->SetFullscreen(StartsFullscreen(rt.playerLayer, rt.launchSettings.windowMode == 0));
  DecideDisplayMode(rt);

  // On failure the marker written by DecideDisplayMode stays 1, so the next start uses software
  // mode.
  if (!initKit()) {
    ShowBox(rt, "エラー", "起動に失敗しました");
    rt.fonts.UnregisterAll();
    return kExitKitFailed;
  }
  // The kit is up, so the marker goes back to 0. The frame-skip level written here is 0; the
  // chosen level is written at shutdown.
  WriteLaunchSettings(rt.files, rt.launchSettings, 0, rt.launchSettings.softMode, 0);
  RemoveStaleSaveTemporaries(rt);
  if (rt.kit.audio) rt.kit.audio->Attach(&rt.mixer);
  AttachPlayerInput(rt);
  ApplyPlayerSettings(rt, rt.playerLayer.settings);
  InstallDisplayRestoreHook(rt);
  rt.archives = UseArchives(rt.files, "zarn", rt.gameInfo.ArchiveKey());

  int exitStatus = 0;
  if (auto fatal = LoadGameData(rt)) {
    exitStatus = *fatal;
  } else {
    bool first = true;
    while (true) {
      if (auto fatal = BeginGameCycle(rt, first)) {
        exitStatus = *fatal;
        break;
      }
      first = false;
      while (true) {
        // A true result from PumpMessages, such as the window closing, stops the run.
        if (rt.kit.window && rt.kit.window->PumpMessages()) scene.stopRequested = true;
        if (scene.stopRequested) break;
        // Messages are pumped again between RunFrameLoop calls for as long as the run state stays
        // 1.
        if (rt.frame.runState == 1) RunFrameLoop(rt, scene);
        if (scene.stopRequested || rt.frame.runState != 1) break;
      }
      // Run state -1 ends the program; run state 0 goes round to a new cycle.
      if (scene.stopRequested || rt.frame.runState == -1) break;
      rt.frame.restarted = true;  // run state 0: back to the title
    }
  }

  // A fatal status recorded during the frames overrides the status of a normal end.
  if (rt.fatalExitStatus) exitStatus = rt.fatalExitStatus;
  // Shutdown.
  if (rt.kit.audio) rt.kit.audio->Attach(nullptr);
  // Saves the current frame-skip level, which the next start reads as FrameSkip, with the marker
  // at 0.
  WriteLaunchSettings(rt.files, rt.launchSettings, 0, rt.launchSettings.softMode, rt.engine.frameSkipLevel);
  rt.fonts.UnregisterAll();
  return exitStatus;
}

}  // namespace lantern
