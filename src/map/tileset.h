// Tilesets (BasicData\TileSetData.dat): the images map tiles are cut from
// and each tile's tag and attribute bits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lantern {

class FileLayer;
class Reporter;

struct Tileset {
  std::string name;
  std::string baseImage;
  std::array<std::string, 7> autotiles;
  uint8_t separator = 0xFF;  // kept so that a file is written back as read
  std::vector<uint8_t> tags;
  uint8_t secondSeparator = 0xFF;
  std::vector<uint32_t> attributes;
};

struct TilesetFile {
  std::array<uint8_t, 10> head{};  // seeds at 0, 3, 9; checksum at 2
  uint8_t version = 0xD0;          // 0xCF: one-byte attributes, 0xD0: four-byte
  std::vector<Tileset> tilesets;
};

inline constexpr std::string_view kTilesetFile = "BasicData\\TileSetData.dat";

// Tile index of a layer's tile number: base tile n (below 100000) is n + 8;
// group n / 100000 (the empty cell, the seven autotiles) is n / 100000 − 1.
inline int32_t TileIndex(int32_t tile) { return tile < 100000 ? tile + 8 : tile / 100000 - 1; }

enum class TilesetParse { Ok, BadVersion, BadEnd, Damaged, Tampered };

// Reads a whole file image; `badSeparators` counts tilesets whose first
// separator was not 0xFF (reading goes on).
TilesetParse ParseTilesets(std::span<uint8_t> file, TilesetFile& out, int& badSeparators, Reporter* notices);
std::vector<uint8_t> WriteTilesets(const TilesetFile& file);

// Loads the game's tileset file with its message boxes. False when it was
// not read to its end marker; `fatalExit` on a checksum failure.
bool LoadTilesets(const FileLayer& files, Reporter& reporter, TilesetFile& out, bool& fatalExit);

}  // namespace lantern
