// The runtime's Reporter: keeps every message box and error notice of the
// run (the state dump lists them), prints them headless, and shows them in
// the window otherwise.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/reporter.h"

namespace lantern {

class RuntimeReporter : public Reporter {
 public:
  using Pair = std::pair<std::string, std::string>;  // UTF-8
  explicit RuntimeReporter(const Kit& kit) : kit_(kit) {}

  void MessageBox(std::string_view caption, std::string_view text) override;
  void ErrorNotice(std::string_view line1, std::string_view line2) override;

  // Draws the notice and waits for a key (windowed runs); never called
  // headless or before the window exists.
  void SetNoticeDrawer(std::function<void(std::string_view, std::string_view)> showNotice) {
    showNotice_ = std::move(showNotice);
  }
  const std::vector<Pair>& Notices() const { return notices_; }
  const std::vector<Pair>& MessageBoxes() const { return boxes_; }

 private:
  const Kit& kit_;
  std::function<void(std::string_view, std::string_view)> showNotice_;
  std::vector<Pair> notices_;
  std::vector<Pair> boxes_;
};

}  // namespace lantern
