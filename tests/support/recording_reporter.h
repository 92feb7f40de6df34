// A Reporter for tests: keeps every message box and notice, in UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern::testing {

class RecordingReporter : public Reporter {
 public:
  void MessageBox(std::string_view caption, std::string_view text) override {
    boxes.emplace_back(SjisToUtf8(caption), SjisToUtf8(text));
  }
  void ErrorNotice(std::string_view line1, std::string_view line2) override {
    notices.emplace_back(SjisToUtf8(line1), SjisToUtf8(line2));
  }
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::pair<std::string, std::string>> notices;
};

}  // namespace lantern::testing
