// Character sprites: each map character's graphic settings turned into cells
// of a character sheet (or a tile), drawn with its shadow at its screen
// position. The map drawer brings each sprite up to date and draws it in its
// own order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

struct Runtime;
struct Character;
struct MapState;

// Who a sprite draws: a place in the map's character list (0 up), the
// player, or party member i (kPartySprite − i).
inline constexpr int32_t kPlayerSprite = -10;
inline constexpr int32_t kPartySprite = -11;

// Sheet layouts, found by marks in the file name.
enum SheetType : int32_t { kSheetSingle = -1, kSheetNormal = 0, kSheetStanding = 1, kSheetDouble = 2 };

struct CharacterSprite {
  int32_t who = kPlayerSprite;
  int32_t sheetEntry = -1, cell = 0;      // graphic cache entry and cell
  int32_t shadowEntry = -1, shadowCell = 0;
  int32_t screenX = 0, screenY = 0, groundY = 0;  // centre, sprite bottom, foot line (pixels, scale 1)
  int32_t priority = 0;                   // 999 above all characters
  int32_t opacity = 255, blend = 0;
  int32_t lastTile = -1;                  // graphic number last seen (−1: an image file)
  std::string lastName;                   // file name last seen
  int32_t sheetType = kSheetNormal, columns = 6, shadowColumns = 0;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t anchorHalfWidth = 0, anchorHeight = 0;
  int32_t shadowHalfWidth = 0, shadowHeight = 0;
  bool wasMoving = false;                 // the moving test's memory
};

// The sprites of the current map: rebuilt whenever the graphic cache is
// cleared (a change to another map, a loaded game).
struct SpriteSet {
  CharacterSprite player;
  std::vector<CharacterSprite> party;   // one per party member
  std::vector<CharacterSprite> events;  // one per map character, in list order
};

// A character's screen position at draw scale 1 from its fine position and
// the camera: centre x = (fine x − camera x) ÷ 4 + T/2, foot y =
// (fine y − camera y) ÷ 4 + T (no looping, no lift, no shake).
struct ScreenPoint {
  int32_t x = 0, y = 0;
};
ScreenPoint CharacterScreenPosition(const MapState& map, const Character& c, int tileSize);

// The character `who` names, or null when the map has no such character.
Character* SpriteCharacter(Runtime& rt, int32_t who);

// A sprite for `who`, brought up to date once.
CharacterSprite CreateSprite(Runtime& rt, int32_t who);

// Rebuilds every sprite of the current map (player, party, map characters).
void RebuildSprites(Runtime& rt);

// Brings the sprite up to date with its character (sheet, shadow, cell,
// position, opacity) and draws its shadow and the character.
void UpdateAndDrawSprite(Runtime& rt, CharacterSprite& sprite);

// Sheet type and columns for a file name (before any 4-direction halving the
// caller does not need): `patterns` walking patterns per direction.
struct SheetLayout {
  int32_t type = kSheetNormal;
  int32_t columns = 0;
};
SheetLayout SheetLayoutFor(std::string_view name, int32_t patterns, bool eightDirections);

}  // namespace lantern
