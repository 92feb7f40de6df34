// The runtime's Reporter: keeps the first message boxes and error notices of
// the run (the state dump lists them), prints them headless, and shows them
// in the window otherwise. A runaway script can raise millions of notices,
// so the store is bounded and a run of identical notices prints once with a
// count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/log_file.h"
#include "platform/reporter.h"
#include "platform/translate.h"

namespace lantern {

/// Notices (and, separately, message boxes) kept for the dump; later ones
/// are counted as dropped.
inline constexpr size_t kKeptReports = 1000;

class RuntimeReporter : public Reporter {
 public:
  using Pair = std::pair<std::string, std::string>;  // UTF-8
  explicit RuntimeReporter(const Kit& kit) : kit_(kit) {}
  ~RuntimeReporter() override { FlushRepeats(); }
  RuntimeReporter(const RuntimeReporter&) = delete;
  RuntimeReporter& operator=(const RuntimeReporter&) = delete;

  void MessageBox(std::string_view caption, std::string_view text) override;
  void ErrorNotice(std::string_view line1, std::string_view line2) override;

  // Draws the notice and waits for a key (windowed runs); never called
  // headless or before the window exists.
  void SetNoticeDrawer(std::function<void(std::string_view, std::string_view)> showNotice) {
    showNotice_ = std::move(showNotice);
  }
  /// Test play: the kept notices and message boxes also go into the log.
  void SetLog(LogFile* log) { log_ = log; }
  /// The player's language: a box in the window shows its translation below
  /// the original; where the runtime prints its boxes and notices, a
  /// `translated msgbox:` / `translated notice:` line follows each one.
  void SetTranslator(const Translator* translator) { translator_ = translator; }
  /// The last message box or notice, translated as one line ("CAPTION: TEXT");
  /// empty without a translation. What ended the program, when it ends early.
  std::string TranslatedLastReport() const;
  /// The first kKeptReports notices / message boxes of the run.
  const std::vector<Pair>& Notices() const { return notices_; }
  const std::vector<Pair>& MessageBoxes() const { return boxes_; }
  /// Notices / message boxes raised after the store was full.
  uint64_t DroppedNotices() const { return droppedNotices_; }
  uint64_t DroppedMessageBoxes() const { return droppedBoxes_; }
  /// Prints the count of a pending run of identical notices on standard error.
  void FlushRepeats();

 private:
  // Prints the notice unless it repeats the one printed last.
  void PrintNotice(const Pair& notice);

  // The `translated KIND:` line after a printed box or notice.
  void PrintTranslation(std::string_view kind, const Pair& report) const;

  const Kit& kit_;
  LogFile* log_ = nullptr;
  const Translator* translator_ = nullptr;
  Pair lastReport_;  // the last box or notice (UTF-8)
  std::function<void(std::string_view, std::string_view)> showNotice_;
  std::vector<Pair> notices_;
  std::vector<Pair> boxes_;
  uint64_t droppedNotices_ = 0;
  uint64_t droppedBoxes_ = 0;
  Pair lastPrinted_;
  bool hasLastPrinted_ = false;
  uint64_t repeats_ = 0;  // identical notices after lastPrinted_, not printed yet
};

}  // namespace lantern
