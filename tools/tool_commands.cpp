#include "tool_commands.h"

#include <cstdio>

namespace lantern::tool {

namespace {
int RunVersion(int, char**) {
  std::puts("lantern-tool 0.1.0");
  return 0;
}
}  // namespace

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"version", "print the tool's version", RunVersion},
  };
  return kCommands;
}

}  // namespace lantern::tool
