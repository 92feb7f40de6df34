// The compressed-block format of packed archives: a 9-byte header (decoded
// size, encoded size including the header, escape byte) followed by literal
// bytes and escape-introduced back-references. See docs/formats/archive.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lantern::archive {

// Largest decoded size we accept; larger claims are treated as damage.
inline constexpr uint32_t kMaxDecodedSize = 1u << 30;

// Decodes `block` into `out` (resized to the decoded size). On damage — a
// short block, sizes that lie, a back-reference that reaches before the
// output start or past its end — returns false with `error` saying which,
// and never allocates more than the block can really produce.
bool DecodeBlock(std::span<const uint8_t> block, std::vector<uint8_t>& out, std::string* error);

// Compresses `data` into one block that DecodeBlock restores (hash-chain
// match finder, escape byte = the least frequent byte). The result may be
// larger than `data`; callers then store the data uncompressed.
std::vector<uint8_t> EncodeBlock(std::span<const uint8_t> data);

}  // namespace lantern::archive
