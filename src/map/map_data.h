// Map files: the header, three tile layers and the map events with their
// pages, as read from a map file named by the system database.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/command.h"

namespace lantern {

class FileLayer;
class Reporter;

struct PageCondition {
  uint8_t op = 0;  // bit 0: in use; upper four bits: the comparison
  int32_t left = 0, right = 0;
};

struct EventPage {
  int32_t tile = -1;          // -1: the page shows a character image
  std::string graphic;
  uint8_t direction = 2, pattern = 1, opacity = 255, blend = 0;
  uint8_t trigger = 0;
  std::array<PageCondition, 4> conditions{};
  MoveRoute route;            // movement settings and the route
  CommandList commands;
  std::vector<uint8_t> trailer;  // shadow number, touch widening x and y, more kept
};

struct MapEvent {
  int32_t reserved = 0;  // the int32 before the number, kept as read
  int32_t number = 0;
  std::string name;
  int32_t x = 0, y = 0;
  std::vector<EventPage> pages;  // at least one
  std::vector<uint8_t> extra;
  int32_t fileIndex = 0;  // position in the file; the writer keeps that order (stable)
};

struct MapData {
  std::string header;  // Shift-JIS; "なし" before a file is read
  int32_t tileset = 0;
  int32_t width = 20, height = 15;
  std::array<std::vector<int32_t>, 3> layers;  // [layer][x * height + y]
  std::vector<MapEvent> events;                // sorted by event number, file order kept
  std::array<uint8_t, 20> head{};              // the 20 leading bytes (seeds, checksum)
  int32_t reserved = 0;                        // the int32 at offset 20

  int32_t Tile(int layer, int x, int y) const {
    return layers[layer].empty() ? 100000 : layers[layer][static_cast<size_t>(x) * height + y];
  }
};

inline constexpr int32_t kMaxMapSide = 10000;
/// Tiles of one map (width × height): beyond this a map counts as damaged.
inline constexpr int64_t kMaxMapTiles = int64_t{2048} * 2048;
inline constexpr int32_t kMaxMapString = 512;

enum class MapParse { Ok, BadMark, Damaged, Tampered };

// Reads a whole map file image (unscrambled in place when seeded). A file
// that runs short or whose counts lie is Damaged; the record is then reset.
MapParse ParseMapFile(std::span<uint8_t> file, std::string_view displayName, MapData& out, Reporter* notices);

// The file image of a map (plain when its head's seeds are 0).
std::vector<uint8_t> WriteMapFile(const MapData& map);

// Reads the map file `fileName` (relative to Data) into `out`; message boxes
// for a missing or damaged file. False when it was not read (record reset).
// `fatalExit` is set when a checksum failure must end the program.
bool LoadMapFile(const FileLayer& files, Reporter& reporter, MapData& out, std::string_view fileName,
                 bool& fatalExit);

}  // namespace lantern
