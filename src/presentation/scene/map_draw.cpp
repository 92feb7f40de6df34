/*
 * Draws the map scene each frame. DrawMapScene builds the drawing state if needed, sets the shaken
 * camera and the animation tick, then draws the tiles of the below class. It then draws characters
 * sorted into 8-pixel bands, with each row of row-ordered tiles placed between them, and finishes
 * with the tiles of the above class and the fog. Tile images are reloaded only when the map's
 * image names change. Autotiles are composed into whole-tile graphics once and cached by image,
 * frame and variant. BuildMapDrawing resets everything and precomputes each tile index's draw
 * class from the map attributes.
 */
#include "presentation/scene/map_draw.h"

#include <algorithm>

#include "map/map_state.h"
#include "map/tile_queries.h"
#include "platform/text.h"
#include "presentation/graphics/graphic_cache.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Both ranges start at -1 so that a tile partly scrolled in from the top or left is still drawn.
constexpr int kFirstRow = -1, kLastRow = 15;     // screen rows of passes 0 and 2
constexpr int kFirstColumn = -1, kLastColumn = 20;
// Characters are sorted into bands of 8 screen pixels, so one tile of T pixels covers T/8 bands.
constexpr int32_t kBandPixels = 8;

// Keeps the remainder in 0 … m−1 even for negative a, e.g. Mod(-1, 20) = 19, which lets looping
// maps wrap to the far side.
int32_t Mod(int32_t a, int32_t m) {
  int32_t r = a % m;
  return r < 0 ? r + m : r;
}

void LoadTileImages(Runtime& rt, TileDrawRecord& rec) {
  const MapState& map = rt.map;
  // Returns early while the names are unchanged. Otherwise the composed tiles are built from the
  // old images, so they are deleted before anything is reloaded.
  if (rec.namesLoaded && rec.baseName == map.baseImage && rec.autotileNames == map.autotileImages) return;
  rec.composed.Release(rt.renderer);
  rec.namesLoaded = true;
  rec.baseName = map.baseImage;
  rec.autotileNames = map.autotileImages;
  const int32_t t = rt.tileSize;
  LoadGraphic(rt, rec.baseName, t, t, kCellPixels);
  // Handle 1 is the base image's first cell. Its size is used for every cell, and tile n is drawn
  // from handle n + 1.
  rec.baseEntry = rt.graphicCache.Entry(rec.baseName);
  const GraphicSize baseCell = rt.renderer.SizeOf(rt.graphicCache.Handle(rec.baseEntry, 1));
  rec.baseCellWidth = baseCell.width;
  rec.baseCellHeight = baseCell.height;
  for (size_t k = 0; k < rec.autotileNames.size(); ++k) {
    const std::string& name = rec.autotileNames[k];
    LoadGraphic(rt, name, t / 2, t / 2, kCellPixels);
    const int32_t entry = rt.graphicCache.Entry(name);
    rec.autotileEntries[k] = entry;
    // Handle 0 is used as the whole image. For example, a 96-pixel-wide autotile image at T = 32
    // gives 3 frames, and a missing entry gives 0.
    rec.autotileFrames[k] = entry < 0 ? 0 : rt.renderer.SizeOf(rt.graphicCache.Handle(entry, 0)).width / t;
    const GraphicSize quarter = rt.renderer.SizeOf(rt.graphicCache.Handle(entry, 1));
    rec.quarterWidth[k] = quarter.width;
    rec.quarterHeight[k] = quarter.height;
    // Missing, or narrower than a tile: no frame to show, so never drawn.
    rec.autotilePresent[k] = !name.empty() && entry >= 0 && rec.autotileFrames[k] >= 1;
  }
}

// Draws `handle`, a cell of w × h pixels, whole with its top-left corner at
// (x, y), at the draw scale.
inline void DrawCell(Renderer& r, int handle, int x, int y, int w, int h, int scale) {
  // A negative handle names no cell, so nothing is drawn.
  if (handle < 0) return;
  // At scale 1 the cell is copied at its own size. Otherwise both corners are multiplied, e.g. x =
  // 10, w = 16 at scale 2 covers 20 … 52.
  if (scale == 1) r.DrawRect(x, y, 0, 0, w, h, handle, true);
  else r.DrawStretched(x * scale, y * scale, (x + w) * scale, (y + h) * scale, handle, true);
}

// The cells of autotile number n's four quarters in frame f: each digit picks
// a variant (two quarter rows); digits past the image's rows name cells it
// does not have, which draw nothing.
std::array<GraphicPiece, 4> AutotileQuarters(const GraphicCache& cache, int32_t entry, int32_t frames, int32_t f,
                                             int32_t n, int32_t half) {
  // The four digits of n mod 100000, e.g. n = 101234 gives a = 1, b = 2, c = 3, d = 4.
  const int32_t a = (n % 100000) / 1000, b = (n % 1000) / 100, c = (n % 100) / 10, d = n % 10;
  // Each quarter row holds 2·frames cells, and frame f sits at columns 2f and 2f+1. Top quarters
  // come from even rows 2a and 2b, bottom quarters from odd rows 2c+1 and 2d+1, and the +1 skips
  // handle 0.
  return {GraphicPiece{cache.Handle(entry, 2 * f + 4 * frames * a + 1), 0, 0},
          GraphicPiece{cache.Handle(entry, 2 * f + 4 * frames * b + 2), half, 0},
          GraphicPiece{cache.Handle(entry, 2 * frames * (2 * c + 1) + 2 * f + 1), 0, half},
          GraphicPiece{cache.Handle(entry, 2 * frames * (2 * d + 1) + 2 * f + 2), half, half}};
}

// Draws autotile number n of image `image` in frame f at (x, y): the composed
// tile when there is one, otherwise its quarters.
void DrawAutotile(Runtime& rt, TileDrawRecord& rec, size_t image, int32_t f, int32_t n, int x, int y) {
  const int32_t t = rt.tileSize, scale = rt.drawScale;
  // The image goes in the top byte and the frame from bit 20 up. The variant (n mod 100000, below
  // 2^17) goes in the low 20 bits, so the three fields do not overlap.
  const uint64_t key = (uint64_t{image} << 56) | (uint64_t{static_cast<uint32_t>(f)} << 20) |
                       static_cast<uint32_t>(n % kAutotileBase);
  const int32_t qw = rec.quarterWidth[image], qh = rec.quarterHeight[image];
  // Quarters larger than T/2 overlap one another, drawn in turn: not composed.
  const bool composable = qw == t / 2 && qh == t / 2;
  // When the quarters are not exactly T/2, the cache is not consulted, and the code falls through
  // to drawing quarters.
  auto it = composable ? rec.composed.graphics.find(key) : rec.composed.graphics.end();
  int handle = -1;
  if (it != rec.composed.graphics.end()) {
    handle = it->second;
  } else if (composable && rec.composed.graphics.size() < kMaxComposedAutotiles) {
    const auto quarters = AutotileQuarters(rt.graphicCache, rec.autotileEntries[image], rec.autotileFrames[image], f,
                                           n, t / 2);
    handle = rt.renderer.ComposeGraphic(t, t, quarters);
    rec.composed.graphics.emplace(key, handle);
  }
  if (handle >= 0) {
    DrawCell(rt.renderer, handle, x, y, t, t, scale);
    return;
  }
  // Fallback path: each quarter is drawn at its offset within the tile, using the image's own
  // quarter size.
  for (const GraphicPiece& q : AutotileQuarters(rt.graphicCache, rec.autotileEntries[image],
                                                rec.autotileFrames[image], f, n, t / 2))
    DrawCell(rt.renderer, q.handle, x + q.x, y + q.y, qw, qh, scale);
}

void ReportBadTile(Runtime& rt, int32_t n, int layer, int32_t x, int32_t y) {
  std::string text = SystemText("タイル番号が異常です=>%d 位置(Layer%d X:%d Y:%d)");
  // Each "%d" is replaced in turn by the tile number, the layer, the map column and the map row.
  for (int32_t v : {n, static_cast<int32_t>(layer), x, y}) text.replace(text.find("%d"), 2, std::to_string(v));
  if (rt.reporter) rt.reporter->MessageBox("Error!", text);
  // Ends the program as any fatal error does: Game.ini is still written.
  rt.frame.runState = -1;
  rt.fatalExitStatus = 1;
}

}  // namespace

void ComposedAutotiles::Release(Renderer& renderer) {
  // Only non-negative entries were made as graphics, so only those are deleted. Clearing the map
  // lets later frames compose again.
  for (const auto& [key, handle] : graphics)
    if (handle >= 0) renderer.DeleteGraphic(handle);
  graphics.clear();
}

uint8_t DrawClassOf(const std::vector<uint32_t>& attributes, int32_t index) {
  // An index outside the attribute list draws with the tiles below.
  if (index < 0 || static_cast<size_t>(index) >= attributes.size()) return kDrawBelow;
  const uint32_t a = attributes[static_cast<size_t>(index)];
  // The row-order bit wins over the upper bit, so an attribute with both bits set is drawn by row.
  return (a & kAttrRowOrder) ? kDrawByRow : (a & kAttrUpper) ? kDrawAbove : kDrawBelow;
}

bool DrawTiles(Runtime& rt, int pass, int32_t row) {
  TileDrawRecord& rec = rt.mapDraw.tiles;
  LoadTileImages(rt, rec);
  const MapData& data = rt.map.data;
  const int32_t w = data.width, h = data.height;
  // An empty map draws nothing but is not an error.
  if (w <= 0 || h <= 0) return true;
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  const int32_t t = rt.tileSize, scale = rt.drawScale;
  const int32_t cx = rec.cameraX, cy = rec.cameraY;
  int32_t firstRow = kFirstRow, lastRow = kLastRow;
  if (pass == kDrawByRow) {
    // j is the map row's screen row relative to the camera's top row. For example, row 12 with cy
    // = 320 and T = 32 gives j = 2.
    const int64_t j = int64_t{row} - cy / t;
    // Rows from 16 down lie below the screen. The lower limit keeps the conversion to int32 in
    // range.
    if (j >= 16 || j < INT32_MIN / 2) return true;
    firstRow = lastRow = static_cast<int32_t>(j);
  }
  Renderer& r = rt.renderer;
  // Tiles are drawn opaque, at full brightness of the blend.
  r.SetBlendMode(BlendMode::None, 255);
  const GraphicCache& cache = rt.graphicCache;
  const std::vector<uint8_t>& classes = rec.drawClass;
  // Reads the draw classes precomputed by BuildMapDrawing. An index outside the list counts as
  // below.
  auto classOf = [&classes](int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < classes.size() ? classes[static_cast<size_t>(index)]
                                                                     : uint8_t{kDrawBelow};
  };
  const int32_t f0 = rec.tick;
  for (int32_t j = firstRow; j <= lastRow; ++j) {
    const int32_t mapRow = cy / t + j;
    // Non-looping maps skip rows outside the map. Looping maps wrap them with Mod.
    if (!rt.map.loopY && (mapRow < 0 || mapRow >= h)) continue;
    // y is the row's screen position, e.g. cy = 40 and T = 32 put row j = 0 at y = -8.
    const int32_t my = Mod(mapRow, h), y = j * t - cy % t;
    for (int layer = 0; layer < 3; ++layer) {
      const std::vector<int32_t>& tiles = data.layers[static_cast<size_t>(layer)];
      // A layer shorter than the map is skipped whole.
      if (tiles.size() < cells) continue;
      for (int32_t i = kFirstColumn; i <= kLastColumn; ++i) {
        const int32_t mapColumn = cx / t + i;
        if (!rt.map.loopX && (mapColumn < 0 || mapColumn >= w)) continue;
        // Layers are stored column by column: the index is column·h + row.
        const int32_t n = tiles[static_cast<size_t>(Mod(mapColumn, w)) * h + my];
        const int32_t x = i * t - cx % t;
        // A negative tile number ends the program. The false return stops every later pass of this
        // frame.
        if (n < 0) {
          ReportBadTile(rt, n, layer, mapColumn, mapRow);
          return false;
        }
        // Numbers below 100000 are base tiles. The class is read at index n + 8 and the cell at
        // handle n + 1.
        if (n < kAutotileBase) {
          if (classOf(n + 8) == pass)
            DrawCell(r, cache.Handle(rec.baseEntry, n + 1), x, y, rec.baseCellWidth, rec.baseCellHeight, scale);
          continue;
        }
        // k is the autotile group, e.g. n = 234567 gives k = 2. Groups 2 … 8 use images 0 … 6, and
        // the class is read at index k − 1.
        const int32_t k = n / kAutotileBase;
        if (n >= kLastAutotileNumber || k == 1 || classOf(k - 1) != pass) continue;
        const size_t image = static_cast<size_t>(k - 2);
        if (!rec.autotilePresent[image]) continue;
        // autotilePresent guarantees at least one frame, so the modulo never divides by zero.
        DrawAutotile(rt, rec, image, f0 % rec.autotileFrames[image], n, x, y);
      }
    }
  }
  return true;
}

void BuildDrawOrder(Runtime& rt, std::vector<DrawEntry>& out) {
  out.clear();
  const MapState& map = rt.map;
  DrawList& list = rt.mapDraw.list;
  // perTile is the number of bands per tile, e.g. T = 32 gives 4, and a 20-row map then has 80
  // bands.
  const int32_t t = rt.tileSize, perTile = t / kBandPixels, h = map.data.height;
  const int32_t bands = std::max(h, 0) * perTile;
  if (bands <= 0) return;
  // The storage is reallocated only when the band count changes. Each group has B + 1 slots
  // because a slot's index is its band + 1.
  if (list.bands != bands) {
    list.bands = bands;
    for (auto& g : list.groups) g.assign(static_cast<size_t>(bands) + 1, {});
  }
  // Clearing the slots keeps their capacity for the next frame.
  for (auto& g : list.groups)
    for (auto& slot : g) slot.clear();

  auto bandOf = [&](const Character& c) {
    // The character's fine Y relative to the camera is divided by 4 and offset by T. For example,
    // 256 at T = 32 gives key 96, which is band 12. On a looping map a negative key is wrapped
    // first.
    int64_t key = (int64_t{c.fineY} - map.cameraY) / 4 + t;
    if (map.loopY && key < 0) key = WrapInto(key, int64_t{h} * t);
    return static_cast<int32_t>((key / kBandPixels) % bands);
  };
  // Characters more than 17 tiles down are not entered.
  const int32_t highest = 17 * perTile;
  auto enter = [&](int group, int32_t band, int32_t entry) {
    // Band −1 lands in slot 0. Any band below that or above the limit is dropped.
    if (band > -2 && band <= highest) list.groups[static_cast<size_t>(group)][static_cast<size_t>(band + 1)].push_back(entry);
  };
  for (size_t i = 0; i < map.characters.size(); ++i) {
    const Character& c = map.characters[i];
    // The groups are emitted one after another, so pass-through characters all come before the
    // normal ones and aboveAll characters come last. Only group 1 is interleaved with tile rows.
    const int group = c.aboveAll ? 2 : c.passThrough ? 0 : 1;
    enter(group, bandOf(c), static_cast<int32_t>(i));
  }
  {
    // The player always gets a slot: bands below 1 become 0, and the band is reduced mod B instead
    // of being dropped.
    int64_t key = (int64_t{rt.player.fineY} - map.cameraY) / 4 + t;
    if (map.loopY && key < 0) key = WrapInto(key, int64_t{h} * t);
    int64_t band = key / kBandPixels;
    if (band < 1) band = 0;
    list.groups[1][static_cast<size_t>(band % bands) + 1].push_back(kPlayerSprite);
  }
  // Party member i is entered as kPartySprite − i, always in group 1.
  for (int i = 0; i < kPartyMembers; ++i) enter(1, bandOf(map.party.members[static_cast<size_t>(i)]), kPartySprite - i);

  // Where the row-ordered tile rows fall between the bands.
  const int32_t a = rt.mapDraw.tiles.cameraY;
  // phase picks the slot within each tile's perTile slots where a row of row-ordered tiles goes,
  // and offset fixes which map row that is. For example, a = 40 at T = 32 gives m = 8, offset 24
  // and phase 1. Slot s = 5 then gets row (40 + 24)/32 + 5/4 − 2 = 1.
  int32_t phase = 0, offset = 0;
  if (a >= 0) {
    const int32_t m = a % t;
    if (m > t / 2) {
      offset = t - m;
      // At T = 32 some residues move the row a whole tile later (offset + 32) and to a later
      // phase.
      if (t == 32 && m > 24) offset = 64 - m, phase = 2;
    } else if (m == 0) {
      if (t == 32) offset = 32, phase = 2;
    } else {
      offset = t - m, phase = 1;
    }
  } else {
    // Taken in 64 bits so that negating INT32_MIN cannot overflow.
    const int32_t m = static_cast<int32_t>((-int64_t{a}) % t);
    offset = m;
    if (m < t / 2) {
      if (t == 32) offset = m + 32, phase = m > 7 ? 3 : 2;
    } else {
      phase = 1;
    }
  }
  // Slots are scanned no further than the band count or 34T/16, e.g. 68 slots (17 tiles) at T =
  // 32.
  const int32_t last = std::min(bands, 34 * t / 16);
  for (int group = 0; group < 3; ++group) {
    const auto& slots = list.groups[static_cast<size_t>(group)];
    for (int32_t s = 0; s <= last && static_cast<size_t>(s) < slots.size(); ++s) {
      // A tile row is emitted before the characters of the same slot, so those characters draw
      // over it.
      if (group == 1 && s % perTile == phase)
        out.push_back({true, static_cast<int32_t>((int64_t{a} + offset) / t + s / perTile - 2)});
      for (int32_t e : slots[static_cast<size_t>(s)]) out.push_back({false, e});
    }
  }
}

void BuildMapDrawing(Runtime& rt) {
  MapDrawState& draw = rt.mapDraw;
  // Deleted before the reset, because assigning a fresh state drops the map of handles without
  // deleting the graphics.
  draw.tiles.composed.Release(rt.renderer);
  // The fresh record has namesLoaded false, so the next tile pass reloads every image.
  draw = MapDrawState{};
  draw.built = true;
  const std::vector<uint32_t>& attributes = rt.map.attributes;
  draw.tiles.drawClass.resize(attributes.size());
  for (size_t i = 0; i < attributes.size(); ++i) draw.tiles.drawClass[i] = DrawClassOf(attributes, static_cast<int32_t>(i));
  RebuildSprites(rt);
}

void RebuildMapDrawing(Runtime& rt) {
  // The cache is emptied first so that BuildMapDrawing and the next draw load the new map's images
  // afresh.
  ClearGraphicCache(rt);
  BuildMapDrawing(rt);
}

void DrawMapScene(Runtime& rt) {
  MapDrawState& draw = rt.mapDraw;
  if (!draw.built) BuildMapDrawing(rt);
  // A change in the number of map characters rebuilds the sprites before they are indexed below.
  if (draw.sprites.events.size() != rt.map.characters.size()) RebuildSprites(rt);
  Renderer& r = rt.renderer;
  DrawPanorama(rt);
  const MapState& map = rt.map;
  const int32_t t = rt.tileSize;
  TileDrawRecord& tiles = draw.tiles;
  // The map camera divided by 4 gives the pixel camera, e.g. 160 gives 40, minus the shake.
  tiles.cameraX = map.cameraX / 4 - ShakePixels(map.shakeX, t);
  tiles.cameraY = map.cameraY / 4 - ShakePixels(map.shakeY, t);
  // The autotile frame advances once every 20 map frames.
  tiles.tick = map.frameCounter / 20;
  // Order: tiles below, then the list of characters and row-ordered tiles, then tiles above, then
  // fog. A false from any tile pass ends the frame at once.
  if (!DrawTiles(rt, kDrawBelow, 0)) return;
  BuildDrawOrder(rt, draw.list.order);
  for (const DrawEntry& e : draw.list.order) {
    if (e.tileRow) {
      if (!DrawTiles(rt, kDrawByRow, e.value)) return;
      continue;
    }
    // Decodes the entry: kPlayerSprite is the player, a value of 0 or more is a map character, and
    // anything else is party member kPartySprite − value.
    CharacterSprite* sprite = e.value == kPlayerSprite ? &draw.sprites.player
                              : e.value >= 0           ? &draw.sprites.events[static_cast<size_t>(e.value)]
                                                       : &draw.sprites.party[static_cast<size_t>(kPartySprite - e.value)];
    UpdateAndDrawSprite(rt, *sprite);
  }
  if (!DrawTiles(rt, kDrawAbove, 0)) return;
  DrawFog(rt);
  // The renderer is left with no blending after the fog.
  r.SetBlendMode(BlendMode::None, 255);
}

}  // namespace lantern
