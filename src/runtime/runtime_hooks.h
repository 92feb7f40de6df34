// The runtime's answers to what the variable space asks of the map, the
// characters, the key configuration, the clock and the input devices.
#pragma once

#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_variable_hooks.h"
#include "map/map_hooks.h"

namespace lantern {

class RuntimeVariableHooks : public InterpreterVariableHooks {
 public:
  using InterpreterVariableHooks::InterpreterVariableHooks;
  int32_t CurrentMap() override;
  int32_t GetCharacter(int place, CharacterField field) override;
  void SetCharacter(int place, CharacterField field, int32_t value) override;
  int FindMapEvent(int32_t eventNumber) override;
  std::string CharacterImage(int follower) override;
  int32_t ButtonKey(int button, bool keyboard) override;
  void SetButtonKey(int button, int32_t code, bool keyboard) override;
  std::string GetButtonKeyName(int button, bool keyboard) override;
  uint32_t ClockMillis() override;
  int32_t InternalFps() override;
  int32_t TileSize() override;
  bool SoftMode() override;
  DateTime Now() override;
  void WarpMouse(int32_t x, int32_t y) override;
  void SetMouseVisible(bool visible) override;
};

class RuntimeInterpreterHooks : public InterpreterHooks {
 public:
  void RefreshPagesIfPending(Runtime& rt) override;
  bool TakeMapEventStart(Runtime& rt, int32_t& eventNumber, Script& commands) override;
  void RestoreFacing(Runtime& rt, int32_t mapEvent) override;
  bool MapEventPage(Runtime& rt, int32_t mapEvent, int32_t page, Script& commands) override;
  void RequestMapEventStart(Runtime& rt, int32_t mapEvent) override;
  bool AnyMoveRouteRunning(Runtime& rt) override;
};

// The runtime's answers to what the world asks of the scripts, the sound,
// the windows and the drawing above it.
class RuntimeMapHooks : public MapHooks {
 public:
  void EnteringMap(Runtime& rt, int32_t map) override;
  void MapChanged(Runtime& rt) override;
  void SetUpParallelCommonEvents(Runtime& rt) override;
  void RefreshParallelCommonEvents(Runtime& rt) override;
  void RunParallelCommonEvents(Runtime& rt) override;
  void StartParallelPage(Runtime& rt, Character& c) override;
  void StepParallelPage(Runtime& rt, Character& c) override;
  void PlaySoundEffect(Runtime& rt, int32_t number) override;
  bool PlayerHeld(const Runtime& rt) override;
};

}  // namespace lantern
