// The byte layout of Game.dat, for the reader, tools and tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lantern {

// Everything Game.dat stores, as stored.
struct GameInfoFile {
  // Header bytes: scramble seeds at 0, 8 and 6 (all 0: plain body); the
  // others are kept as they are.
  std::array<uint8_t, 10> header = {};
  std::vector<int8_t> settingBytes;
  std::vector<std::string> strings;  // string 2 as stored (the key replaces it on load)
  std::vector<int16_t> numbers;
  std::string archiveKey;            // built from the two index tables
  uint8_t marker = 194;              // the format marker byte
  bool keyRead = false;              // the reader got as far as the key

  std::array<uint8_t, 3> Seeds() const { return {header[0], header[8], header[6]}; }
};

inline constexpr uint8_t kGameInfoMarker = 194;
// The longest stored string (length with its terminating zero) the reader
// accepts; longer ones mark the file as damaged.
inline constexpr int32_t kGameInfoMaxString = 512;

// Reads Game.dat; `bytes` is unscrambled in place. False when something lies
// outside the file (what was read before stays in `out`).
bool ReadGameInfoFile(std::span<uint8_t> bytes, GameInfoFile& out);

// Writes Game.dat in our layout: the sequential part, the two index tables,
// the marker, the key's bytes and four zero bytes; scrambled when a seed is
// non-zero. Empty (with `error` set) when the key's bytes would lie beyond
// the 64 KiB the tables can address.
std::vector<uint8_t> WriteGameInfoFile(const GameInfoFile& file, std::string* error = nullptr);

}  // namespace lantern
