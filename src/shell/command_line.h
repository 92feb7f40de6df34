// The lantern command line: options for players and for automation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/player_layer.h"

namespace lantern {

struct CommandLine {
  std::string gameDir;             // --game; empty: the current directory
  bool headless = false;           // --headless
  std::optional<int64_t> frames;   // --frames N
  std::string inputScript;         // --input FILE
  std::string dumpPath;            // --dump FILE
  std::string screenshotPath;      // --screenshot FILE
  bool noWait = false;             // --no-wait: no frame pacing (benchmarks)
  bool drawLastOnly = false;       // --draw-last-only: with --frames, draw only the last frame
  std::optional<int64_t> downloadLimitMiB;   // --download-limit MIB
  std::optional<int64_t> downloadTimeout;    // --download-timeout SECONDS
  std::string downloadCaFile;                // --download-ca FILE
  PlayerOptions player;  // --fullscreen, --window, --scale, --soundfont, --save-path, --lang, --fast-forward
  bool showHelp = false;
  bool showVersion = false;
  std::vector<std::string> words;  // what is left after the options
  bool testPlay = false;           // words are exactly {"Test_Of_Main"}
};

// false with `error` set when the line cannot be understood.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
std::string HelpText();
const char* VersionText();

}  // namespace lantern
