// What a change to another map tells the drawing above the map: the graphic
// cache and the scene's drawing records. The default does nothing; the
// runtime holds one (`Runtime::mapGraphics`, may be null).
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

class MapGraphicsHooks {
 public:
  virtual ~MapGraphicsHooks() = default;
  /// After a change to a different map: empty the graphic cache and rebuild
  /// the scene's drawing records.
  virtual void MapChanged(Runtime&) {}
};

}  // namespace lantern
