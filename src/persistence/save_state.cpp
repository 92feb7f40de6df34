#include "persistence/save_state.h"

#include <algorithm>

#include "map/map_state.h"
#include "persistence/save_format.h"
#include "presentation/sound/sound.h"
#include "runtime/runtime.h"
#include "shell/frame_pacer.h"

namespace lantern {
namespace {

// The engine values in the order of the block's groups of system variables.
// Templates so that the same tables serve reading and writing.
template <class E>
auto WindowValues(E& e) {
  return std::array{&e.atNumber, &e.messageX, &e.messageY, &e.choiceX, &e.choiceY,
          &e.choiceDecideSound, &e.choiceMoveSound, &e.choiceCancelSound, &e.choiceStartRow};
}
template <class E>
auto SceneValues(E& e) {
  return std::array{&e.fontSize, &e.panoramaImage, &e.panoramaSpeedX, &e.panoramaSpeedY, &e.fogImage,
          &e.fogSpeedX, &e.fogSpeedY, &e.fogBlend, &e.fogOpacity};
}
template <class E>
auto MessageValues(E& e) {
  return std::array{&e.messageSpeed, &e.typingSpeed, &e.messageDelay};
}

void CharacterToSave(const Character& c, SaveCharacter& s) {
  s.cellX = c.cellX;
  s.cellY = c.cellY;
  s.drawOffsetY = c.heightOffset;
  s.direction = static_cast<int16_t>(c.direction);
  s.graphic = c.graphic;
  s.forcedRoute = c.route.forced;
  s.route = c.route.current;
  s.savedRoute = c.route.saved;
  s.routeIndex = static_cast<int16_t>(c.route.index);
  s.savedRouteIndex = static_cast<int16_t>(c.route.savedIndex);
}

// A route index outside its route (a damaged or edited save) starts the
// route over instead of reading past it.
int32_t RouteIndex(int16_t saved, const MoveRoute& route) {
  return saved >= 0 && static_cast<size_t>(saved) <= route.steps.size() ? saved : 0;
}

void CharacterFromSave(Runtime& rt, const SaveCharacter& s, Character& c) {
  c.cellX = s.cellX;
  c.cellY = s.cellY;
  c.fineX = 2 * rt.tileSize * c.cellX;
  c.fineY = 2 * rt.tileSize * c.cellY;
  c.heightOffset = s.drawOffsetY;
  c.direction = s.direction;
  c.graphic = s.graphic;
  c.route.forced = s.forcedRoute != 0;
  c.route.current = s.route;
  c.route.saved = s.savedRoute;
  c.route.index = RouteIndex(s.routeIndex, s.route);
  c.route.savedIndex = RouteIndex(s.savedRouteIndex, s.savedRoute);
}

// A keyboard code outside 100–255 or a pad bit that is none of the eight
// buttons would index past the key tables: such a button keeps its default.
void KeyConfigFromSave(const std::array<int32_t, 6>& saved, KeyConfig& config) {
  const KeyConfig defaults;
  for (int b = 0; b < 3; ++b) {
    int32_t key = saved[2 * b];
    uint32_t pad = static_cast<uint32_t>(saved[2 * b + 1]);
    config.keyboard[b] = key >= 100 && key <= 255 ? key : defaults.keyboard[b];
    const bool onePadButton = pad >= 0x10 && pad <= 0x800 && (pad & (pad - 1)) == 0;
    config.padBits[b] = onePadButton ? pad : defaults.padBits[b];
  }
}

}  // namespace

void EngineToSave(const EngineValues& e, SaveInterpreterBlock& b) {
  b.playTime = e.playSeconds;
  b.drawRatio = FramePacer::DrawRatio(e.frameSkipLevel);
  b.frameSkipWritten = e.frameSkipWritten;
  auto window = WindowValues(e);
  for (size_t i = 0; i < window.size(); ++i) b.windowValues[i] = *window[i];
  auto scene = SceneValues(e);
  for (size_t i = 0; i < scene.size(); ++i) b.sceneValues[i] = *scene[i];
  b.playerShadow = e.playerShadow;
  b.keyRepeatDelay = e.keyRepeatDelay;
  b.keyRepeatInterval = e.keyRepeatInterval;
  b.messageLayout = {e.waitCursorX, e.waitCursorY};
  b.textEntryPosition = {e.textEntryX, e.textEntryY};
  auto message = MessageValues(e);
  for (size_t i = 0; i < message.size(); ++i) b.messageValues[i] = *message[i];
  b.choicePlacement = e.choiceFrameMode;
  b.textShadow = e.textShadow;
  b.mouseOperation = e.mouseOperation;
  b.followerSettings.assign(e.followerShadows.begin(), e.followerShadows.end());
  b.choiceCursorBlend = e.choiceCursorBlend;
  b.confirmRepeat = e.confirmRepeat;
  b.cancelRepeat = e.cancelRepeat;
}

void EngineFromSave(const SaveInterpreterBlock& b, EngineValues& e) {
  e.playSeconds = b.playTime;
  SetFrameSkipLevel(e, b.frameSkipWritten);
  auto window = WindowValues(e);
  for (size_t i = 0; i < window.size(); ++i) *window[i] = b.windowValues[i];
  auto scene = SceneValues(e);
  for (size_t i = 0; i < scene.size(); ++i) *scene[i] = b.sceneValues[i];
  e.playerShadow = b.playerShadow;
  e.keyRepeatDelay = std::max(1, b.keyRepeatDelay);
  e.keyRepeatInterval = std::max(1, b.keyRepeatInterval);
  e.waitCursorX = b.messageLayout[0];
  e.waitCursorY = b.messageLayout[1];
  e.textEntryX = b.textEntryPosition[0];
  e.textEntryY = b.textEntryPosition[1];
  auto message = MessageValues(e);
  for (size_t i = 0; i < message.size(); ++i) *message[i] = b.messageValues[i];
  e.choiceFrameMode = b.choicePlacement;
  e.textShadow = b.textShadow;
  e.mouseOperation = b.mouseOperation;
  for (size_t i = 0; i < e.followerShadows.size() && i < b.followerSettings.size(); ++i)
    e.followerShadows[i] = b.followerSettings[i];
  e.choiceCursorBlend = std::clamp(b.choiceCursorBlend, 0, 3);
  e.confirmRepeat = b.confirmRepeat;
  e.cancelRepeat = b.cancelRepeat;
}

void CaptureGame(Runtime& rt, SaveFile& out) {
  out.startMarker = out.endMarker = kSaveMarker;
  out.version = kSaveVersion;
  out.title = rt.gameInfo.Title();

  SaveMapBlock& m = out.map;
  m = SaveMapBlock{};
  m.mapNumber = rt.map.mapNumber;
  m.cameraX = rt.map.cameraX;
  m.cameraY = rt.map.cameraY;
  m.baseTileImage = rt.map.tileset.baseImage;
  m.autotileImages = rt.map.tileset.autotiles;
  m.attributes.assign(rt.map.attributes.begin(), rt.map.attributes.end());

  SaveInterpreterBlock& b = out.interpreter;
  b = SaveInterpreterBlock{};
  b.reservedBytes = rt.saveKept.reservedBytes;
  b.reservedValue = rt.saveKept.reservedValue;
  b.ownMovement = rt.interpreter.ownMovement;
  b.music = rt.interpreter.musicNumber;
  b.backgroundSound = rt.interpreter.backgroundSoundNumber;
  EngineToSave(rt.engine, b);
  const ScreenEffects& fx = rt.screenEffects;
  for (int i = 0; i < 3; ++i) {
    b.tint[i] = fx.tint[i];
    b.tint[3 + i] = fx.tintTarget[i];
    b.tint[6 + i] = fx.tintStart[i];
  }
  b.tintRemaining = fx.tintRemaining;
  b.tintDuration = fx.tintDuration;
  b.flashColor = fx.flashColor;
  b.flashRemaining = fx.flashRemaining;
  b.flashDuration = fx.flashDuration;
  for (int i = 0; i < 3; ++i) {
    b.keyConfig[2 * i] = rt.keyConfig.keyboard[i];
    b.keyConfig[2 * i + 1] = static_cast<int32_t>(rt.keyConfig.padBits[i]);
  }

  out.variables.randomState = rt.random(GameRandom::kRead, 0, rt.kit.clock ? rt.kit.clock->Millis() : 0);
  out.variables.store = rt.variables;

  out.party = SavePartyBlock{};
  CharacterToSave(rt.player, out.party.player);
  out.party.reserved = rt.saveKept.partyReserved;

  out.pictures.clear();

  out.changeable.lead = 111;
  out.changeable.types = rt.databases.changeable.types;
  for (TypeData& type : out.changeable.types) {
    type.head = DatHead::WithMode;
    type.layoutMarker = -2;
  }
}

void RestoreGame(Runtime& rt, const SaveFile& save) {
  const SaveInterpreterBlock& b = save.interpreter;
  // What plays now stops; the restarted frame plays the saved numbers again.
  SoundControl(rt, kSoundMusic, -1, 0);
  SoundControl(rt, kSoundBackground, -1, 0);
  rt.saveKept = SaveKept{b.reservedBytes, b.reservedValue, save.party.reserved};

  rt.variables = save.variables.store;
  rt.variables.mapOverride = -1;
  rt.random(GameRandom::kSet, save.variables.randomState, 0);
  rt.databases.changeable.types = save.changeable.types;

  rt.engine = DefaultEngineValues(rt.tileSize);
  EngineFromSave(b, rt.engine);
  ScreenEffects& fx = rt.screenEffects;
  fx = ScreenEffects{};
  for (int i = 0; i < 3; ++i) {
    fx.tint[i] = b.tint[i];
    fx.tintTarget[i] = b.tint[3 + i];
    fx.tintStart[i] = b.tint[6 + i];
  }
  fx.tintRemaining = b.tintRemaining;
  fx.tintDuration = b.tintDuration;
  fx.flashColor = b.flashColor;
  fx.flashRemaining = b.flashRemaining;
  fx.flashDuration = b.flashDuration;
  KeyConfigFromSave(b.keyConfig, rt.keyConfig);
  ResetInterpreterRecord(rt);
  rt.interpreter.ownMovement = b.ownMovement != 0;
  rt.interpreter.musicNumber = b.music;
  rt.interpreter.backgroundSoundNumber = b.backgroundSound;

  // The map is set up after the variables, so that the parallel common
  // events it starts see the loaded values.
  rt.map = MapState{};
  LoadMap(rt, save.map.mapNumber);
  MapState& map = rt.map;
  map.cameraX = save.map.cameraX;
  map.cameraY = save.map.cameraY;
  map.tileset.baseImage = save.map.baseTileImage;
  map.tileset.autotiles = save.map.autotileImages;
  // A list shorter than the tileset's (an old save after the tileset grew)
  // takes the missing entries from the tileset.
  std::vector<uint32_t> attributes(save.map.attributes.begin(), save.map.attributes.end());
  for (size_t i = attributes.size(); i < map.tileset.attributes.size(); ++i)
    attributes.push_back(map.tileset.attributes[i]);
  map.attributes = std::move(attributes);

  rt.player = Character{};
  CharacterFromSave(rt, save.party.player, rt.player);
}

}  // namespace lantern
