/*
 * Parses the headless input script: one event per line as FRAME ACTION and arguments, skipping
 * blank lines and lines whose first non-blank character is '#'. ParseLine turns a line into
 * events, a tap giving a press and a release one frame later. ParseInputScript stops at the first
 * bad line with an error naming it, and otherwise stable-sorts the events by frame so HeadlessKit
 * can consume them with a single cursor.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace lantern {
namespace {

// Far beyond any run, and small enough that FRAME + 1 never overflows.
constexpr int64_t kMaxFrame = int64_t{1} << 50;
// Bound for mouse coordinates and wheel turns, both ways.
constexpr int kMaxCoordinate = 1 << 20;
// Long lines are not scripts; they are cut in the error message.
constexpr size_t kShownLineBytes = 120;

// Only space and tab separate words; a CR is removed before lines reach here.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Runs of blanks collapse and no empty words appear: "  10   tap  a " gives "10", "tap", "a".
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view word, T lo, T hi) {
  T value{};
  // from_chars must consume the whole word and accepts no '+' or blanks, so "12x" and "+5" fail,
  // as do values outside lo..hi.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < lo || value > hi) return std::nullopt;
  return value;
}

// Everything after the first `skip` words of the line, leading blanks removed.
std::string_view RestAfterWords(std::string_view line, int skip) {
  // Inner spacing of the text is kept: "5 text  hi   there " gives "hi   there".
  size_t i = 0;
  for (int w = 0; w < skip; ++w) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
  }
  while (i < line.size() && IsSpace(line[i])) ++i;
  size_t end = line.size();
  while (end > i && IsSpace(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// Reads one non-blank line into zero, one or two events; "" on success,
// otherwise why the line cannot be read.
std::string ParseLine(std::string_view line, int lineNo, std::vector<ScriptEvent>& out) {
  auto words = SplitWords(line);
  if (words.size() < 2) return "expected FRAME ACTION";
  auto frame = ParseNumber<int64_t>(words[0], 0, kMaxFrame);
  if (!frame) return "the frame is not a number from 0 up";
  std::string_view action = words[1];
  ScriptEvent e;
  e.frame = *frame;
  e.line = lineNo;
  // The count is exact: extra words are an error, not ignored.
  auto wantArgs = [&](size_t n) { return words.size() == 2 + n; };

  if (action == "down" || action == "up" || action == "tap") {
    if (!wantArgs(1)) return "expected one key name after '" + std::string(action) + "'";
    auto key = LookupScriptKey(words[2]);
    if (!key) return "unknown key '" + std::string(words[2]) + "'";
    e.key = *key;
    e.action = action == "up" ? ScriptEvent::Action::Up : ScriptEvent::Action::Down;
    out.push_back(e);
    if (action == "tap") {
      e.action = ScriptEvent::Action::Up;
      // The release is flagged so that, among events of its frame, the sort puts it first.
      e.frame += 1;
      e.tapRelease = true;
      out.push_back(e);
    }
    return "";
  }
  if (action == "mouse") {
    if (!wantArgs(2)) return "expected 'mouse X Y'";
    auto x = ParseNumber<int>(words[2], -kMaxCoordinate, kMaxCoordinate);
    auto y = ParseNumber<int>(words[3], -kMaxCoordinate, kMaxCoordinate);
    if (!x || !y) return "the mouse position is not a pair of numbers";
    e.action = ScriptEvent::Action::Mouse;
    e.x = *x;
    e.y = *y;
    out.push_back(e);
    return "";
  }
  if (action == "wheel") {
    if (!wantArgs(1)) return "expected 'wheel N'";
    auto n = ParseNumber<int>(words[2], -kMaxCoordinate, kMaxCoordinate);
    if (!n) return "the wheel turn is not a number";
    e.action = ScriptEvent::Action::Wheel;
    e.x = *n;
    out.push_back(e);
    return "";
  }
  if (action == "text") {
    e.action = ScriptEvent::Action::Text;
    // No count is checked here, so "7 text" gives an empty answer.
    e.text = std::string(RestAfterWords(line, 2));
    out.push_back(e);
    return "";
  }
  if (action == "cancel" || action == "close") {
    if (!wantArgs(0)) return "'" + std::string(action) + "' takes no arguments";
    e.action = action == "close" ? ScriptEvent::Action::Close : ScriptEvent::Action::Cancel;
    out.push_back(e);
    return "";
  }
  return "unknown action '" + std::string(action) + "'";
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  // A leading UTF-8 byte-order mark is skipped.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    // On a last line without a newline, pos passes the end and the loop stops.
    pos = nl + 1;
    ++lineNo;
    // Lines ending in CRLF are read like LF lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    // '#' starts a comment only as the line's first non-blank character: "5 down a # x" has four
    // words and fails.
    if (first == line.size() || line[first] == '#') continue;
    std::string why = ParseLine(line, lineNo, events);
    if (!why.empty()) {
      // The line shown in the error is cut at 120 bytes and marked with "...".
      std::string shown(line.substr(0, kShownLineBytes));
      if (line.size() > kShownLineBytes) shown += "...";
      error = "input script line " + std::to_string(lineNo) + ": cannot read \"" + shown + "\": " + why;
      // Events from lines before the bad one are dropped, so a failed parse never leaves a partial
      // script.
      events.clear();
      return false;
    }
  }
  // A tap's release belongs to the start of its frame, so that a key tapped
  // on two frames in a row stays held instead of being let go after the
  // second press.
  std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    // Only the tapRelease flag orders events of one frame; the rest keep file order. Example: "3
    // tap a" and "4 tap a" give press 3, release 4, press 4, release 5, so the key is still held
    // after frame 4.
    return a.tapRelease && !b.tapRelease;
  });
  return true;
}

}  // namespace lantern
