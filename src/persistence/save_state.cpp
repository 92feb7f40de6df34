#include "persistence/save_state.h"

#include <algorithm>

#include "map/characters.h"
#include "map/map_state.h"
#include "persistence/save_format.h"
#include "presentation/graphics/graphic_cache.h"
#include "presentation/pictures/pictures.h"
#include "presentation/sound/sound.h"
#include "runtime/runtime.h"
#include "variables/frame_rate.h"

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
  s.eventNumber = c.eventNumber;
  s.cellX = c.cellX;
  s.cellY = c.cellY;
  s.drawOffsetY = c.heightOffset;
  s.erased = c.erased;
  s.tileNumber = c.tile;
  s.graphic = c.graphic;
  s.opacity = c.opacity;
  s.blendMode = c.blend;
  s.direction = c.direction;
  s.pattern = c.pattern;
  s.forcedRoute = c.route.forced;
  s.passThrough = c.passThrough;
  s.route = c.route.current;
  s.savedRoute = c.route.saved;
  s.moveType = c.moveType;
  s.moveSpeed = c.moveSpeed;
  s.moveFrequency = c.moveFrequency;
  s.animationSpeed = c.animationSpeed;
  s.routeIndex = static_cast<int16_t>(c.route.index);
  s.savedRouteIndex = static_cast<int16_t>(c.route.savedIndex);
  s.directionFix = c.directionFix;
  s.aboveAll = c.aboveAll;
  s.talking = c.talking;
  s.kept = c.keptNumbers;
}

// A route index outside its route (a damaged or edited save) starts the
// route over instead of reading past it.
int32_t RouteIndex(int16_t saved, const MoveRoute& route) {
  return saved >= 0 && static_cast<size_t>(saved) <= route.steps.size() ? saved : 0;
}

// Settings a save holds over those of the character as built afresh; the
// script that was running is not saved, so a talk in progress keeps its
// present facing when it ends. Every value is held to what the running game
// itself can give the field (docs/limits.md, "What a save restores").
void CharacterFromSave(Runtime& rt, const SaveCharacter& s, Character& c) {
  SetCharacterCell(rt, c, s.cellX, s.cellY);
  c.heightOffset = ClampHeightOffset(s.drawOffsetY);
  c.erased = s.erased != 0;
  c.tile = CharacterTile(s.tileNumber);
  c.graphic = s.graphic;
  c.lastLoadedShadow = -1;
  c.opacity = std::clamp<int16_t>(s.opacity, 0, 255);
  c.blend = s.blendMode;
  c.direction = s.direction;
  c.pattern = s.pattern;
  c.passThrough = s.passThrough != 0;
  c.route.forced = s.forcedRoute != 0;
  c.route.current = s.route;
  c.route.saved = s.savedRoute;
  c.route.index = RouteIndex(s.routeIndex, s.route);
  c.route.savedIndex = RouteIndex(s.savedRouteIndex, s.savedRoute);
  c.moveType = s.moveType;
  c.moveSpeed = s.moveSpeed;
  c.moveFrequency = s.moveFrequency;
  c.animationSpeed = s.animationSpeed;
  c.directionFix = s.directionFix != 0;
  c.aboveAll = s.aboveAll != 0;
  c.talking = s.talking != 0;
  c.talkDirection = c.direction;
  c.keptNumbers = s.kept;
}

// A saved picture over a fresh record: targets and the change in progress;
// the image is attached again by the caller.
void PictureToSave(const Picture& p, SavePicture& s) {
  s.number = p.number;
  s.erasing = p.erasing;
  s.removed = p.removed;
  s.anchor = static_cast<int16_t>(p.anchor);
  s.text = p.isText;
  s.window = p.isWindow;
  s.name = p.isText ? p.text : p.imageName;
  s.x = p.x.target;
  s.y = p.y.target;
  s.splitAcross = p.splitAcross;
  s.splitDown = p.splitDown;
  s.pattern = p.pattern.target;
  s.opacity = p.opacity.target;
  s.blendMode = p.blend.target;
  s.remaining = p.remaining;
  s.duration = p.duration;
  s.zoomX = p.zoomX.target;
  s.zoomY = p.zoomY.target;
  s.angle = p.angle.target;
  for (int i = 0; i < 3; ++i) {
    s.tint[i] = p.tint[i].target;
    s.tintStart[i] = p.tint[i].start;
  }
}

void PictureFromSave(const SavePicture& s, Picture& p) {
  p.number = s.number;
  p.erasing = s.erasing != 0;
  p.removed = s.removed != 0;
  p.anchor = s.anchor >= 0 && s.anchor <= 4 ? s.anchor : 0;
  p.isText = s.text != 0;
  p.isWindow = s.window != 0;
  (p.isText ? p.text : p.imageName) = s.name;
  p.splitAcross = std::max(1, s.splitAcross);
  p.splitDown = std::max(1, s.splitDown);
  // Start values are not saved: a change in progress goes on from the fresh
  // record's start values to the saved targets.
  auto set = [](PictureValue& v, int32_t target) { v.target = target; };
  set(p.x, s.x);
  set(p.y, s.y);
  set(p.pattern, s.pattern);
  // Opacity, blend and tints as the picture commands give them.
  set(p.opacity, std::clamp(s.opacity, 0, 255));
  set(p.blend, s.blendMode >= 0 && s.blendMode <= 3 ? s.blendMode : 0);
  set(p.zoomX, s.zoomX);
  set(p.zoomY, s.zoomY);
  set(p.angle, s.angle);
  for (int i = 0; i < 3; ++i) {
    p.tint[i].target = std::clamp(s.tint[i], -kPictureTintLimit, kPictureTintLimit);
    p.tint[i].start = std::clamp(s.tintStart[i], -kPictureTintLimit, kPictureTintLimit);
  }
  p.remaining = s.remaining;
  p.duration = s.duration;
}

// The map block over the freshly loaded map: camera, tile images and
// attributes, kept numbers and the map's characters.
void RestoreMap(Runtime& rt, const SaveMapBlock& saved) {
  LoadMap(rt, saved.mapNumber);
  MapState& map = rt.map;
  map.cameraX = ClampCameraFine(saved.cameraX);
  map.cameraY = ClampCameraFine(saved.cameraY);
  map.baseImage = saved.baseTileImage;
  map.autotileImages = saved.autotileImages;
  // A list shorter than the tileset's (an old save after the tileset grew)
  // takes the missing entries from the tileset.
  std::vector<uint32_t> attributes(saved.attributes.begin(), saved.attributes.end());
  for (size_t i = attributes.size(); i < map.tileset.attributes.size(); ++i)
    attributes.push_back(map.tileset.attributes[i]);
  map.attributes = std::move(attributes);

  map.keptNumbers = saved.kept;
  // Saved characters are matched by event number, so a map edited since the
  // save keeps its new events as built and drops the vanished ones.
  for (const SaveCharacter& character : saved.characters) {
    if (Character* c = FindEventCharacter(map, character.eventNumber)) CharacterFromSave(rt, character, *c);
  }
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
  b.drawRatio = DrawRatio(e.frameSkipLevel);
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
  b.panoramaDivisor = e.panoramaDivisor;
  b.fogDivisor = e.fogDivisor;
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
  e.panoramaDivisor = b.panoramaDivisor;
  e.fogDivisor = b.fogDivisor;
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
  m.baseTileImage = rt.map.baseImage;
  m.autotileImages = rt.map.autotileImages;
  m.attributes.assign(rt.map.attributes.begin(), rt.map.attributes.end());
  m.characters.resize(rt.map.characters.size());
  for (size_t i = 0; i < m.characters.size(); ++i) CharacterToSave(rt.map.characters[i], m.characters[i]);
  m.kept = rt.map.keptNumbers;

  SaveInterpreterBlock& b = out.interpreter;
  b = SaveInterpreterBlock{};
  b.reservedBytes = rt.saveKept.reservedBytes;
  b.reservedValue = rt.saveKept.reservedValue;
  b.ownMovement = rt.interpreter.ownMovement;
  b.music = rt.interpreter.musicNumber;
  b.backgroundSound = rt.interpreter.backgroundSoundNumber;
  b.cameraLock = rt.interpreter.cameraLocked;
  b.transitionNumbers = {rt.interpreter.transition.ruleNumber, rt.interpreter.transition.duration};
  b.transitionFlag = rt.interpreter.transition.wait;
  b.partyGraphics = rt.interpreter.rememberedPartyGraphics;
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
  const Party& party = rt.map.party;
  out.party.followers.resize(party.members.size());
  for (size_t i = 0; i < party.members.size(); ++i) CharacterToSave(party.members[i], out.party.followers[i]);
  out.party.reserved = rt.saveKept.partyReserved;
  out.party.playerStepped = party.playerStepped;
  out.party.stepHistory.assign(party.history.begin(), party.history.end());

  out.pictures.clear();
  for (const Picture& p : rt.pictures.list) {
    if (p.removed) continue;
    PictureToSave(p, out.pictures.emplace_back());
  }

  out.changeable.lead = 111;
  out.changeable.types = rt.databases.changeable.types;
  for (TypeData& type : out.changeable.types) {
    type.head = DatHead::WithMode;
    type.layoutMarker = -2;
  }
}

void RestoreGame(Runtime& rt, const SaveFile& save) {
  const SaveInterpreterBlock& b = save.interpreter;
  ClearGraphicCache(rt);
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
  rt.interpreter.cameraLocked = b.cameraLock != 0;
  rt.interpreter.transition = {b.transitionNumbers[0], std::max(0, b.transitionNumbers[1]), b.transitionFlag != 0};
  rt.interpreter.rememberedPartyGraphics = b.partyGraphics;

  // The map is set up after the variables, so that the parallel common
  // events it starts see the loaded values.
  rt.map = MapState{};
  MapState& map = rt.map;
  // A state saved before any map was entered (a value written into a save
  // that did not exist) keeps "no map yet": the next frame enters the
  // start map, as a new game does.
  if (save.map.mapNumber >= 0) RestoreMap(rt, save.map);

  ResetPlayerAndParty(rt);
  CharacterFromSave(rt, save.party.player, rt.player);
  Party& party = map.party;
  for (size_t i = 0; i < party.members.size() && i < save.party.followers.size(); ++i)
    CharacterFromSave(rt, save.party.followers[i], party.members[i]);
  party.playerStepped = save.party.playerStepped != 0;
  party.history.assign(kStepHistory, 0);
  for (size_t i = 0; i < kStepHistory && i < save.party.stepHistory.size(); ++i) {
    const int32_t d = save.party.stepHistory[i];
    party.history[i] = static_cast<int8_t>(d >= 0 && d <= 9 ? d : 0);
  }

  // The list is kept ascending with each number once, whatever the file holds.
  ClearPictures(rt);
  std::vector<const SavePicture*> saved;
  for (const SavePicture& p : save.pictures) saved.push_back(&p);
  std::stable_sort(saved.begin(), saved.end(), [](auto* a, auto* b) { return a->number < b->number; });
  for (const SavePicture* sp : saved) {
    if (!rt.pictures.list.empty() && rt.pictures.list.back().number == sp->number) continue;
    Picture& p = rt.pictures.list.emplace_back();
    PictureFromSave(*sp, p);
    ReattachPicture(rt, p);
  }
  rt.mapHooks->MapChanged(rt);
}

}  // namespace lantern
