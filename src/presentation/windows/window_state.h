// The message window, the choice window and the requests event commands
// leave for them. Plain data; the scene updates and draws the windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/text/text_block.h"

namespace lantern {

/// A choice result handed to the interpreter that asked for it.
struct ChoiceDelivery {
  uint32_t ticket = 0;
  int32_t indent = 0;
  int32_t result = 0;  ///< current choice + 2
  bool operator==(const ChoiceDelivery&) const = default;
};

/// What the message and choice commands ask of the windows. An owner is
/// named by a ticket the waiting interpreter also holds, never by address:
/// an interpreter that is discarded while its window is open simply never
/// collects, and the window closes normally.
struct WindowRequests {
  std::string pendingMessage;   ///< internal text form; empty: none
  std::string pendingChoices;   ///< rows joined, each followed by a line feed
  bool choicesPending = false;  ///< a choice command waits for the window (also with no rows)
  int32_t choiceCount = 0;      ///< 0–15
  int32_t cancelChoice = -1;    ///< −1: the cancel button does nothing
  int32_t choiceOptions = 0;    ///< 1 left → 98, 2 right → 99, 4 close-now → 100
  bool choicesFollowMessage = false;
  bool messageFullyShown = false;  ///< set by the message window every frame
  bool choiceMade = false;
  bool closeMessageNow = false;
  bool closeChoicesNow = false;
  bool windowBusy = false;  ///< see WindowBusy()
  uint32_t messageOwner = 0;  ///< ticket; 0 none
  uint32_t choiceOwner = 0;
  int32_t choiceOwnerIndent = 0;
  uint32_t nextTicket = 1;
  std::vector<ChoiceDelivery> delivered;  ///< results not yet collected (a few at most)
  bool operator==(const WindowRequests&) const = default;
};

struct MessageWindow {
  TextBlock text;
  int cursorGraphic = -1;  ///< wait cursor, frames stacked vertically
  int cursorFrames = 1;
  int cursorCounter = 0;   ///< 0 … 5·frames − 1
  int startDelay = 0;      ///< frame units before the text shows
  bool open = false;
  bool showCursor = false;
  bool justClosed = false;
};

struct ChoiceWindow {
  TextBlock text = [] {
    TextBlock t;
    t.choiceWindow = true;
    return t;
  }();
  int frameGraphic = -1;
  std::vector<int> frameCells;   ///< 9 cells, or none
  int cursorGraphic = -1;
  std::vector<int> cursorCells;  ///< 9 cells (one frame) or one per frame
  int cursorFrames = 1;
  int current = 0;
  int alpha = 0;         ///< frame opacity 0–255
  int phase = 0;         ///< cursor pulse 0–139
  int cursorAlpha = 255;
  int cursorCounter = 0;
  int inputDelay = 0;
  int frameMode = 1;     ///< 0 no frame, 1 frame with fade
  int x = 0, y = 0, width = 0, height = 0;  ///< unscaled pixels
  bool open = false;
  bool visible = false;
};

/// Both windows and their requests; they live for the whole run.
struct Windows {
  WindowRequests requests;
  MessageWindow message;
  ChoiceWindow choice;
  bool graphicsLoaded = false;
};

}  // namespace lantern
