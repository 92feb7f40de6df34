// The block scrambler shared by the game's data files and the save files.
// It XORs a block with generator output in up to three passes (each its own
// inverse) and computes or verifies a one-byte sum. The generator, strides and
// XOR derivation are described in docs/formats/scramble.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lantern {

class Reporter;

enum class ChecksumMode : int {
  Store = -1,   // compute the sum of the plain bytes into the slot, then scramble
  None = 0,
  Verify = 1,   // after the passes, compare the sum of the bytes with the slot
};

// Works in place on buffer[start, end). With at least one seed and all seeds
// 0 the block is plain: nothing is done. Returns false only when a
// verification failed; the notice naming `displayName` has then been shown and
// the caller must end the load (exit status 1). A range outside the buffer is
// clamped to it. At most three seeds are used.
bool ScrambleBlock(std::string_view displayName, std::span<uint8_t> buffer, size_t start, size_t end,
                   std::span<const uint8_t> seeds, ChecksumMode mode, uint8_t& checksum, Reporter* reporter);

// ScrambleBlock without a checksum mode, returning the sum (modulo 256) of
// the block as the passes leave it: the plain bytes when unscrambling. Where
// it can, the sum is taken in the same sweep over memory as the passes, so a
// reader that verifies a checksum later need not read the block again. 0 when
// the block is plain and nothing was done.
uint8_t UnscrambleBlockSummed(std::span<uint8_t> buffer, size_t start, size_t end, std::span<const uint8_t> seeds);

// The notice of a block whose checksum does not match, naming `displayName`
// (the load must then end with exit status 1).
void ReportDamagedBlock(std::string_view displayName, Reporter* reporter);

// The sum of the bytes modulo 256.
uint8_t ByteSum(std::span<const uint8_t> bytes);

}  // namespace lantern
