// Registry of lantern-tool subcommands. A command file defines its entry
// point and adds one line to the table in tool_commands.cpp.
#pragma once

#include <span>

namespace lantern::tool {

struct Command {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);  // argv[0] is the command name
};

std::span<const Command> Commands();

}  // namespace lantern::tool
