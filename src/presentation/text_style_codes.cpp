// Style codes: converted to markers entry by entry in a fixed order. A
// converted marker never matches an entry and is stepped over with its
// parameter bytes, so one left-to-right pass per entry converts exactly what
// repeated "first occurrence of the first entry" passes would.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "presentation/text_codes.h"
#include "presentation/text_scan.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

using textscan::Find;
using textscan::Match;
using textscan::ParseNumber;
constexpr size_t npos = std::string::npos;

enum class Param { None, Byte, ByteNonZero, Speed, LineSpacing };

struct StyleEntry {
  std::string_view written;
  uint8_t code;
  Param param;
  const char* missingBracket;  // UTF-8 notice for a missing "]"; null for codes without brackets
};

const StyleEntry kEntries[] = {
    {"\\c[", kMarkColor, Param::ByteNonZero, "エラー：\\cの「]」が見つかりません"},
    {"\\font[", kMarkFont, Param::Byte, "エラー：\\fの「]」が見つかりません"},
    {"\\f[", kMarkFontSize, Param::Byte, "エラー：\\fの「]」が見つかりません"},
    {"\\m[", kMarkLineHeight, Param::Byte, "エラー：\\mの「]」が見つかりません"},
    {"\\E", kMarkEdgeOn, Param::None, nullptr},
    {"\\N", kMarkEdgeOff, Param::None, nullptr},
    {"\\-[", kMarkSpacing, Param::ByteNonZero, "エラー：\\-の「]」が見つかりません"},
    {"\\r[", kMarkRuby, Param::None, nullptr},
    {"\\>", kMarkInstantOn, Param::None, nullptr},
    {"\\<", kMarkInstantOff, Param::None, nullptr},
    {"\\sp[", kMarkSpeed, Param::Speed, "エラー：\\spの「]」が見つかりません"},
    {"\\.", kMarkPause, Param::None, nullptr},
    {"\\!", kMarkWaitConfirm, Param::None, nullptr},
    {"\\^", kMarkAutoClose, Param::None, nullptr},
    {"\\space[", kMarkLineSpacing, Param::LineSpacing, "エラー：\\spaceの「]」が見つかりません"},
    {"<L>", kMarkAlignLeft, Param::None, nullptr},
    {"<C>", kMarkAlignCenter, Param::None, nullptr},
    {"<R>", kMarkAlignRight, Param::None, nullptr},
};

void Notice(Runtime& rt, const std::string& line1) {
  if (rt.reporter) rt.reporter->ErrorNotice(line1, {});
}

// Two-byte parameter: limited to 64000 at most, 65535 for zero and below.
uint16_t Limit16(int64_t v) { return v <= 0 ? 65535 : v > 64000 ? 64000 : static_cast<uint16_t>(v); }

// Appends the marker of `e` for the code at `at` and returns the position of
// the code's last byte.
size_t AppendMarker(Runtime& rt, const std::string& text, const StyleEntry& e, size_t at, std::string& out) {
  out.push_back(kMarkerByte);
  out.push_back(static_cast<char>(e.code));
  if (e.param == Param::None) return at + e.written.size() - 1;
  size_t close = textscan::FindByte(text, ']', at);
  if (close == npos) {
    Notice(rt, SystemText(e.missingBracket));
    close = at + 1;
  }
  int32_t n = ParseNumber(text, at + e.written.size());
  switch (e.param) {
    case Param::Byte: out.push_back(static_cast<char>(n)); break;
    case Param::ByteNonZero: out.push_back(static_cast<char>(n == 0 ? 255 : n)); break;
    case Param::Speed:
    case Param::LineSpacing: {
      uint16_t v = Limit16(e.param == Param::Speed ? int64_t{n} : int64_t{n} + 32000);
      out.push_back(static_cast<char>(v >> 8));
      out.push_back(static_cast<char>(v & 0xFF));
      break;
    }
    case Param::None: break;
  }
  if (e.code == kMarkFont && n >= 4) Notice(rt, LANTERN_SJIS("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"));
  return close;
}

// Converts every occurrence of one entry, left to right.
void ConvertEntry(Runtime& rt, std::string& text, const StyleEntry& e) {
  Match m = Find(text, e.written, 0);
  if (!m.Found()) return;
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (; m.Found(); m = Find(text, e.written, copied)) {
    out.append(text, copied, m.pos - copied);
    copied = AppendMarker(rt, text, e, m.pos, out) + 1;
  }
  out.append(text, copied, npos);
  text.swap(out);
}

// Deletes every carriage return outside markers.
void DeleteCarriageReturns(std::string& text) {
  size_t at = textscan::FindByte(text, '\r', 0);
  if (at == npos) return;
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (; at != npos; at = textscan::FindByte(text, '\r', at + 1)) {
    out.append(text, copied, at - copied);
    copied = at + 1;
  }
  out.append(text, copied, npos);
  text.swap(out);
}

// "@number" lines at the very start set system variable 0.
void TakeAtLines(Runtime& rt, std::string& text) {
  while (!text.empty() && text[0] == '@') {
    size_t lf = textscan::FindByte(text, '\n', 0);
    if (lf == npos) {
      text.erase(0, 1);
      continue;
    }
    size_t length = lf - 1;
    int32_t n = 0;
    if (length > 9) {
      Notice(rt, LANTERN_SJIS("＠後に数字だけでなく、文字が入っている可能性があります"));
    } else {
      n = ParseNumber(std::string_view(text).substr(1, length), 0);
    }
    WriteInt(rt, 9000000, n);
    text.erase(0, lf + 1);
  }
}

// Whether any of `bytes` occurs in `text`: a memchr a byte, which for long
// texts (a string variable holds up to 16 MiB) is many times faster than
// find_first_of's test of every byte against the set.
bool ContainsAnyOf(std::string_view text, std::string_view bytes) {
  for (char b : bytes)
    if (std::memchr(text.data(), b, text.size()) != nullptr) return true;
  return false;
}

}  // namespace

void ExpandStyleCodes(Runtime& rt, std::string& text) {
  if (!ContainsAnyOf(text, "\r\\@<")) return;
  DeleteCarriageReturns(text);
  ConvertEntry(rt, text, StyleEntry{"\\\\", kMarkBackslash, Param::None, nullptr});
  TakeAtLines(rt, text);
  for (const StyleEntry& e : kEntries) ConvertEntry(rt, text, e);
}

std::string ToPlainText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = textscan::MarkerLength(text, i);
    if (length == 0) {
      out.push_back(text[i++]);
      continue;
    }
    switch (static_cast<uint8_t>(text[i + 1])) {
      case kMarkBackslash: out.push_back('\\'); break;
      case kMarkColor: break;
      case kMarkEdgeOn: out.append("\\E"); break;
      case kMarkEdgeOff: out.append("\\N"); break;
      default: out.append(text.substr(i, length)); break;
    }
    i += length;
  }
  return out;
}

}  // namespace lantern
