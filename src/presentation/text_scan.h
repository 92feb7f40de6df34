// Scanning helpers for texts in internal form: searches that step over
// markers (0x01, a code byte, parameter bytes) so that neither code bytes nor
// parameter bytes are ever taken for characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantern::textscan {

// Length of the marker at `pos` (2 + parameter bytes, cut at the end of the
// text), or 0 when no marker starts there.
size_t MarkerLength(std::string_view text, size_t pos);

// A match and the start of the marker-free run it lies in (every position
// from `runStart` up to `pos` is a character position).
struct Match {
  size_t pos = std::string_view::npos;
  size_t runStart = 0;
  bool Found() const { return pos != std::string_view::npos; }
};

// First occurrence of `needle` at a character position at or after `from`
// (which must be a character position).
Match Find(std::string_view text, std::string_view needle, size_t from);

// First occurrence of the byte `c` at a character position at or after `from`.
size_t FindByte(std::string_view text, char c, size_t from);

// Signed decimal at `pos`: leading blanks skipped, an optional sign, then
// digits up to the first other byte; 0 when there are none. Clamped to the
// 32-bit range.
int32_t ParseNumber(std::string_view text, size_t pos);

}  // namespace lantern::textscan

namespace lantern {
struct Runtime;
// Phase 2 of the expansion: style codes become markers (in place).
void ExpandStyleCodes(Runtime& rt, std::string& text);
}  // namespace lantern
