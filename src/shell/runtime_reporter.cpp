/*
 * Implements the reporter: each message box or notice is converted from Shift-JIS to UTF-8,
 * remembered as the last report, shown through the dialog or the notice drawer or printed to
 * standard error, written to the log while its store has room, and kept in a bounded store.
 * Printed notices pass through PrintNotice, which folds consecutive identical ones into a repeat
 * count that FlushRepeats prints; a message box, a different notice, the destructor or an outside
 * call to FlushRepeats ends such a run. Translations come from the optional translator, either
 * inside a shown box or as an extra printed line.
 */
#include "shell/runtime_reporter.h"

#include <cinttypes>
#include <cstdio>

#include "platform/headless/headless_kit.h"
#include "platform/text.h"

namespace lantern {
namespace {

// Appends to a bounded store; true when kept.
bool Keep(std::vector<RuntimeReporter::Pair>& store, uint64_t& dropped, RuntimeReporter::Pair pair) {
  // Once kKeptReports pairs are held, every further report is only counted; e.g. the 1001st notice
  // raises the dropped count to 1 and the store stays at 1000.
  if (store.size() >= kKeptReports) {
    ++dropped;
    return false;
  }
  store.push_back(std::move(pair));
  return true;
}

}  // namespace

void RuntimeReporter::MessageBox(std::string_view caption, std::string_view text) {
  // A message box ends any run of repeated notices first, so the pending count prints before
  // anything the box prints.
  FlushRepeats();
  Pair box(SjisToUtf8(caption), SjisToUtf8(text));
  // Shown means a real dialog in a windowed run; only then does the box carry its translation
  // inline, and in every other case the translation follows as a printed line.
  const bool shown = kit_.dialogs && !kit_.headless;
  if (shown && translator_) {
    kit_.dialogs->MessageBox(translator_->WithTranslation(box.first, " / "),
                             translator_->WithTranslation(box.second, "\n\n"));
  } else if (kit_.dialogs) {
    // The headless dialog prints the `msgbox:` line itself.
    kit_.dialogs->MessageBox(box.first, box.second);
  } else {
    std::fprintf(stderr, "msgbox: %s | %s\n", box.first.c_str(), box.second.c_str());
  }
  if (!shown) PrintTranslation("msgbox", box);
  lastReport_ = box;
  // Checked before Keep adds the box, so the log receives the same first kKeptReports boxes that
  // the store keeps.
  if (log_ && boxes_.size() < kKeptReports) log_->Write("msgbox: " + box.first + " | " + box.second);
  Keep(boxes_, droppedBoxes_, std::move(box));
}

void RuntimeReporter::ErrorNotice(std::string_view line1, std::string_view line2) {
  Pair notice(SjisToUtf8(line1), SjisToUtf8(line2));
  lastReport_ = notice;
  // A notice is printed when headless, when no drawer is set or when there is no window; otherwise
  // the drawer receives the original Shift-JIS lines, not the UTF-8 pair.
  if (kit_.headless || !showNotice_ || !kit_.window) {
    PrintNotice(notice);
  } else {
    showNotice_(line1, line2);
  }
  if (log_ && notices_.size() < kKeptReports) log_->Write("notice: " + notice.first + " | " + notice.second);
  Keep(notices_, droppedNotices_, std::move(notice));
}

void RuntimeReporter::PrintNotice(const Pair& notice) {
  // A notice equal to the one printed last is only counted; e.g. three identical notices print
  // once, and the later flush reports 2 more times.
  if (hasLastPrinted_ && notice == lastPrinted_) {
    ++repeats_;
    return;
  }
  FlushRepeats();
  std::fprintf(stderr, "notice: %s | %s\n", notice.first.c_str(), notice.second.c_str());
  PrintTranslation("notice", notice);
  lastPrinted_ = notice;
  hasLastPrinted_ = true;
}

void RuntimeReporter::FlushRepeats() {
  // Also clears the last-printed marker, so the next notice prints even when it equals the one
  // before the flush.
  if (repeats_ > 0) std::fprintf(stderr, "(the notice above repeated %" PRIu64 " more times)\n", repeats_);
  repeats_ = 0;
  hasLastPrinted_ = false;
}

void RuntimeReporter::PrintTranslation(std::string_view kind, const Pair& report) const {
  if (!translator_) return;
  std::string a = translator_->Translate(report.first), b = translator_->Translate(report.second);
  // Nothing is printed when neither line has a translation.
  if (a.empty() && b.empty()) return;
  // A line without a translation stays as it was, so that the pair still reads whole.
  if (a.empty()) a = report.first;
  if (b.empty()) b = report.second;
  std::fprintf(stderr, "%s\n", DiagnosticLine("translated " + std::string(kind), a, b).c_str());
}

std::string RuntimeReporter::TranslatedLastReport() const {
  if (!translator_) return {};
  const std::string a = translator_->Translate(lastReport_.first), b = translator_->Translate(lastReport_.second);
  // With both halves translated they are joined by ": "; otherwise the one non-empty half stands
  // alone, or the result is empty. Line breaks become spaces so the result stays one line.
  std::string line = a.empty() || b.empty() ? a + b : a + ": " + b;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace lantern
