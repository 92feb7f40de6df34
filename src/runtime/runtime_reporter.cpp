/*
 * Records each message box and error notice as UTF-8 pairs, then shows them through the kit's
 * dialogs or notice drawer, or prints one line to standard error.
 */
#include "runtime/runtime_reporter.h"

#include <cstdio>

#include "platform/text.h"

namespace lantern {

void RuntimeReporter::MessageBox(std::string_view caption, std::string_view text) {
  boxes_.emplace_back(SjisToUtf8(caption), SjisToUtf8(text));
  const Pair& box = boxes_.back();
  if (kit_.dialogs) {
    // The headless dialog prints the `msgbox:` line itself.
    kit_.dialogs->MessageBox(box.first, box.second);
  } else {
    std::fprintf(stderr, "msgbox: %s | %s\n", box.first.c_str(), box.second.c_str());
  }
}

void RuntimeReporter::ErrorNotice(std::string_view line1, std::string_view line2) {
  notices_.emplace_back(SjisToUtf8(line1), SjisToUtf8(line2));
  const Pair& notice = notices_.back();
  // Unless the run is windowed with a drawer set, the notice is printed; the drawer gets the
  // unconverted text.
  if (kit_.headless || !showNotice_ || !kit_.window) {
    std::fprintf(stderr, "notice: %s | %s\n", notice.first.c_str(), notice.second.c_str());
    return;
  }
  showNotice_(line1, line2);
}

}  // namespace lantern
