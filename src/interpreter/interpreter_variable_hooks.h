// The variable space's view of the interpreter: whether an event runs and the
// location line of script error notices. The runtime installs a subclass
// that adds the map's answers (`RuntimeVariableHooks`) as
// `Runtime::variableHooks`.
#pragma once

#include <string>

#include "variables/variable_store.h"

namespace lantern {

struct Runtime;

class InterpreterVariableHooks : public VariableHooks {
 public:
  explicit InterpreterVariableHooks(Runtime& runtime) : rt(runtime) {}
  bool MainEventRunning() override;
  std::string LocationLine() override;

 protected:
  Runtime& rt;
};

}  // namespace lantern
