// Archive keys: the 12 bytes that every archive byte is exclusive-ored with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lantern::archive {

inline constexpr size_t kKeySize = 12;
using Key = std::array<uint8_t, kKeySize>;

// The key for a key string (Shift-JIS bytes, as the game's basic information
// yields it). At most the first 12 bytes count and the string ends at its
// first NUL byte. Nothing or an empty string gives the no-key key.
Key DeriveKey(std::optional<std::string_view> keyString);

// The fixed alternative key a reader tries when the game's key fails.
Key AlternativeKey();

// Exclusive-ors `bytes`, which sit at absolute archive offset `filePos`, with
// the key (its own inverse: scrambles and unscrambles).
void ApplyKey(std::span<uint8_t> bytes, uint64_t filePos, const Key& key);

}  // namespace lantern::archive
