#include "data/archive/archive_format.h"

#include "platform/text.h"

namespace lantern::archive {

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsSjisLeadByte(c) && i + 1 < out.size()) {
      ++i;  // the trail byte may look like a-z; it stays as it is
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

NameKey MakeNameKey(std::string_view name) {
  NameKey key;
  key.padded = UpperCaseName(name);
  uint32_t sum = 0;
  for (char c : key.padded) sum += static_cast<unsigned char>(c);
  key.parity = static_cast<uint16_t>(sum);
  size_t units = key.padded.size() / 4 + 1;
  key.padded.resize(units * 4, '\0');
  // A name too long for the 16-bit unit count can match nothing.
  key.units = units > 0xFFFF ? 0 : static_cast<uint16_t>(units);
  return key;
}

}  // namespace lantern::archive
