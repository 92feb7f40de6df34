// The length limit of the text-entry field, shared by the backends.
#pragma once

#include <string>
#include <string_view>

namespace lantern {

// The longest a field's text may ever be, in Shift-JIS bytes, whatever the
// game asks for.
constexpr int kMaxEntryBytes = 4096;

// Cuts UTF-8 text so that its Shift-JIS form fits `maxBytes` (0 or less: the
// overall limit), never in the middle of a character.
std::string LimitEntryText(std::string_view utf8, int maxBytes);

}  // namespace lantern
