// The operations on pictures: the requests of the picture command, the
// information request of the engine-value command, the per-frame update,
// drawing of one layer, and the image store behind them.
#pragma once

#include <cstdint>
#include <string_view>

#include "presentation/pictures/picture.h"

namespace lantern {

struct Runtime;

/// Most picture numbers one ranged show may create; a longer range is
/// refused (it would create that many records at once).
inline constexpr int64_t kMaxPictureShowRange = 10000;
/// Longest text of a text picture in bytes (what a save can hold: a 16-bit
/// length that counts the closing zero); longer texts are cut at a character
/// boundary.
inline constexpr size_t kMaxPictureTextBytes = 65534;
/// Each tint part of a picture is −255…255 (0 neutral).
inline constexpr int32_t kPictureTintLimit = 255;
/// Most cells one image may be cut into; a larger split is handled like a
/// split larger than the image (cut 1 × 1, with the notice).
inline constexpr int64_t kMaxPictureCells = 65536;

// ---- requests (keep markers leave a property unchanged) --------------------

/// Show an image (`ShowImage`), a window (`ShowWindow`, split = frame size in
/// pixels) or a text (`ShowText`, `args.name` in internal text form).
void ShowPicture(Runtime& rt, int32_t number, PictureRequestKind kind, const PictureArgs& args);
/// Moves an existing picture (nothing for a number no picture has).
void MovePicture(Runtime& rt, int32_t number, const PictureArgs& args);
/// Fades the picture out over `duration` frames while its tint moves to
/// `colour`, then removes it; duration 0 removes it at the next update.
void ErasePicture(Runtime& rt, int32_t number, int32_t duration, int32_t delay, int32_t colour);
/// Drops the delayed requests of a picture.
void CancelPictureRequests(Runtime& rt, int32_t number);

/// Item 0 x, 1 y, 2 width, 3 height, 4 pattern, 5 opacity, 6 angle, 7 zoom
/// of picture `number`; −1 when no picture has the number or for another item.
int32_t PictureInformation(const Pictures& pictures, int32_t number, int32_t item);

// ---- frame ---------------------------------------------------------------

/// Carries out due delayed requests, advances every change and erase, and
/// takes removed pictures out of the list.
void UpdatePictures(Runtime& rt);
/// Draws the lower layer (numbers below 100000) or the upper one.
void DrawPictures(Runtime& rt, bool upperLayer);

// ---- records and images --------------------------------------------------

/// The picture with this number, or null.
Picture* FindPicture(Pictures& pictures, int32_t number);
const Picture* FindPicture(const Pictures& pictures, int32_t number);

/// The values a picture shows now (interpolated during a change).
struct PictureNow {
  int32_t x = 0, y = 0, opacity = 0, angle = 0, zoomX = 100, zoomY = 100;
  int32_t tint[3] = {0, 0, 0};
};
PictureNow CurrentPictureValues(const Picture& picture);

/// Short name of the picture's kind: "image", "text" or "window".
std::string_view PictureKindName(const Picture& picture);

/// Attaches image `name` cut `across` × `down` to the picture (loading it
/// into the store when needed); false, with the missing-file message box,
/// when it cannot be read.
bool PictureControl(Runtime& rt, Picture& picture, std::string_view name, int32_t across, int32_t down);
/// Reloads every stored image and attaches it again to its pictures; false
/// at the first missing file.
bool RePictureControl(Runtime& rt);
/// Attaches the image (image and window pictures) or measures the text
/// (text pictures) of a record read from a save, and clears its hidden flag.
void ReattachPicture(Runtime& rt, Picture& picture);
/// Frees every image of the store and empties the list.
void ClearPictures(Runtime& rt);

}  // namespace lantern
