// Where the runtime's errors go. Texts are game text (Shift-JIS).
#pragma once

#include <string_view>

namespace lantern {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A platform message box (no owner window, OK button). In a window it
  // waits for the user; headless it prints `msgbox: CAPTION | TEXT`.
  virtual void MessageBox(std::string_view caption, std::string_view text) = 0;
  // The game's two-line error notice. In a window it draws and waits for a
  // key; headless it prints `notice: LINE1 | LINE2`. The game continues.
  virtual void ErrorNotice(std::string_view line1, std::string_view line2) = 0;
};

// The notice under the test-play caption, shown only in test play: a played
// game goes on without a word. `reporter` may be null (tests).
void TestPlayNotice(Reporter* reporter, bool testPlay, std::string_view line2);

}  // namespace lantern
