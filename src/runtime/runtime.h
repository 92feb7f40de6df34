// The Runtime owns every process-wide record of a running game, grouped by
// lifetime. Code receives the runtime (or the narrow records it needs)
// explicitly; there are no hidden globals, so a test can build as many
// runtimes as it likes. "Replace the record by a fresh default" is
// `record = Record{}`.
//
// Each subsystem adds its records here, one member per record, in the group
// of its lifetime.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/game_info.h"
#include "download/download.h"
#include "frontend/player_layer.h"
#include "presentation/scene/map_draw.h"
#include "map/map_hooks.h"
#include "map/map_state.h"
#include "persistence/replay.h"
#include "persistence/save_game.h"
#include "persistence/save_state.h"
#include "platform/files.h"
#include "platform/fonts/font_system.h"
#include "platform/render/renderer.h"
#include "platform/kit.h"
#include "platform/audio/mixer.h"
#include "presentation/text/text_canvas.h"
#include "presentation/text/text_fonts.h"
#include "presentation/windows/window_state.h"
#include "presentation/graphics/graphic_cache.h"
#include "platform/reporter.h"
#include "platform/translate.h"
#include "presentation/pictures/picture.h"
#include "shell/frame_pacer.h"
#include "shell/function_keys.h"
#include "variables/game_random.h"
#include "input/input_state.h"
#include "input/key_config.h"
#include "shell/launch_settings.h"
#include "runtime/runtime_hooks.h"
#include "presentation/screen_effects.h"
#include "shell/system_state.h"
#include "interpreter/interpreter.h"
#include "presentation/sound/sound_state.h"
#include "variables/variable_space.h"
#include "variables/variable_store.h"

namespace lantern {

struct Runtime {
  // ---- for the whole run -------------------------------------------------
  Kit kit;                       // the backend (SDL or headless)
  Reporter* reporter = nullptr;  // message boxes and error notices
  const Translator* translator = nullptr;  // the runtime's own texts in the player's language; null: none
  FileLayer files;               // every read of a game file by path
  std::unique_ptr<ArchiveLayer> archives;  // packed archives behind `files` (UseArchives at start-up)
  bool testPlay = false;
  int tileSize = 32;             // T: 32 or 16
  int drawScale = 1;             // S: 1 for 32-pixel tiles, 2 for 16
  int frameDivider = 1;          // 60 / frames per second
  int commandsPerTurn = kCommandsPerTurn;  // the runaway guard; fuzzing lowers it to stay fast
  size_t stringBytesPerPass = kStringBytesPerPass;  // what the guard charges for long strings; fuzzing lowers it too
  GameRandom random;
  Renderer renderer;             // the back buffer and every graphic
  GraphicCache graphicCache;     // map, tile and character images; cleared on map change and load
  MapDrawState mapDraw;          // the scene's drawing records of the map; rebuilt with the cache
  FontSystem fonts;
  FontManager fontManager;       // the game's four fonts; InitialiseFontManager every cycle
  ColourTable textColours;       // text colours, built on first use
  TextCanvas messageCanvas;      // drawing scratch of the message window's text
  TextCanvas choiceCanvas;       // and of the choice window's
  Windows windows;               // message and choice windows and their requests
  int noticeFont = -1;           // font of the error notice
  std::vector<std::string> addedFonts;  // the game's font files registered for the run
  int osPlatform = 2;            // operating-system family scripts see (2: NT)
  bool musicPlayerBgm = false;   // Game.dat byte 3: music through the music player
  int fatalExitStatus = 0;       // non-zero: a damaged data file ends the program with it
  GameInfo gameInfo;             // Game.dat, read once at start-up
  DatabaseSet databases;         // user, changeable, system; the changeable one is reset every cycle
  RuntimeVariableHooks runtimeVariableHooks{*this};
  VariableHooks* variableHooks = &runtimeVariableHooks;  // map/interpreter values the variable space reads
  RuntimeInterpreterHooks runtimeInterpreterHooks;
  InterpreterHooks* interpreterHooks = &runtimeInterpreterHooks;  // map and screen state the interpreter waits on
  LaunchSettings launchSettings;        // Game.ini as read at start-up
  InputMemory inputMemory;              // previous-frame input, for the edges
  ReplayFlags replayFlags;              // a replay plays back; its end was requested
  RuntimeReplay replayInput{*this};     // records into `replay` or plays it back
  InputReplay* inputReplay = &replayInput;  // records or plays back each frame's input
  FunctionKeyMemory functionKeys;       // F4 window size, F5 level
  FrameClock frameClock;                // internal frames per second, play-time base
  Mixer mixer;                          // every loaded sound and its plays
  SoundLog soundLog;                    // what reached playback this run (state dump)
  RuntimeMapHooks runtimeMapHooks;
  MapHooks* mapHooks = &runtimeMapHooks;  // scripts, sound, windows and drawing the world asks for
  PartyFormation partyFormation;        // the party command's formation (never reset)
  Download download;                    // the one HTTP transfer and its limits
  PlayerLayer playerLayer;              // the player's settings, fast-forward, screenshots, save folder

  // ---- per game cycle (replaced by fresh defaults at every cycle) --------
  SystemState system;
  std::array<int32_t, 3> startPosition{};  // map, x, y from the system database
  MapState map;
  Character player;
  VariableStore variables;
  EngineValues engine;  // system variables; reset with DefaultEngineValues(tileSize)
  FrameFlags frame;                  // run state, frame abort, restarted, command count
  CommonEventList commonEvents;      // reloaded every cycle
  InterpreterRecord interpreter;     // the main event object; ResetInterpreterRecord(rt)
  InputState input;                  // logical input, refreshed once per frame
  KeyConfig keyConfig;               // buttons 1-3: keyboard key and pad button
  ScreenEffects screenEffects;       // screen tint and flash
  SoundState sound;                  // loaded sounds, fades, effect queue; ResetSound(rt)
  ReplayLog replay;                  // input since the title (kept while a replay plays back)
  SnapshotStore snapshots;           // saves held in memory, and a load waiting to go live
  SaveKept saveKept;                 // save-file values no other record holds
  Pictures pictures;                 // ClearPictures(rt) frees their images

  // ---- per map ------------------------------------------------------------
  ParallelCommonEvents parallelCommonEvents;  // SetUpParallelCommonEvents(rt) on map load

  // ---- views ------------------------------------------------------------------
  // The variable layer sees only these records; a Runtime converts to it, so
  // `ReadInt(rt, id)` reads through the runtime's own store and hooks.
  VariableSpace variableSpace{variables, engine, databases, random, variableHooks, reporter};
  operator VariableSpace&() { return variableSpace; }

  Runtime() = default;
  Runtime(const Runtime&) = delete;  // the views and hooks point into this one
  Runtime& operator=(const Runtime&) = delete;
};

}  // namespace lantern
