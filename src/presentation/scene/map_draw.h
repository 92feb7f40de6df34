// Drawing the map scene: the panorama, the tiles below the characters, the
// characters interleaved with the row-ordered tiles from the top of the
// screen down, the tiles above everything, and the fog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "presentation/scene/panorama_fog.h"
#include "presentation/sprites/character_sprite.h"

namespace lantern {

struct Runtime;

// Draw classes of tile indexes.
enum TileDrawClass : uint8_t { kDrawBelow = 0, kDrawByRow = 1, kDrawAbove = 2 };

class Renderer;

// Autotiles composed from their four quarter cells: one graphic per image,
// animation frame and variant, made the first time a frame shows it, so a
// tile is one draw instead of four. −1 marks a tile that could not be made
// (drawn from its quarters instead).
struct ComposedAutotiles {
  std::unordered_map<uint64_t, int> graphics;
  // Deletes the graphics; called whenever the tile images change.
  void Release(Renderer& renderer);
};

// What the tile drawer keeps between frames.
struct TileDrawRecord {
  bool namesLoaded = false;
  std::string baseName;
  std::array<std::string, 7> autotileNames;
  int32_t baseEntry = -1;
  std::array<int32_t, 7> autotileEntries{-1, -1, -1, -1, -1, -1, -1};
  std::array<int32_t, 7> autotileFrames{};  // animation frames (image width ÷ T)
  std::array<bool, 7> autotilePresent{};    // loaded with at least one frame
  // Cell sizes in pixels: T and T/2 unless an image's size is not a multiple
  // of them, when its cells come out larger and are drawn whole all the same.
  int32_t baseCellWidth = 0, baseCellHeight = 0;
  std::array<int32_t, 7> quarterWidth{}, quarterHeight{};
  std::vector<uint8_t> drawClass;           // per tile index
  int32_t cameraX = 0, cameraY = 0;         // pixels, shake subtracted
  int32_t tick = 0;                         // animation tick
  ComposedAutotiles composed;
};

// The entries the draw list hands out, in order: a character (≥ 0 a map
// character, −10 the player, −11 − i party member i) or a map row of
// row-ordered tiles.
struct DrawEntry {
  bool tileRow = false;
  int32_t value = 0;
};

// The draw list's storage, kept to avoid allocating every frame.
struct DrawList {
  int32_t bands = 0;                                    // B
  std::array<std::vector<std::vector<int32_t>>, 3> groups;  // [group][band + 1] entries
  std::vector<DrawEntry> order;                          // this frame's entries in drawing order
};

// The scene's drawing state of the current map: rebuilt after every change
// to another map and after a loaded game.
struct MapDrawState {
  bool built = false;
  TileDrawRecord tiles;
  ImageLayer panorama, fog;
  SpriteSet sprites;
  DrawList list;
};

// Tile number limits of the map layers.
inline constexpr int32_t kAutotileBase = 100000;
inline constexpr int32_t kLastAutotileNumber = 900000;  // group 9 has no image: never drawn
// Composed autotiles kept at most (16 MiB at T = 32); tiles beyond draw from
// their quarters.
inline constexpr size_t kMaxComposedAutotiles = 4096;

// Draws the whole map scene into the current target.
void DrawMapScene(Runtime& rt);

// Draws the tiles of draw class `pass` (0 and 2: every visible row; 1: map
// row `row` only). False when a negative tile number ended the program.
bool DrawTiles(Runtime& rt, int pass, int32_t row);

// After a change to another map (or a loaded game): empties the graphic
// cache and rebuilds the tile record, the image layers and the sprites.
void RebuildMapDrawing(Runtime& rt);

// Builds the drawing records of the current map without touching the cache
// (the first frame of a map that no change announced).
void BuildMapDrawing(Runtime& rt);

// Draw class of tile index `index` from an attribute list (0 beyond it).
uint8_t DrawClassOf(const std::vector<uint32_t>& attributes, int32_t index);

// Builds the draw list of this frame and returns its entries in order.
void BuildDrawOrder(Runtime& rt, std::vector<DrawEntry>& out);

}  // namespace lantern
