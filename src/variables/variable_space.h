// The variable space: the narrow set of records that every VariableId
// operation reads and writes. The runtime hands out one built over its own
// records (a `Runtime` converts to it), so the variable layer never sees the
// rest of the game; a test can build one over records of its own.
#pragma once

#include "variables/game_random.h"
#include "variables/variable_store.h"

namespace lantern {

struct DatabaseSet;
class Reporter;

struct VariableSpace {
  VariableStore& store;
  EngineValues& engine;
  DatabaseSet& databases;
  GameRandom& random;
  // Pointers of the owner, seen through: swapping the hooks or the reporter
  // later reaches every access. Either may be null.
  VariableHooks*& hooks;
  Reporter*& reporter;

  // The installed hooks, or the defaults.
  VariableHooks& Hooks() const;
};

}  // namespace lantern
