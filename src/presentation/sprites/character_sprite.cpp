/*
 * Keeps map character sprites in step with their characters and draws them. Each frame,
 * BringUpToDate finds the character and reloads its sheet when the graphic changes. It also
 * refreshes the shadow, picks the cell for direction and pattern, and works out screen
 * coordinates, which UpdateAndDrawSprite then culls and draws. The shadow is drawn before the
 * sprite. RebuildSprites replaces the whole sprite set in a fixed order: player, party members,
 * then events by index.
 */
#include "presentation/sprites/character_sprite.h"

#include <algorithm>

#include "data/database.h"
#include "data/game_info.h"
#include "map/characters.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "presentation/graphics/graphic_cache.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

constexpr int32_t kAboveAllPriority = 999;
constexpr uint8_t kNoShadow = 255;

int32_t WalkPatterns(const Runtime& rt) { return rt.gameInfo.Setting(kSettingWalkPatterns) == 5 ? 5 : 3; }
bool ShadowsOn(const Runtime& rt) { return rt.gameInfo.Setting(kSettingShadows) == 1; }

// Adds `period` while `v` is negative (in one step).
int32_t WrapNegative(int32_t v, int32_t period) {
  if (v >= 0 || period <= 0) return v;
  int32_t r = v % period;
  return r < 0 ? r + period : r;
}

// Step 1: a change of graphic number or file name loads the new sheet.
// Returns true when a file sheet was (re)loaded.
bool UpdateSheet(Runtime& rt, CharacterSprite& s, const Character& c) {
  // Reloads only when the tile or the file name differs from the last one seen.
  if (c.tile == s.lastTile && c.graphic == s.lastName) return false;
  s.lastTile = c.tile;
  s.lastName = c.graphic;
  const int32_t t = rt.tileSize;
  if (c.tile >= 0) {
    const std::string& image = rt.map.baseImage;
    LoadGraphic(rt, image, t, t, kCellPixels);
    s.sheetEntry = rt.graphicCache.Entry(image);
    // Cell indexes start at 1, because index 0 is the whole sheet, as the size queries below use.
    // The tile path returns false, so the shadow is not forced to reload.
    s.cell = c.tile + 1;
    s.cellWidth = s.cellHeight = t;
    s.anchorHalfWidth = t / 2;
    s.anchorHeight = t;
    return false;
  }
  const int32_t patterns = WalkPatterns(rt);
  SheetLayout layout = SheetLayoutFor(c.graphic, patterns, c.eightDirectionGraphics);
  s.sheetType = layout.type;
  s.columns = layout.columns;
  // An empty name clears both sheet and shadow but still reports a reload, so UpdateShadow runs.
  if (c.graphic.empty()) {
    s.sheetEntry = s.shadowEntry = -1;
    return true;
  }
  const bool single = s.sheetType == kSheetSingle;
  s.sheetEntry = -1;
  // A single sheet loads as one cell, and the others load as columns × 4 rows. If loading fails,
  // sheetEntry stays -1 and the sprite draws nothing.
  if (!LoadGraphic(rt, c.graphic, single ? 1 : s.columns, single ? 1 : 4, 0)) return true;
  s.sheetEntry = rt.graphicCache.Entry(c.graphic);
  GraphicSize size = rt.renderer.SizeOf(rt.graphicCache.Handle(s.sheetEntry, 0));
  // The cell size is the whole sheet divided by the grid, e.g. 288 px over 6 columns gives 48.
  s.cellWidth = single ? size.width : size.width / std::max(s.columns, 1);
  s.cellHeight = single ? size.height : size.height / 4;
  s.anchorHalfWidth = s.cellWidth / 2;
  s.anchorHeight = s.cellHeight;
  if (single) s.cell = 1;
  return true;
}

// Step 2: the shadow image, when the sheet was reloaded or the shadow
// number changed.
void UpdateShadow(Runtime& rt, CharacterSprite& s, Character& c, bool sheetReloaded) {
  // Nothing is done unless the sheet was reloaded or the shadow number changed while a graphic is
  // set.
  if (!sheetReloaded && (c.shadow == c.lastLoadedShadow || c.graphic.empty())) return;
  c.lastLoadedShadow = c.shadow;
  const int32_t patterns = WalkPatterns(rt);
  // Eight-direction sheets have twice the columns, e.g. 3 patterns give 6 columns.
  s.shadowColumns = c.eightDirectionGraphics ? 2 * patterns : patterns;
  s.shadowEntry = -1;
  if (c.shadow == kNoShadow || !ShadowsOn(rt)) return;
  // The shadow file name is read from system database type 9 for the shadow number.
  std::string name = GetText(rt.databases.system, 9, c.shadow, 0, rt.databases.errors);
  if (name.empty() || !LoadGraphic(rt, name, s.shadowColumns, 4, 0)) return;
  s.shadowEntry = rt.graphicCache.Entry(name);
  GraphicSize size = rt.renderer.SizeOf(rt.graphicCache.Handle(s.shadowEntry, 0));
  s.shadowHalfWidth = size.width / std::max(s.shadowColumns, 1) / 2;
  s.shadowHeight = size.height / 4;
}

// Step 3: the cell for direction and pattern (file sheets of types 0–2).
void ChooseCell(Runtime& rt, CharacterSprite& s, const Character& c) {
  // Tiles and single-image sheets keep the cell chosen in UpdateSheet.
  if (c.tile >= 0 || s.sheetType == kSheetSingle) return;
  const int32_t d = c.direction, p = c.pattern, cols = s.columns, shadowCols = s.shadowColumns;
  bool moving = false;
  if (s.sheetType == kSheetStanding || s.sheetType == kSheetDouble) {
    const bool now = !c.AtRest(rt.tileSize);
    // OR-ing with last frame's value keeps the moving cell for one extra frame after the character
    // comes to rest.
    moving = now || s.wasMoving;
    s.wasMoving = now;
  }
  int32_t first = 0;
  // Even directions 2, 4, 6, 8 map to rows 0–3. With 4 columns, d=6 gives row 2 and first cell 9.
  // Odd directions use the second half of a row: 1 and 3 give rows 0 and 1, and 7 and 9 give rows
  // 2 and 3.
  if (!c.eightDirectionGraphics || d % 2 == 0) {
    const int32_t row = (d - 2) / 2;
    first = row * cols + 1;
    s.shadowCell = row * shadowCols + p + 1;
  } else {
    const int32_t row = d < 5 ? (d - 1) / 2 : (d - 3) / 2;
    first = row * cols + cols / 2 + 1;
    s.shadowCell = row * shadowCols + shadowCols / 2 + p + 1;
  }
  switch (s.sheetType) {
    // The first cell of a row is the standing pose, and walking frames follow it.
    case kSheetStanding: s.cell = first + (moving ? p + 1 : 0); break;
    // The moving offset equals the pattern count in both layouts: 3 patterns give 6 columns and
    // offset 3 for four directions, or 12 columns and offset 3 for eight.
    case kSheetDouble: s.cell = first + p + (moving ? (c.eightDirectionGraphics ? cols / 4 : cols / 2) : 0); break;
    default: s.cell = first + p; break;
  }
}

// Step 6: the blend mode for the sprite's opacity and blend at `divisor`.
void ApplyBlend(Renderer& r, const CharacterSprite& s, bool halfHidden, int32_t divisor) {
  // A half-hidden sprite is drawn at a third of its opacity, e.g. 255 gives 85.
  const int32_t alpha = s.opacity / divisor;
  switch (s.blend) {
    case 0:
      // Plain copying is used only when the sprite is fully opaque and not half-hidden.
      if (s.opacity == 255 && !halfHidden) r.SetBlendMode(BlendMode::None, 255);
      else r.SetBlendMode(BlendMode::Alpha, alpha);
      break;
    case 1: r.SetBlendMode(BlendMode::Add, alpha); break;
    case 2: r.SetBlendMode(BlendMode::Subtract, alpha); break;
    case 3: r.SetBlendMode(BlendMode::Multiply, alpha); break;
    default: break;  // other values keep the blend mode as it was
  }
}

// A rectangle (x1, y1)–(x2, y2) at draw scale 1, drawn at the draw scale.
void DrawScaled(Renderer& r, int scale, int handle, int x1, int y1, int x2, int y2) {
  if (scale == 1) r.DrawStretched(x1, y1, x2, y2, handle, true);
  else r.DrawStretched(x1 * scale, y1 * scale, x2 * scale, y2 * scale, handle, true);
}

// A strip (rows `top` … `top + rows` of the cell) drawn with its top-left
// corner at (x, y).
void DrawStrip(Renderer& r, int scale, int cell, int top, int rows, int x, int y) {
  GraphicSize size = r.SizeOf(cell);
  if (rows <= 0) return;
  if (scale == 1) {
    r.DrawRect(x, y, 0, top, size.width, rows, cell, true);
    return;
  }
  // Above scale 1 a temporary graphic is cut, clamped to the cell height, stretched, and deleted
  // again.
  int strip = r.DeriveGraphic(0, std::max(top, 0), size.width, std::min(rows, size.height - std::max(top, 0)), cell);
  if (strip < 0) return;
  r.DrawStretched(x * scale, y * scale, (x + size.width) * scale, (y + rows) * scale, strip, true);
  r.DeleteGraphic(strip);
}

}  // namespace

SheetLayout SheetLayoutFor(std::string_view name, int32_t patterns, bool eightDirections) {
  // The suffix tests run in order. The single-image test comes after the halving for four
  // directions, so it always keeps 1 column. With 3 patterns, four-direction columns are 3, 4 or
  // 6.
  SheetLayout l{kSheetNormal, 2 * patterns};
  auto has = [&name](const char* a, const char* b) {
    return name.find(a) != std::string_view::npos || name.find(b) != std::string_view::npos;
  };
  if (has("T.png", "T.PNG")) l = {kSheetStanding, 2 * patterns + 2};
  if (has("TX.png", "TX.PNG")) l = {kSheetDouble, 4 * patterns};
  if (!eightDirections) l.columns /= 2;
  if (has("$.png", "$.PNG")) l = {kSheetSingle, 1};
  return l;
}

ScreenPoint CharacterScreenPosition(const MapState& map, const Character& c, int tileSize) {
  // Fine coordinates are quarter pixels, and 64-bit arithmetic keeps the subtraction from
  // overflowing. The point is the bottom centre of the character's tile.
  return {static_cast<int32_t>((int64_t{c.fineX} - map.cameraX) / 4 + tileSize / 2),
          static_cast<int32_t>((int64_t{c.fineY} - map.cameraY) / 4 + tileSize)};
}

Character* SpriteCharacter(Runtime& rt, int32_t who) {
  if (who == kPlayerSprite) return &rt.player;
  std::vector<Character>& list = rt.map.characters;
  // Non-negative values index events, party members count down from kPartySprite, and anything out
  // of range gives null.
  if (who >= 0) return static_cast<size_t>(who) < list.size() ? &list[static_cast<size_t>(who)] : nullptr;
  const int32_t member = kPartySprite - who;
  if (member >= 0 && member < kPartyMembers) return &rt.map.party.members[static_cast<size_t>(member)];
  return nullptr;
}

namespace {

// Steps 1–4: everything but the drawing.
Character* BringUpToDate(Runtime& rt, CharacterSprite& s) {
  Character* c = SpriteCharacter(rt, s.who);
  if (!c) return nullptr;
  const bool reloaded = UpdateSheet(rt, s, *c);
  UpdateShadow(rt, s, *c, reloaded);
  ChooseCell(rt, s, *c);
  const MapState& map = rt.map;
  const int32_t t = rt.tileSize;
  ScreenPoint at = CharacterScreenPosition(map, *c, t);
  // On looping maps, negative positions wrap into the map's pixel size.
  if (map.loopX) at.x = WrapNegative(at.x, map.data.width * t);
  if (map.loopY) at.y = WrapNegative(at.y, map.data.height * t);
  const int32_t shakeX = ShakePixels(map.shakeX, t), shakeY = ShakePixels(map.shakeY, t);
  s.screenX = at.x + shakeX;
  // groundY is where the shadow sits. screenY is additionally raised by the jump.
  s.groundY = at.y - c->heightOffset + shakeY;
  s.screenY = s.groundY - JumpLift(*c, t);
  s.priority = c->aboveAll ? kAboveAllPriority : 0;
  s.opacity = c->opacity;
  s.blend = c->blend;
  return c;
}

}  // namespace

CharacterSprite CreateSprite(Runtime& rt, int32_t who) {
  CharacterSprite s;
  s.who = who;
  BringUpToDate(rt, s);
  return s;
}

void RebuildSprites(Runtime& rt) {
  SpriteSet& set = rt.mapDraw.sprites;
  // The set is cleared first, so stale event sprites do not survive a map change.
  set = SpriteSet{};
  set.player = CreateSprite(rt, kPlayerSprite);
  for (int i = 0; i < kPartyMembers; ++i) set.party.push_back(CreateSprite(rt, kPartySprite - i));
  for (size_t i = 0; i < rt.map.characters.size(); ++i)
    set.events.push_back(CreateSprite(rt, static_cast<int32_t>(i)));
}

void UpdateAndDrawSprite(Runtime& rt, CharacterSprite& s) {
  Character* c = BringUpToDate(rt, s);
  if (!c || s.opacity == 0) return;
  Renderer& r = rt.renderer;
  const MapState& map = rt.map;
  const int32_t t = rt.tileSize, scale = rt.drawScale;
  // A jumping character is never half-hidden.
  const bool halfHidden = IsHalfHiddenAt(map, c->cellX, c->cellY) && c->jumpRemaining <= 0;
  ApplyBlend(r, s, halfHidden, halfHidden ? 3 : 1);
  const int cell = rt.graphicCache.Handle(s.sheetEntry, s.cell);
  if (s.sheetEntry < 0 || cell < 0) return;
  int32_t x = s.screenX, y = s.screenY, ground = s.groundY;
  // Positions past 20 tiles, or past the map height, move back one map length. The ground moves
  // with y so the shadow follows.
  if (map.loopX && x > 20 * t) x -= map.data.width * t;
  if (map.loopY && y > map.data.height * t) {
    y -= map.data.height * t;
    ground -= map.data.height * t;
  }
  // Sprites outside a margin of two tiles around the 20×15-tile view are skipped.
  if (x < -2 * t || x > 22 * t || y < -2 * t || y > 17 * t) return;

  const int shadow = rt.graphicCache.Handle(s.shadowEntry, s.shadowCell);
  if (s.shadowEntry >= 0 && shadow >= 0 && ShadowsOn(rt)) {
    const int32_t lift = ground - y, h = s.shadowHalfWidth;
    // The shadow shrinks as the character rises. With h=24 and lift 16, insetX is min(19, 4) = 4
    // and insetY is min(12, 2) = 2.
    const int32_t insetX = std::min(h * 4 / 5, lift / 4), insetY = std::min(h / 2, lift / 8);
    DrawScaled(r, scale, shadow, x - h + insetX, ground - s.shadowHeight + insetY, x + h - insetX, ground - insetY);
  }
  const int32_t left = x - s.anchorHalfWidth, top = y - s.anchorHeight;
  if (!halfHidden) {
    if (scale == 1) r.Draw(left, top, cell, true);
    else DrawScaled(r, scale, cell, left, top, x + s.anchorHalfWidth, y);
    return;
  }
  // Half-hidden: the lower T/2 rows faint, the rest at full opacity. The
  // strips are cut from the cell itself, which is also right for a tile.
  const int32_t cellHeight = r.SizeOf(cell).height, half = t / 2;
  // The lower strip is drawn first at the faint alpha set above.
  DrawStrip(r, scale, cell, cellHeight - half, half, left, top + cellHeight - half);
  // halfHidden stays true here, so blend 0 uses alpha mode at full opacity rather than plain
  // copying.
  ApplyBlend(r, s, halfHidden, 1);
  DrawStrip(r, scale, cell, 0, cellHeight - half, left, top);
}

}  // namespace lantern
