// The runtime's answers to what the variable space asks of the map, the
// characters and the key configuration.
#pragma once

#include "interpreter/interpreter_variable_hooks.h"

namespace lantern {

class RuntimeVariableHooks : public InterpreterVariableHooks {
 public:
  int32_t CurrentMap(const Runtime& rt) override;
  int32_t GetCharacter(Runtime& rt, int place, CharacterField field) override;
  void SetCharacter(Runtime& rt, int place, CharacterField field, int32_t value) override;
  std::string CharacterImage(Runtime& rt, int follower) override;
  void SetButtonKey(Runtime& rt, int button, int32_t code, bool keyboard) override;
  std::string GetButtonKeyName(Runtime& rt, int button, bool keyboard) override;
};

}  // namespace lantern
