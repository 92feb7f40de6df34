// Text encoding at the edges: game text is Shift-JIS (CP932) bytes held in
// std::string; UTF-8 is used only for file names, the window title, logs and
// the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lantern {

// Shift-JIS (CP932) to UTF-8. Invalid or unmapped bytes become U+FFFD, one per
// offending byte, so conversion never fails.
std::string SjisToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS (CP932). Characters with no CP932 form become '?'.
std::string Utf8ToSjis(std::string_view utf8);

// UTF-8 to Shift-JIS, or nothing when some character has no CP932 form (or the
// input is not valid UTF-8). Used where a silent '?' would corrupt data.
std::optional<std::string> Utf8ToSjisStrict(std::string_view utf8);

// Shift-JIS to UTF-32 code points, for the font layer. Invalid bytes become
// U+FFFD.
std::u32string SjisToUtf32(std::string_view sjis);

// The system's own texts are written in the source as UTF-8 literals; this
// turns one into game text (Shift-JIS) once and keeps the result.
// Usage: `SystemText("...")` or the LANTERN_SJIS macro with a plain UTF-8
// literal (not u8"", whose char8_t does not convert); the result is cached.
const std::string& SystemText(std::string_view utf8);

// True for a Shift-JIS lead byte (0x81–0x9F, 0xE0–0xFC).
constexpr bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// True when c may follow a lead byte as its trail byte.
constexpr bool IsSjisTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Class of the byte at position `pos` of a NUL-terminated Shift-JIS text,
// scanning from the start: 1 lead byte of a double-byte character, 2 its
// trail byte, 0 otherwise (also 0 when the text ends before `pos`).
int SjisCharClass(std::string_view text, size_t pos);
// The first `maxBytes` bytes of a Shift-JIS text, one less when that would
// split a double-byte character.
std::string_view SjisPrefix(std::string_view text, size_t maxBytes);

// Equal when only ASCII letters differ in case (file names: double-byte
// characters compare exactly, as on the platform the games were made for).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace lantern

// Shift-JIS form of a UTF-8 literal, converted on first use at this call site
// and kept there: later uses take no lock and search no table (notices and
// messages use these on every report).
#define LANTERN_SJIS(utf8_literal)                                             \
  ([]() -> const std::string& {                                                \
    static const std::string& lantern_sjis_text = ::lantern::SystemText(utf8_literal); \
    return lantern_sjis_text;                                                  \
  }())
