#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/cp932_table.h"

namespace lantern {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the run of bytes below 0x80 at the start of `s` (Shift-JIS and
// UTF-8 agree on those: file names and most script text are nothing else).
size_t AsciiRun(std::string_view s) {
  size_t i = 0;
  while (i + 8 <= s.size()) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else {  // CP932 has nothing above U+FFFF
    const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  }
}

// The character at `pos`, advancing past it; U+FFFD for a byte that starts
// nothing CP932 maps (one per offending byte, so the next byte is read anew).
char32_t DecodeAt(std::string_view sjis, size_t& pos) {
  const unsigned char c = static_cast<unsigned char>(sjis[pos]);
  if (IsSjisLeadByte(c)) {
    if (pos + 1 < sjis.size()) {
      const unsigned char t = static_cast<unsigned char>(sjis[pos + 1]);
      if (IsSjisTrailByte(t)) {
        if (const char32_t cp = cp932::DecodePair(c, t)) {
          pos += 2;
          return cp;
        }
      }
    }
    ++pos;
    return kReplacement;
  }
  ++pos;
  const char32_t cp = cp932::kSingleByte[c];
  return cp != 0 || c == 0 ? cp : kReplacement;
}

// One UTF-8 character at `pos`, advancing past it; nothing for a malformed or
// overlong sequence, a surrogate or a value past U+10FFFF, which is skipped
// with its continuation bytes (never the bytes that follow it).
std::optional<char32_t> NextUtf8(std::string_view s, size_t& pos) {
  const unsigned char c = static_cast<unsigned char>(s[pos]);
  const int length = c < 0x80 ? 1 : c < 0xC0 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 0;
  if (length == 1) {
    ++pos;
    return c;
  }
  size_t end = pos + 1;
  while (end < s.size() && end < pos + std::max(length, 1) && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
    ++end;
  const size_t start = pos;
  pos = end;
  if (length == 0 || end - start != static_cast<size_t>(length)) return std::nullopt;
  char32_t cp = c & (0x7F >> length);
  for (size_t i = start + 1; i < end; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// UTF-8 to CP932; every character without a CP932 form (or malformed) becomes
// one '?' and sets `failed`. CP932 never takes more bytes than UTF-8 for a
// character, so the output is written in place into the input's size.
std::string EncodeSjis(std::string_view utf8, bool* failed) {
  std::string out(utf8.size(), '\0');
  char* dst = out.data();
  for (size_t pos = 0; pos < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      const size_t ascii = AsciiRun(utf8.substr(pos));
      std::memcpy(dst, utf8.data() + pos, ascii);
      dst += ascii;
      pos += ascii;
      continue;
    }
    unsigned bytes;
    if (c >= 0xE0 && c < 0xF0 && pos + 2 < utf8.size() &&  // kana and kanji: three bytes
        (static_cast<unsigned char>(utf8[pos + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(utf8[pos + 2]) & 0xC0) == 0x80) {
      const char32_t cp = (c & 0x0F) << 12 | (static_cast<unsigned char>(utf8[pos + 1]) & 0x3F) << 6 |
                          (static_cast<unsigned char>(utf8[pos + 2]) & 0x3F);
      pos += 3;
      // Overlong forms and surrogates have no CP932 form either.
      bytes = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? cp932::Encode(cp) : 0;
    } else {
      const std::optional<char32_t> cp = NextUtf8(utf8, pos);
      bytes = cp ? cp932::Encode(*cp) : 0;
    }
    if (bytes == 0) {
      if (failed) *failed = true;
      *dst++ = '?';
    } else if (bytes < 0x100) {
      *dst++ = static_cast<char>(bytes);
    } else {
      *dst++ = static_cast<char>(bytes >> 8);
      *dst++ = static_cast<char>(bytes & 0xFF);
    }
  }
  out.resize(dst - out.data());
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 2);
  for (size_t pos = 0; pos < sjis.size();) {
    if (static_cast<unsigned char>(sjis[pos]) < 0x80) {
      const size_t ascii = AsciiRun(sjis.substr(pos));
      out.append(sjis.data() + pos, ascii);
      pos += ascii;
    } else {
      AppendUtf8(out, DecodeAt(sjis, pos));
    }
  }
  return out;
}

std::string Utf8ToSjis(std::string_view utf8) { return EncodeSjis(utf8, nullptr); }

std::optional<std::string> Utf8ToSjisStrict(std::string_view utf8) {
  bool failed = false;
  std::string out = EncodeSjis(utf8, &failed);
  if (failed) return std::nullopt;
  return out;
}

std::u32string SjisToUtf32(std::string_view sjis) {
  std::u32string out;
  out.reserve(sjis.size());
  for (size_t pos = 0; pos < sjis.size();) out.push_back(DecodeAt(sjis, pos));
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
