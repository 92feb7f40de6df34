#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace lantern {
namespace {

struct IconvHandle {
  iconv_t cd;
  IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

enum class Direction { kSjisToUtf8, kUtf8ToSjis };

// Opening a converter loads tables: each thread keeps one per direction,
// reset to its initial state before each use.
iconv_t Converter(Direction direction) {
  thread_local IconvHandle toUtf8("UTF-8", "CP932"), toSjis("CP932", "UTF-8");
  IconvHandle& h = direction == Direction::kSjisToUtf8 ? toUtf8 : toSjis;
  if (!h.ok()) return h.cd;
  iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
  return h.cd;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Converts one character's bytes at a time so that a bad byte is replaced
// and the rest of the text still converts. Shift-JIS and UTF-8 agree on
// every byte below 0x80 (file names, most script text): those need no
// converter.
std::string Convert(Direction direction, std::string_view in, std::string_view replacement, bool* failed) {
  if (IsAscii(in)) return std::string(in);
  const iconv_t cd = Converter(direction);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (failed) *failed = true;
    return std::string(in);
  }
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[256];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one input byte (or one UTF-8 sequence).
      if (failed) *failed = true;
      out.append(replacement);
      size_t skip = 1;
      if (direction == Direction::kUtf8ToSjis) {
        unsigned char c = static_cast<unsigned char>(*src);
        skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (skip > left) skip = left;
      }
      src += skip;
      left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Convert(Direction::kSjisToUtf8, sjis, "\xEF\xBF\xBD", nullptr); }

std::string Utf8ToSjis(std::string_view utf8) { return Convert(Direction::kUtf8ToSjis, utf8, "?", nullptr); }

std::optional<std::string> Utf8ToSjisStrict(std::string_view utf8) {
  bool failed = false;
  std::string out = Convert(Direction::kUtf8ToSjis, utf8, "?", &failed);
  if (failed) return std::nullopt;
  return out;
}

std::u32string SjisToUtf32(std::string_view sjis) {
  std::string utf8 = SjisToUtf8(sjis);
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if (c >= 0xF0) {
      cp = c & 0x07, n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F, n = 3;
    } else {
      cp = c & 0x1F, n = 2;
    }
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

const std::string& SystemText(std::string_view utf8) {
  // Node-based map: references stay valid as it grows.
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(std::string(utf8), Utf8ToSjis(utf8)).first;
  return it->second;
}

int SjisCharClass(std::string_view text, size_t pos) {
  int cls = 0;
  for (size_t i = 0; i <= pos; ++i) {
    if (i >= text.size() || text[i] == '\0') return 0;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (cls == 1 && IsSjisTrailByte(c)) {
      cls = 2;
    } else {
      cls = IsSjisLeadByte(c) ? 1 : 0;
    }
  }
  return cls;
}

// The same answer as SjisCharClass(text, keep − 1) == 1 without scanning the
// text from its start (strings at the length cap hold 16 MiB): a byte that
// cannot lead always ends a character, so characters start right after the
// last such byte, and the lead-range bytes from there pair up as lead and
// trail (every lead byte is also a valid trail byte).
std::string_view SjisPrefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t keep = maxBytes;
  if (keep == 0) return text.substr(0, 0);
  const size_t last = keep - 1;
  if (!IsSjisLeadByte(static_cast<unsigned char>(text[last]))) return text.substr(0, keep);
  if (std::memchr(text.data(), 0, last) != nullptr) return text.substr(0, keep);  // the text ends at its NUL
  size_t run = 0;  // lead-range bytes right before `last`
  while (run < last && IsSjisLeadByte(static_cast<unsigned char>(text[last - run - 1]))) ++run;
  if (run % 2 == 0) --keep;  // `last` starts a character: do not split it
  return text.substr(0, keep);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace lantern
