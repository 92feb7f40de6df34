// Value codes: each step replaces its code, leftmost first, until none is
// left; what a step inserts is searched again by that step and the later
// ones, so a string holding codes is expanded in turn.
#include "presentation/text_codes.h"

#include <algorithm>

#include "platform/text.h"
#include "presentation/text_scan.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {

using textscan::Find;
using textscan::Match;
using textscan::ParseNumber;

namespace {

constexpr size_t npos = std::string::npos;

// Longest text phase 1 may build; beyond it the expansion stops like at the
// replacement bound (a string that inserts itself twice grows fast).
constexpr size_t kMaxExpandedBytes = 4u << 20;

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void Notice(Runtime& rt, const std::string& line1) {
  if (rt.reporter) rt.reporter->ErrorNotice(line1, {});
}

class Expander {
 public:
  Expander(Runtime& rt, std::string& text, int32_t mapEvent, int32_t commonEvent, int32_t mapNumber)
      : rt_(rt), text_(text), mapEvent_(mapEvent), commonEvent_(commonEvent), mapNumber_(mapNumber) {}

  void Run() {
    if (text_.find('\\') == npos) return;
    BracketStep("\\v[", LANTERN_SJIS("エラー：\\v[の「]」が見つかりません"), [&](size_t at) {
      return std::to_string(ReadInt(rt_, Wrap(2000000 + int64_t{ParseNumber(text_, at + 3)})));
    }) && BracketStep("\\v", LANTERN_SJIS("エラー：\\v?の「]」が見つかりません"), [&](size_t at) {
      int64_t set = ParseNumber(text_, at + 2), index = ParseNumber(text_, at + 4);
      return std::to_string(ReadInt(rt_, Wrap(2000000 + set * 100000 + index)));
    }) && BracketStep("\\self[", LANTERN_SJIS("エラー：\\selfの「]」が見つかりません"), [&](size_t at) {
      SetMapOverride(rt_, mapNumber_);
      return std::to_string(ReadInt(rt_, Wrap(1000000 + int64_t{mapEvent_} * 10 + ParseNumber(text_, at + 6))));
    }) && BracketStep("\\cself[", LANTERN_SJIS("エラー：\\cselfの「]」が見つかりません"), [&](size_t at) {
      int32_t n = ParseNumber(text_, at + 7);
      int32_t id = Wrap(15000000 + int64_t{commonEvent_} * 100 + n);
      return n >= 5 && n <= 9 ? ReadString(rt_, id) : std::to_string(ReadInt(rt_, id));
    }) && DatabaseStep() && BracketStep("\\s[", LANTERN_SJIS("エラー：\\sの「]」が見つかりません"), [&](size_t at) {
      return ReadString(rt_, Wrap(3000000 + int64_t{ParseNumber(text_, at + 3)}));
    });
  }

 private:
  // Counts one replacement; false (after the notice) once the bound is hit.
  bool Budget(size_t growth) {
    if (++replacements_ <= kMaxTextCodeReplacements && text_.size() + growth <= kMaxExpandedBytes) return true;
    Notice(rt_, LANTERN_SJIS("エラー：\\s[ ]などの展開が多すぎるため、展開を打ち切りました"));
    return false;
  }

  // Replaces [from, to] (inclusive) by `value`; false when the bound stops it.
  bool Replace(size_t from, size_t to, const std::string& value) {
    size_t removed = to - from + 1;
    if (!Budget(value.size() > removed ? value.size() - removed : 0)) return false;
    text_.replace(from, removed, value);
    return true;
  }

  // Closing "]" of a code opened at `at`, or at + 1 after the notice.
  size_t Close(size_t at, const std::string& error) {
    size_t close = textscan::FindByte(text_, ']', at);
    if (close != npos) return close;
    Notice(rt_, error);
    return at + 1;
  }

  // Where to search again after a replacement at `m.pos`: the inserted text
  // may complete a code that begins just before it.
  static size_t Resume(const Match& m, size_t openingLength) {
    size_t back = m.pos >= openingLength - 1 ? m.pos - (openingLength - 1) : 0;
    return std::max(m.runStart, back);
  }

  template <typename Value>
  bool BracketStep(std::string_view opening, const std::string& error, Value value) {
    size_t from = 0;
    for (Match m = Find(text_, opening, from); m.Found(); m = Find(text_, opening, from)) {
      size_t close = Close(m.pos, error);
      if (!Replace(m.pos, close, value(m.pos))) return false;
      from = Resume(m, opening.size());
    }
    return true;
  }

  // \udb[t:e:f], \cdb[..], \sdb[..]: each pass handles the first code of the
  // first kind present, in the order udb, cdb, sdb.
  bool DatabaseStep() {
    static constexpr std::string_view kOpenings[] = {"\\udb[", "\\cdb[", "\\sdb["};
    static constexpr int64_t kBases[] = {1000000000, 1100000000, 1300000000};
    size_t from[3] = {0, 0, 0};
    for (;;) {
      int kind = -1;
      Match m;
      for (int k = 0; k < 3 && kind < 0; ++k) {
        m = Find(text_, kOpenings[k], from[k]);
        if (m.Found()) kind = k;
      }
      if (kind < 0) return true;
      const std::string& colonError = LANTERN_SJIS("エラー：\\?dbの「:」が見つかりません");
      size_t at = m.pos;
      int64_t type = ParseNumber(text_, at + 5);
      size_t colon1 = textscan::FindByte(text_, ':', at);
      if (colon1 == npos) Notice(rt_, colonError), colon1 = at + 1;
      int64_t entry = ParseNumber(text_, colon1 + 1);
      size_t colon2 = textscan::FindByte(text_, ':', colon1 + 1);
      if (colon2 == npos) Notice(rt_, colonError), colon2 = colon1 + 2;
      int64_t field = ParseNumber(text_, colon2 + 1);
      size_t close = textscan::FindByte(text_, ']', colon2 + 1);
      if (close == npos) {
        Notice(rt_, LANTERN_SJIS("エラー：\\?dbの「]」が見つかりません"));
        close = colon2 + 2;
      }
      close = std::min(close, text_.size() - 1);
      int32_t id = Wrap(kBases[kind] + type * 1000000 + entry * 100 + field);
      std::string value = ReadString(rt_, id);
      if (value == kErrorText) value = std::to_string(ReadInt(rt_, id));
      if (!Replace(at, close, value)) return false;
      // Kinds before this one occur nowhere, and this one not before its
      // replacement; new codes of any kind can only begin near it.
      size_t resume = Resume(m, 5);
      for (int k = 0; k < 3; ++k) from[k] = k <= kind ? resume : std::min(from[k], resume);
    }
  }

  Runtime& rt_;
  std::string& text_;
  int32_t mapEvent_, commonEvent_, mapNumber_;
  int replacements_ = 0;
};

}  // namespace

std::string ExpandTextCodes(Runtime& rt, std::string_view text, int32_t mapEvent, int32_t commonEvent,
                            int32_t mapNumber) {
  std::string out(text);
  Expander(rt, out, mapEvent, commonEvent, mapNumber).Run();
  ExpandStyleCodes(rt, out);
  return out;
}

}  // namespace lantern
