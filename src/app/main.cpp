// The lantern program: parses the command line, picks the backend and runs
// the game. Only this file decides the process's exit status.
#include <cstdio>

#include "shell/command_line.h"

int main(int argc, char** argv) {
  lantern::CommandLine cl;
  std::string error;
  if (!lantern::ParseCommandLine(argc, argv, cl, error)) {
    std::fprintf(stderr, "lantern: %s\nTry 'lantern --help'.\n", error.c_str());
    return 2;
  }
  if (cl.showHelp) {
    std::fputs(lantern::HelpText().c_str(), stdout);
    return 0;
  }
  if (cl.showVersion) {
    std::printf("lantern %s\n", lantern::VersionText());
    return 0;
  }
  std::fprintf(stderr, "lantern: the runtime shell is not built yet\n");
  return 1;
}
