// The state dump of `--dump FILE`: the game's state at exit as JSON, for
// tests and anyone who checks a game automatically.
#pragma once

#include <string>

namespace lantern {

struct Runtime;
struct Scene;
class RuntimeReporter;

// The dump as JSON text (UTF-8). Keys: frame, runState, testPlay, tileSize,
// drawScale, frameDivider, title, currentMap, variableSets, stringVariables,
// systemVariables, systemStrings, commonEventSelf, mapEventSelf,
// changeableDatabase, notices, messageBoxes.
std::string StateDumpJson(Runtime& rt, const Scene& scene, const RuntimeReporter& reporter);

}  // namespace lantern
