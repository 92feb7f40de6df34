/*
 * Reads and writes Game.ini, a few Key=value lines. Parsing strips spaces, finds each key anywhere
 * in the text and reads either one digit or a signed integer after it. Writing formats all five
 * keys with CRLF line ends and replaces the file through the file layer's atomic write. A missing
 * or unreadable file reads as defaults with start marker -1.
 */
#include "shell/launch_settings.h"

#include <algorithm>
#include <fstream>

#include "platform/files.h"
#include "platform/text.h"

namespace lantern {
namespace {

constexpr char kFileName[] = "Game.ini";
// A hand-edited Game.ini is a few lines; a larger file is read no further
// than this so that a stray huge file cannot exhaust memory.
constexpr size_t kMaxReadBytes = 64 * 1024;

// The text after the first occurrence of `key`; false when the key is absent.
bool ValueAfter(std::string_view text, std::string_view key, std::string_view& rest) {
  // Ignores line boundaries; only the first match counts.
  size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  rest = text.substr(at + key.size());
  return true;
}

std::optional<std::string> ReadHead(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Buffer sized to the cap, then shrunk to what was actually read.
  std::string text(kMaxReadBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer only sets eof and fail; bad means a real read error.
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

int DigitAfter(std::string_view text, std::string_view key, int absent) {
  std::string_view rest;
  if (!ValueAfter(text, key, rest)) return absent;
  // A present key with no digit reads 0, not the absent default. For example, "SEandBGM=x" gives 0
  // while a missing key gives 3. Only one digit is read, so "FrameSkip=12" gives 1.
  if (rest.empty() || rest[0] < '0' || rest[0] > '9') return 0;
  return rest[0] - '0';
}

// Optional sign and digits; 0 when none follow. Out-of-range numbers
// saturate instead of overflowing.
int IntegerAfter(std::string_view text, std::string_view key, int absent) {
  std::string_view rest;
  if (!ValueAfter(text, key, rest)) return absent;
  bool negative = false;
  size_t i = 0;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  long long value = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    value = value * 10 + (rest[i] - '0');
    // Capped at 2^31, so "-2147483648" still fits after negation, while "Start=99999999999" clamps
    // to 2147483647 below.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<int>(value);
}

}  // namespace

LaunchSettings ParseLaunchSettings(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  // Removing spaces lets "Start = 1" parse; tabs are kept.
  for (char c : raw)
    if (c != ' ') text += c;
  LaunchSettings s;
  s.startMarker = IntegerAfter(text, "Start=", 0);
  s.softMode = DigitAfter(text, "SoftModeFlag=", 0);
  s.windowMode = DigitAfter(text, "WindowModeFlag=", 0);
  s.sound = DigitAfter(text, "SEandBGM=", 3);
  s.frameSkip = DigitAfter(text, "FrameSkip=", 0);
  return s;
}

int ReadLaunchSettings(const FileLayer& files, LaunchSettings& out) {
  // No resolved path or an unreadable file both lead to the defaults, marker -1 and a return of
  // -1.
  auto path = files.ResolveLoose(kFileName);
  auto text = path ? ReadHead(*path) : std::nullopt;
  if (!text) {
    out = LaunchSettings{};
    out.startMarker = -1;
    return -1;
  }
  out = ParseLaunchSettings(*text);
  return 1;
}

std::string FormatLaunchSettings(int startMarker, int softMode, int windowMode, int sound, int frameSkip) {
  // The comment follows the SEandBGM digit, and the parser reads only that first digit, so the
  // comment does not disturb reading.
  static const std::string& comment = LANTERN_SJIS("  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり");
  std::string out;
  out += "Start=" + std::to_string(startMarker) + "\r\n";
  out += "SoftModeFlag=" + std::to_string(softMode) + "\r\n";
  out += "WindowModeFlag=" + std::to_string(windowMode) + "\r\n";
  out += "SEandBGM=" + std::to_string(sound) + comment + "\r\n";
  // The last line has no line end.
  out += "FrameSkip=" + std::to_string(frameSkip);
  return out;
}

bool WriteLaunchSettings(const FileLayer& files, const LaunchSettings& held, int startMarker, int softMode,
                         int frameSkip) {
  // Window mode and sound always come from the held settings; only the marker, soft mode and frame
  // skip are set by callers. Returns whether the write succeeded.
  return files
      .WriteAtomic(kFileName,
                   FormatLaunchSettings(startMarker, softMode, held.windowMode, held.sound, frameSkip))
      .ok;
}

}  // namespace lantern
