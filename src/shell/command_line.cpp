/*
 * Turns argv into a CommandLine by scanning the options from left to right. It stores flags and
 * values, checks numbers, and collects anything that is not an option as a word. The first problem
 * stops the scan, with a message in error. The help and version texts are fixed strings for the
 * caller to print.
 */
#include "shell/command_line.h"

#include <charconv>
#include <cstring>

namespace lantern {

bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
  // Scanning starts after the program name; a repeated option overwrites its earlier value, so the
  // last one wins.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the value whatever it looks like, so `--game --headless` stores
    // --headless as the folder; a missing value is an error naming the option.
    auto value = [&](std::string& into) -> bool {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      out.showHelp = true;
    } else if (arg == "--version") {
      out.showVersion = true;
    } else if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--no-wait") {
      out.noWait = true;
    } else if (arg == "--draw-last-only") {
      out.drawLastOnly = true;
    } else if (arg == "--game") {
      if (!value(out.gameDir)) return false;
    } else if (arg == "--input") {
      if (!value(out.inputScript)) return false;
    } else if (arg == "--dump") {
      if (!value(out.dumpPath)) return false;
    } else if (arg == "--screenshot") {
      if (!value(out.screenshotPath)) return false;
    } else if (arg == "--download-ca") {
      if (!value(out.downloadCaFile)) return false;
    } else if (arg == "--fullscreen" || arg == "--window") {
      // --fullscreen and --window share one field, so whichever comes last decides.
      out.player.fullscreen = arg == "--fullscreen";
    } else if (arg == "--scale") {
      std::string text;
      if (!value(text)) return false;
      // The parser returns an empty optional for an unknown word, which becomes the error below.
      out.player.scale = ParseScaleMode(text);
      if (!out.player.scale) {
        error = "--scale needs integer, aspect, stretch or sharp-bilinear, not '" + text + "'";
        return false;
      }
    } else if (arg == "--soundfont") {
      if (!value(out.player.soundFont)) return false;
    } else if (arg == "--save-path") {
      if (!value(out.player.savePath)) return false;
      // An explicitly empty folder, as from an empty quoted argument, is refused.
      if (out.player.savePath.empty()) {
        error = "--save-path needs a folder";
        return false;
      }
    } else if (arg == "--lang") {
      if (!value(out.player.language)) return false;
      if (!IsLanguageName(out.player.language)) {
        error = "--lang needs a language such as ja or en_GB, not '" + out.player.language + "'";
        return false;
      }
    } else if (arg == "--fast-forward") {
      std::string text;
      if (!value(text)) return false;
      out.player.fastForward = ParseFastForwardSpeed(text);
      if (!out.player.fastForward) {
        error = "--fast-forward needs 2, 4, 8 or unlimited, not '" + text + "'";
        return false;
      }
    } else if (arg == "--frames" || arg == "--download-limit" || arg == "--download-timeout") {
      std::string text;
      if (!value(text)) return false;
      int64_t n = 0;
      // from_chars takes no leading plus or spaces, and the end check refuses trailing text such
      // as 10x.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // --frames allows 0 and has no upper bound; the download options need 1 to 1000000, so 0 or
      // 1000001 fails for them.
      const bool positive = arg != "--frames";
      if (ec != std::errc() || end != text.data() + text.size() || n < (positive ? 1 : 0) ||
          (positive && n > 1000000)) {
        error = arg + " needs a whole number (" + (positive ? "1 to 1000000" : "0 or more") + "), not '" + text + "'";
        return false;
      }
      (arg == "--frames" ? out.frames : arg == "--download-limit" ? out.downloadLimitMiB : out.downloadTimeout) = n;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      error = "unknown option " + arg;
      return false;
    } else {
      out.words.push_back(arg);
    }
  }
  // Test play needs exactly one word; Test_Of_Main next to any other word does not count.
  out.testPlay = out.words.size() == 1 && out.words[0] == "Test_Of_Main";
  return true;
}

std::string HelpText() {
  // The text is returned as written, including its final newline.
  return R"(Usage: lantern [OPTIONS] [Test_Of_Main]

Plays the game in the current folder (or the one given with --game): the
folder that holds Game.dat, Game.ini and Data. The single word Test_Of_Main
starts test play, with the developer's function keys and diagnostics.

Options:
  --game DIR          the game folder (default: the current directory)
  --headless          no window and no sound; a virtual clock that advances by
                      exactly one frame time per frame, so every run is identical;
                      notices and message boxes print one line to standard error
  --frames N          end after N frames with a normal shutdown
  --input FILE        scripted input: lines "FRAME ACTION ARG..." with ACTION
                      down KEY, up KEY, tap KEY, mouse X Y or close
  --dump FILE         write the game state as JSON at exit
  --screenshot FILE   write the last drawn frame as a 640x480 PNG at exit
  --no-wait           run frames as fast as possible (benchmarks)
  --draw-last-only    with --frames, show no frame but the last one: the
                      game runs and dumps as it would, several times faster
                      (long headless checks; a game that ends sooner leaves
                      no frame for --screenshot)
  --download-limit MIB    largest file a game may download (default 64)
  --download-timeout S    longest time one download may take (default 300)
  --download-ca FILE      also trust the certificates in FILE (PEM) for https
  --fullscreen        start in full screen
  --window            start in a window
  --scale MODE        how the picture fills the window: integer, aspect,
                      stretch or sharp-bilinear
  --soundfont FILE    the General MIDI sound font (.sf2, .sf3) for MIDI music
                      instead of the system's
  --save-path DIR     keep saves, Game.ini and every file the game writes in
                      DIR (default: the game folder, or when the player cannot
                      write there, ~/.local/share/lantern/GAME-ID)
  --lang LANG         the language of Lantern's own texts (e.g. ja, en)
  --fast-forward N    start with fast-forward on at N times the speed:
                      2, 4, 8 or unlimited
  --help              show this help and exit
  --version           show the version and exit

Keys: arrow keys move; Z, Enter or Space confirm; X, Escape or Insert cancel;
Alt+Enter toggles full screen; F4 changes the window size, F5 changes the frame-skip
level, F8 shows frame statistics in the title bar, F12 returns to the title. In test
play F9 shows the variable dump, F8 held the debug overlay, and the run is logged
in Log.txt in the game folder. The player's own keys: F1 settings, F2 held
fast-forward, F3 fast-forward on and off, F6 screenshot (into
~/Pictures/Lantern); they and the key mapping are set in
~/.config/lantern/settings.ini (headless runs use the defaults).
)";
}

const char* VersionText() { return "0.1.0"; }

}  // namespace lantern
