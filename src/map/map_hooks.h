// What the world asks of the floors above it: the scripts that run with a
// map (parallel common events and parallel pages), the sound of a map change
// and of a route's sound step, whether a window or a transition holds the
// player, and the graphics to reload after a map change. The world never
// includes those floors; the runtime holds the real answers
// (`Runtime::mapHooks`, see runtime/runtime_hooks.h). The defaults do
// nothing, so a world without scripts or views still moves.
#pragma once

#include <cstdint>

namespace lantern {

struct Character;
struct Runtime;

class MapHooks {
 public:
  virtual ~MapHooks() = default;

  /// A different map was loaded, before the player is placed on it (the
  /// map's music and background sound).
  virtual void EnteringMap(Runtime&, int32_t /*map*/) {}
  /// After a change to a different map: empty the graphic cache and rebuild
  /// the scene's drawing records.
  virtual void MapChanged(Runtime&) {}

  /// The map's parallel common events: built when a map is loaded, checked
  /// again with the event pages, given their turns after the characters.
  virtual void SetUpParallelCommonEvents(Runtime&) {}
  virtual void RefreshParallelCommonEvents(Runtime&) {}
  virtual void RunParallelCommonEvents(Runtime&) {}

  /// Starts the commands of the character's parallel page from their first
  /// line in its own interpreter, and gives that interpreter its turn.
  virtual void StartParallelPage(Runtime&, Character&) {}
  virtual void StepParallelPage(Runtime&, Character&) {}

  /// A move route's sound-effect step.
  virtual void PlaySoundEffect(Runtime&, int32_t /*number*/) {}

  /// A message or choice window is busy or a transition holds the screen:
  /// the player does not take input steps.
  virtual bool PlayerHeld(const Runtime&) { return false; }
};

}  // namespace lantern
