// The variable space's view of the interpreter: the location line of script
// error notices. The runtime installs this (or a
// subclass that adds the map's answers) as `Runtime::variableHooks`.
#pragma once

#include <string>

#include "variables/variable_store.h"

namespace lantern {

class InterpreterVariableHooks : public VariableHooks {
 public:
  std::string LocationLine(const Runtime& rt) override;
};

}  // namespace lantern
