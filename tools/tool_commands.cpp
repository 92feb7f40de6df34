/*
 * Holds the table of lantern-tool subcommands, each pairing a name and a one-line summary with its
 * entry point; the entry points are declared here so the table can point at them. Commands()
 * returns a span over a function-local static array, built once and valid for the program's life.
 */
#include "tool_commands.h"

#include <cstdio>

namespace lantern::tool {

int RunBuildCommand(int argc, char** argv);
int RunDumpCommand(int argc, char** argv);
int RunPackCommand(int argc, char** argv);
int RunUnpackCommand(int argc, char** argv);
int RunWebCommand(int argc, char** argv);

namespace {
int RunVersion(int, char**) {
  std::puts("lantern-tool 0.1.0");
  return 0;
}
}  // namespace

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"version", "print the tool's version", RunVersion},
      {"build", "build a game's files from JSON sources", RunBuildCommand},
      {"dump", "turn a game's files into JSON sources", RunDumpCommand},
      {"pack", "pack a folder into an archive (Data -> Data.zarn)", RunPackCommand},
      {"unpack", "write an archive's files into a folder", RunUnpackCommand},
      {"web", "make a folder that plays a game in a browser", RunWebCommand},
  };
  return kCommands;
}

}  // namespace lantern::tool
