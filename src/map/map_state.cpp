#include "map/map_state.h"

#include "interpreter/interpreter.h"
#include "shell/runtime.h"

namespace lantern {

void ChangeMap(Runtime& rt) {
  MapState& map = rt.map;
  if (map.mapNumber == -1 && !map.transfer.requested) {
    map.transfer = {true, rt.startPosition[0], rt.startPosition[1], rt.startPosition[2]};
  }
  if (!map.transfer.requested) return;
  map.mapNumber = map.transfer.map;
  map.transfer.requested = false;
  SetUpParallelCommonEvents(rt);
}

void UpdateMap(Runtime& rt) { RunParallelCommonEvents(rt); }

}  // namespace lantern
