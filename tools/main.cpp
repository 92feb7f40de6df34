// lantern-tool: builds game files from readable JSON sources and turns them
// back into JSON. Each subcommand lives in its own file and registers itself.
#include <cstdio>
#include <cstring>
#include <string>

#include "tool_commands.h"

int main(int argc, char** argv) {
  using namespace lantern::tool;
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::printf("Usage: lantern-tool COMMAND [ARGS...]\n\nCommands:\n");
    for (const Command& c : Commands()) std::printf("  %-8s %s\n", c.name, c.summary);
    std::printf("\n'lantern-tool COMMAND --help' explains one command.\n");
    return argc < 2 ? 2 : 0;
  }
  for (const Command& c : Commands()) {
    if (argv[1] == std::string(c.name)) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "lantern-tool: unknown command '%s'. Try 'lantern-tool --help'.\n", argv[1]);
  return 2;
}
