// The game's error notice: a two-line message on a dark red band across the
// screen, shown in the window until a key is pressed.
#pragma once

#include <string_view>

namespace lantern {

struct Runtime;

struct ErrorNoticeLayout {
  int fontSize = 0;
  int boxTop = 0, boxRight = 0, boxBottom = 0;  // the band, from x 0
  int line1X = 0, line1Y = 0;
  int line2X = 0, line2Y = 0;
};

// Where the band and the two lines go for tile size `t`, draw scale `s` and
// the measured widths of the lines.
ErrorNoticeLayout LayoutErrorNotice(int t, int s, int width1, int width2);

// Draws the notice over the back buffer (the lines are Shift-JIS).
void DrawErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2);

// Draws a translation of the notice (UTF-8 lines; either may be empty) on a
// band of its own just below the notice's band.
void DrawNoticeTranslation(Runtime& rt, std::string_view line1, std::string_view line2);

// Draws the notice (and its translation, when there is one), presents it and
// waits for a key.
void ShowErrorNotice(Runtime& rt, std::string_view line1, std::string_view line2,
                     std::string_view translated1 = {}, std::string_view translated2 = {});

}  // namespace lantern
