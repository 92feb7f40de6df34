// Pictures: numbered screen images that event scripts show, move, recolour
// and erase. Three kinds: an image picture (one cell of an image cut into
// cells), a text picture (a text laid out by the text layer) and a window
// picture (an image cut 3×3, drawn as a frame of a given size). Changes of
// position, zoom, angle, opacity and tint are spread over frames; requests
// can be delayed by frames.
//
// Plain records with value semantics (the save code copies them whole). The
// graphic handles they hold belong to the image store, which owns them; a
// whole `Pictures` record is emptied with `ClearPictures` (it frees them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/text/text_block.h"

namespace lantern {

/// "Leave unchanged" marker of pattern, opacity, zoom and angle.
inline constexpr int32_t kPictureKeep = -1000000;
/// "Leave unchanged" value of the blend mode.
inline constexpr int32_t kPictureKeepBlend = 15;
/// Bit of a packed colour that means "leave the tint unchanged".
inline constexpr int32_t kPictureKeepColour = 1 << 24;
/// The packed neutral colour (100, 100, 100).
inline constexpr int32_t kPictureNeutralColour = 6579300;
/// Pictures numbered from here on are drawn above the message windows.
inline constexpr int32_t kUpperPictureLayer = 100000;

/// A property that changes over time: the value it moves to and the value
/// the change started from.
struct PictureValue {
  int32_t target = 0;
  int32_t start = 0;
  bool operator==(const PictureValue&) const = default;
};

/// What a request asks for; the numbers are those of the delayed-request
/// queue.
enum class PictureRequestKind : uint8_t { ShowImage = 0, ShowText = 1, Move = 2, Erase = 3, ShowWindow = 4 };

/// The arguments of a show, move or erase request, as the picture command
/// passes them (keep markers included).
struct PictureArgs {
  std::string name;        ///< image file name, or the text of a text picture (internal form)
  int32_t splitAcross = 1;  ///< cells across; a window picture's width in pixels
  int32_t splitDown = 1;    ///< cells down; a window picture's height in pixels
  int32_t x = 0, y = 0;
  int32_t pattern = 1;
  int32_t opacity = 255;
  int32_t blend = 0;
  int32_t duration = 0;
  int32_t zoom = 100;
  int32_t zoomMode = 0;  ///< 1: zoom applies to y only; 2: to x only; otherwise both
  int32_t angle = 0;
  int32_t anchor = 0;    ///< 0 top-left, 1 centre, 2 bottom-left, 3 top-right, 4 bottom-right
  int32_t colour = kPictureNeutralColour;
  int32_t delay = 0;
  bool relative = false;
  bool operator==(const PictureArgs&) const = default;
};

struct PictureRequest {
  PictureRequestKind kind = PictureRequestKind::ShowImage;
  int32_t delay = 0;  ///< frames (sixtieths) still to wait
  PictureArgs args;
  bool operator==(const PictureRequest&) const = default;
};

/// One picture.
struct Picture {
  int32_t number = -1;
  bool isText = false;
  bool isWindow = false;
  std::string imageName;      ///< file name last shown (relative to the data folder)
  std::string lastImageName;  ///< the image held in the store for this picture
  std::string text;           ///< a text picture's text (internal form)
  TextBlock textBlock;        ///< its layout and reveal
  int32_t splitAcross = 1, splitDown = 1;
  std::vector<int> cells, previousCells;  ///< cell handles (from the image store)
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t previousCellWidth = 0, previousCellHeight = 0;
  int wholeHandle = -1, previousWholeHandle = -1;

  PictureValue x, y;
  PictureValue pattern{1, 1};
  PictureValue opacity{255, 255};
  PictureValue blend{0, 0};
  PictureValue zoomX{100, 100}, zoomY{100, 100};
  PictureValue angle{0, 0};  ///< tenths of a degree
  PictureValue tint[3];      ///< red, green, blue, each −255…255
  int32_t anchor = 0, previousAnchor = 0;

  int32_t remaining = 0;  ///< frames left of the change; −1 when it is finished
  int32_t duration = 0;

  bool erasing = false;  ///< a fading erase is under way
  bool removed = false;  ///< taken out of the list at the end of this update
  bool hidden = true;    ///< nothing is drawn (fresh, and after an erase)
  std::vector<PictureRequest> pending;

  bool operator==(const Picture&) const = default;
};

/// One image of the picture image store, found by exact (name, across, down).
struct PictureImage {
  std::string name;
  int32_t across = 1, down = 1;  ///< the split as requested (the lookup key)
  int wholeHandle = -1;
  std::vector<int> cells;
  int32_t cellWidth = 0, cellHeight = 0;
  bool operator==(const PictureImage&) const = default;
};

/// All pictures of the game and the images they use. Replaced at every game
/// cycle and by a load (after `ClearPictures`).
struct Pictures {
  std::vector<Picture> list;        ///< ascending number, each number once
  std::vector<PictureImage> images; ///< the picture image store
  bool operator==(const Pictures&) const = default;
};

}  // namespace lantern
