/*
 * Missing string arguments and empty scripts return shared static empty objects, so every call
 * yields a valid reference.
 */
#include "data/command.h"

namespace lantern {

const std::string& Str(const EventCommand& c, size_t i) {
  static const std::string kEmpty;
  return i < c.strings.size() ? c.strings[i] : kEmpty;
}

Script::Script(CommandList list) : list_(std::make_shared<const CommandList>(std::move(list))) {}

const CommandList& Script::List() const {
  static const CommandList kEmpty;
  return list_ ? *list_ : kEmpty;
}

}  // namespace lantern
