/*
 * Trims UTF-8 entry text so that its Shift-JIS form fits a byte limit, cutting only between whole
 * characters.
 */
#include "platform/text_entry_limit.h"

#include "platform/text.h"

namespace lantern {

std::string LimitEntryText(std::string_view utf8, int maxBytes) {
  size_t limit = (maxBytes <= 0 || maxBytes > kMaxEntryBytes) ? kMaxEntryBytes : static_cast<size_t>(maxBytes);
  std::string sjis = Utf8ToSjis(utf8);
  if (sjis.size() <= limit) return std::string(utf8);
  size_t cut = 0;
  while (cut < sjis.size()) {
    // A lead byte and its trail byte are kept or dropped together.
    size_t len = IsSjisLeadByte(static_cast<unsigned char>(sjis[cut])) && cut + 1 < sjis.size() ? 2 : 1;
    if (cut + len > limit) break;
    cut += len;
  }
  return SjisToUtf8(std::string_view(sjis).substr(0, cut));
}

}  // namespace lantern
