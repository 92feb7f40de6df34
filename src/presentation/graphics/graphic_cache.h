// The graphic cache: map, tile and character images loaded once per file
// name and shared by every user, each cut into equal cells. Users keep an
// entry number (looked up by name) and a cell number; cell 0 is the whole
// image, cells 1 … across·down the cells in row-major order. Entries live
// until the whole cache is cleared.
//
// Also the uncached loader for images whose handles belong to the caller
// (window skins, cursors), and the one reading step every image loader
// shares (safe names, the file layer, decoding).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

struct Runtime;
class Renderer;

struct GraphicCache {
  std::map<std::string, int32_t, std::less<>> names;  // exact byte string → entry, in name order
  std::vector<std::vector<int>> handles;               // [entry][0 whole image, 1… cells]
  std::vector<std::array<int32_t, 2>> cellCounts;      // [entry] = {across, down}

  // Entry number of `name`, or −1.
  int32_t Entry(std::string_view name) const;
  // The handle of cell `cell` of entry `entry`; −1 when either is outside.
  int Handle(int32_t entry, int32_t cell) const;
  int32_t EntryCount() const { return static_cast<int32_t>(handles.size()); }
};

// Mode value of LoadGraphic: `across` and `down` are a cell's width and
// height in pixels; any other value means they are counts.
inline constexpr int32_t kCellPixels = 1;

// Loads `name` (relative to Data) into the cache unless it is there: true on
// success or when nothing needed loading, false (with its message box) when
// the file is missing, unsafe or cannot be decoded.
bool LoadGraphic(Runtime& rt, std::string_view name, int32_t across, int32_t down, int32_t mode);

// Reads every entry again, in name order, with its stored cell counts; false
// (with its message box) at the first file that fails, leaving later entries.
bool ReLoadGraphic(Runtime& rt);

// Deletes every handle of every entry and empties the cache.
void ClearGraphicCache(Runtime& rt);

// One image whose handles belong to the caller: the whole-image handle, or
// −1 (an empty name gives −1 silently; a failed file shows its box). With
// `cells` given and across > 1 or down > 1, `cells` is replaced by the whole
// image followed by its cells (counts); otherwise it is left untouched.
int LoadGraphicSP(Runtime& rt, std::string_view name, int32_t across, int32_t down, std::vector<int>* cells);

// The shared reading step: reads `name` (relative to Data) through the file
// layer and decodes it into a new graphic; −1 when the name is unsafe, the
// file is missing or it does not decode. Shows no message.
int ReadImageFile(Runtime& rt, std::string_view name);

// The data folder path as the messages show it: the game folder, "\Data\".
std::string DataFolderPath(const Runtime& rt);

// True when an image name may be opened: not absolute, no drive, UNC or
// device prefix, no ":" stream, and it stays inside the game folder once
// joined to "Data\".
bool IsSafeImageName(std::string_view name);

// Appends the cells of `whole` (across × down equal rectangles, row-major;
// remainders at the right and bottom belong to no cell) to `out`. Nothing
// when either count is below 1.
void CutIntoCells(Renderer& renderer, int whole, int32_t across, int32_t down, std::vector<int>& out);

}  // namespace lantern
