// Show, move, erase and the delayed-request queue; interpolation, the
// information request and the per-frame update.
#include <algorithm>

#include "platform/text.h"
#include "presentation/pictures/pictures.h"
#include "presentation/pictures/picture_store.h"
#include "presentation/pictures/text_picture.h"
#include "presentation/text_codes.h"
#include "presentation/text_scan.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// Saturates an int64_t result to the int32_t range instead of letting it wrap.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// T + (S − T) · r / d, truncated; the target once the change is over (and
// for a duration that never started, so nothing divides by zero).
int32_t Interpolate(const PictureValue& v, int32_t remaining, int32_t duration) {
  // Example: target 0, start 100, 15 of 60 frames left gives 0 + 100 · 15 / 60 = 25. The remaining
  // count is capped at the duration, so a count above it yields the start value.
  if (remaining <= 0 || duration <= 0) return v.target;
  const int64_t r = std::min(remaining, duration);
  return Clamp32(int64_t{v.target} + (int64_t{v.start} - v.target) * r / duration);
}

// Red, green and blue of a packed colour, each −255…255 (100 neutral).
void UnpackColour(int32_t colour, int32_t out[3]) {
  const int64_t v = colour;
  // The colour packs three parts in base-256 fields, each offset by 100, and each part is scaled
  // by 255/100. A field of 200 gives +100, which becomes 255; a field of 0 gives −100, which
  // becomes −255; larger results are clamped to ±255.
  const int64_t parts[3] = {v / 65536 - 100, (v % 65536) / 256 - 100, v % 256 - 100};
  for (int c = 0; c < 3; ++c) out[c] = static_cast<int32_t>(std::clamp<int64_t>(parts[c] * 255 / 100, -kPictureTintLimit, kPictureTintLimit));
}

// The remaining count falls by the frame divider and becomes −1 once it
// would drop below 0.
void AdvanceRemaining(Picture& p, int frameDivider) {
  if (p.remaining < 0) return;
  // −1 marks "no change under way". Example: remaining 2 with divider 3 gives −1, not −1 left to
  // count down.
  p.remaining = p.remaining - frameDivider < 0 ? -1 : p.remaining - frameDivider;
}

// Relies on the list being sorted by number; FindOrCreate inserts at this same bound, which keeps
// it sorted.
auto LowerBound(std::vector<Picture>& list, int32_t number) {
  return std::lower_bound(list.begin(), list.end(), number,
                          [](const Picture& p, int32_t n) { return p.number < n; });
}

Picture& FindOrCreate(Pictures& pictures, int32_t number) {
  auto it = LowerBound(pictures.list, number);
  if (it != pictures.list.end() && it->number == number) return *it;
  Picture fresh;
  fresh.number = number;
  return *pictures.list.insert(it, std::move(fresh));
}

void SetStartsToTargets(Picture& p) {
  for (PictureValue* v : {&p.x, &p.y, &p.pattern, &p.opacity, &p.blend, &p.zoomX, &p.zoomY, &p.angle, &p.tint[0],
                          &p.tint[1], &p.tint[2]})
    v->start = v->target;
}

// Step 4 of a show or move: a change under way goes on from where it is now.
void BeginChange(Runtime& rt, Picture& p, bool alsoOpacity) {
  // The remaining count falls by one frame step before the current values are read.
  AdvanceRemaining(p, rt.frameDivider);
  // A change still under way continues from its current interpolated values. Pattern and blend are
  // not interpolated, and opacity is carried over only when a move asks for it.
  if (p.remaining >= 1) {
    const PictureNow now = CurrentPictureValues(p);
    p.x.start = now.x;
    p.y.start = now.y;
    p.zoomX.start = now.zoomX;
    p.zoomY.start = now.zoomY;
    p.angle.start = now.angle;
    for (int c = 0; c < 3; ++c) p.tint[c].start = now.tint[c];
    if (alsoOpacity) p.opacity.start = now.opacity;
  } else {
    SetStartsToTargets(p);
  }
  // This runs before SetTargets may change the anchor, so the start corner is computed with the
  // anchor the picture had before the request.
  p.previousAnchor = p.anchor;
}

// Step 5: the new targets; keep markers leave a property as it is.
void SetTargets(Picture& p, const PictureArgs& a, bool withAnchor) {
  // A relative position is added to the start, which BeginChange has just set to the current
  // position. The sum saturates instead of overflowing.
  p.x.target = a.relative ? Clamp32(int64_t{p.x.start} + a.x) : a.x;
  p.y.target = a.relative ? Clamp32(int64_t{p.y.start} + a.y) : a.y;
  if (a.pattern != kPictureKeep) p.pattern.target = a.pattern;
  if (a.opacity != kPictureKeep) p.opacity.target = std::clamp(a.opacity, 0, 255);
  // A blend outside 0…3 falls back to 0, normal alpha blending.
  if (a.blend != kPictureKeepBlend) p.blend.target = a.blend >= 0 && a.blend <= 3 ? a.blend : 0;
  if (a.zoom != kPictureKeep) {
    // Zoom mode 1 sets only the vertical zoom and resets the horizontal zoom to 100; mode 2 does
    // the reverse; any other mode sets both.
    if (a.zoomMode == 1) {
      p.zoomX.target = 100, p.zoomY.target = a.zoom;
    } else if (a.zoomMode == 2) {
      p.zoomX.target = a.zoom, p.zoomY.target = 100;
    } else {
      p.zoomX.target = p.zoomY.target = a.zoom;
    }
  }
  if (a.angle != kPictureKeep) p.angle.target = a.angle;
  if (withAnchor) p.anchor = a.anchor >= 0 && a.anchor <= 4 ? a.anchor : 0;
  // When the colour's keep bit is set, the tint targets are left as they are.
  if (!(a.colour & kPictureKeepColour)) {
    int32_t tint[3];
    UnpackColour(a.colour, tint);
    for (int c = 0; c < 3; ++c) p.tint[c].target = tint[c];
  }
}

// A negative duration becomes 0, which Interpolate treats as "already at target".
void SetDuration(Picture& p, int32_t duration) { p.remaining = p.duration = std::max(duration, 0); }

// Text of a text picture, cut to what a save can hold without splitting a
// double-byte character or a marker.
std::string CapText(std::string_view text) {
  // When the text is too long, it is walked one character at a time: a marker takes its full
  // length (at least 1 byte, so the loop always advances), a Shift-JIS lead byte takes 2 bytes,
  // and anything else takes 1. The walk stops before the first character that would cross the
  // limit.
  if (text.size() <= kMaxPictureTextBytes) return std::string(text);
  size_t end = 0;
  while (end < text.size()) {
    const auto c = static_cast<unsigned char>(text[end]);
    const size_t step = c == static_cast<unsigned char>(kMarkerByte) ? std::max<size_t>(textscan::MarkerLength(text, end), 1)
                        : IsSjisLeadByte(c)                           ? 2
                                                                      : 1;
    if (end + step > kMaxPictureTextBytes) break;
    end += step;
  }
  return std::string(text.substr(0, end));
}

void ApplyShowImage(Runtime& rt, Picture& p, bool window, const PictureArgs& a) {
  p.hidden = p.removed = p.erasing = p.isText = false;
  p.isWindow = window;
  p.previousWholeHandle = p.wholeHandle;
  // An empty image name means the record has never shown an image, so it is a first show.
  const bool firstShow = p.imageName.empty();
  const bool attached = window ? PictureControl(rt, p, a.name, 3, 3)
                               : PictureControl(rt, p, a.name, a.splitAcross, a.splitDown);
  // PictureControl wrote 3 × 3 into the split fields; for a window they are set back to the frame
  // size in pixels.
  if (window) p.splitAcross = a.splitAcross, p.splitDown = a.splitDown;
  // A failed attach marks the picture removed, and the next UpdatePictures drops it from the list.
  if (!attached) {
    p.removed = true;
    return;
  }
  // The previous image is released only when the name changes. The picture itself is excluded from
  // the use count, so its old image can be freed.
  if (a.name != p.lastImageName) {
    ReleasePictureImage(rt, p.lastImageName, &p);
    p.imageName = p.lastImageName = a.name;
  }
  BeginChange(rt, p, false);
  SetTargets(p, a, true);
  // On a first show the starts equal the targets, so the picture appears in place instead of
  // moving from default values.
  if (firstShow) {
    SetStartsToTargets(p);
    p.previousCellWidth = p.cellWidth, p.previousCellHeight = p.cellHeight;
    p.previousAnchor = p.anchor;
  }
  SetDuration(p, a.duration);
}

void ApplyShowText(Runtime& rt, Picture& p, const PictureArgs& a) {
  p.hidden = p.removed = p.erasing = p.isWindow = false;
  p.isText = true;
  // A text picture holds no image, so any image it showed before is released and its handles are
  // cleared.
  ReleasePictureImage(rt, p.lastImageName, &p);
  p.imageName.clear(), p.lastImageName.clear();
  p.cells.clear(), p.previousCells.clear();
  p.wholeHandle = p.previousWholeHandle = -1;
  p.text = CapText(a.name);
  const TextPictureSize size = StartPictureText(rt, p.textBlock, p.text);
  p.cellWidth = size.width, p.cellHeight = size.height;
  BeginChange(rt, p, false);
  SetTargets(p, a, true);
  SetStartsToTargets(p);
  p.opacity.start = 0;  // a text picture fades in from transparent
  p.previousCellWidth = p.cellWidth, p.previousCellHeight = p.cellHeight;
  p.previousAnchor = p.anchor;
  SetDuration(p, a.duration);
}

void ApplyMove(Runtime& rt, Picture& p, const PictureArgs& a) {
  // A move also continues an opacity change that is under way; a show does not.
  BeginChange(rt, p, true);
  SetTargets(p, a, false);
  if (p.isText) {
    // A text picture is measured again, so its size follows the text block.
    const TextPictureSize size = MeasurePictureText(rt, p.textBlock);
    p.cellWidth = size.width, p.cellHeight = size.height;
  }
  SetDuration(p, a.duration);
}

void ApplyErase(Picture& p, int32_t duration, int32_t colour) {
  // A second erase while one is running is ignored, so the fade is not restarted.
  if (p.erasing) return;
  SetDuration(p, duration);
  int32_t tint[3];
  UnpackColour(colour, tint);
  for (int c = 0; c < 3; ++c) {
    // The tint starts from its old target, not from the current interpolated tint.
    p.tint[c].start = p.tint[c].target;
    if (!(colour & kPictureKeepColour)) p.tint[c].target = tint[c];
  }
  p.erasing = true;
}

void Apply(Runtime& rt, Picture& p, const PictureRequest& request) {
  switch (request.kind) {
    case PictureRequestKind::ShowImage: ApplyShowImage(rt, p, false, request.args); break;
    case PictureRequestKind::ShowWindow: ApplyShowImage(rt, p, true, request.args); break;
    case PictureRequestKind::ShowText: ApplyShowText(rt, p, request.args); break;
    case PictureRequestKind::Move: ApplyMove(rt, p, request.args); break;
    case PictureRequestKind::Erase: ApplyErase(p, request.args.duration, request.args.colour); break;
  }
}

void Request(Runtime& rt, int32_t number, PictureRequestKind kind, const PictureArgs& args) {
  const bool show = kind == PictureRequestKind::ShowImage || kind == PictureRequestKind::ShowText ||
                    kind == PictureRequestKind::ShowWindow;
  // Only show requests create a record; a move or erase for a number with no picture does nothing,
  // even when delayed.
  Picture* p = show ? &FindOrCreate(rt.pictures, number) : FindPicture(rt.pictures, number);
  if (!p) return;
  // A delay of 1 or more queues the request; UpdatePictures counts it down and applies it.
  if (args.delay >= 1) {
    p->pending.push_back({kind, args.delay, args});
    return;
  }
  Apply(rt, *p, {kind, 0, args});
}

}  // namespace

Picture* FindPicture(Pictures& pictures, int32_t number) {
  auto it = LowerBound(pictures.list, number);
  return it != pictures.list.end() && it->number == number ? &*it : nullptr;
}

const Picture* FindPicture(const Pictures& pictures, int32_t number) {
  return FindPicture(const_cast<Pictures&>(pictures), number);
}

PictureNow CurrentPictureValues(const Picture& p) {
  PictureNow now;
  // While erasing, −1 is passed, so position, zoom and angle sit at their targets.
  const int32_t r = p.erasing ? -1 : p.remaining;
  now.x = Interpolate(p.x, r, p.duration);
  now.y = Interpolate(p.y, r, p.duration);
  now.zoomX = Interpolate(p.zoomX, r, p.duration);
  now.zoomY = Interpolate(p.zoomY, r, p.duration);
  now.angle = Interpolate(p.angle, r, p.duration);
  if (p.erasing) {
    // Opacity falls linearly to 0. Example: target 200 with 30 of 60 frames left gives 100;
    // duration 0 gives 0 at once.
    now.opacity = p.duration > 0 ? static_cast<int32_t>(int64_t{p.opacity.target} * std::max(p.remaining, 0) /
                                                        p.duration)
                                 : 0;
    for (int c = 0; c < 3; ++c) now.tint[c] = Interpolate(p.tint[c], p.remaining, p.duration);
  } else {
    now.opacity = Interpolate(p.opacity, r, p.duration);
    for (int c = 0; c < 3; ++c) now.tint[c] = Interpolate(p.tint[c], r, p.duration);
  }
  return now;
}

std::string_view PictureKindName(const Picture& p) { return p.isText ? "text" : p.isWindow ? "window" : "image"; }

void ShowPicture(Runtime& rt, int32_t number, PictureRequestKind kind, const PictureArgs& args) {
  Request(rt, number, kind, args);
}

void MovePicture(Runtime& rt, int32_t number, const PictureArgs& args) {
  Request(rt, number, PictureRequestKind::Move, args);
}

void ErasePicture(Runtime& rt, int32_t number, int32_t duration, int32_t delay, int32_t colour) {
  PictureArgs args;
  args.duration = duration;
  args.delay = delay;
  args.colour = colour;
  Request(rt, number, PictureRequestKind::Erase, args);
}

void CancelPictureRequests(Runtime& rt, int32_t number) {
  if (Picture* p = FindPicture(rt.pictures, number)) p->pending.clear();
}

int32_t PictureInformation(const Pictures& pictures, int32_t number, int32_t item) {
  const Picture* p = FindPicture(pictures, number);
  if (!p) return -1;
  const PictureNow now = CurrentPictureValues(*p);
  // A window's size is its frame size in pixels times its target zoom. Example: 200 pixels at zoom
  // 150 gives 300.
  auto windowSide = [](int32_t pixels, int32_t zoom) { return Clamp32(int64_t{pixels} * zoom / 100); };
  switch (item) {
    case 0: return now.x;
    case 1: return now.y;
    case 2: return p->isWindow ? windowSide(p->splitAcross, p->zoomX.target) : p->cellWidth;
    case 3: return p->isWindow ? windowSide(p->splitDown, p->zoomY.target) : p->cellHeight;
    case 4: return p->pattern.target;
    case 5: return now.opacity;
    case 6: return now.angle;
    // The zoom is reported as one value: x, or y when x is exactly 100.
    case 7: return now.zoomX == 100 ? now.zoomY : now.zoomX;
    default: return -1;
  }
}

void UpdatePictures(Runtime& rt) {
  const int divider = rt.frameDivider;
  for (Picture& p : rt.pictures.list) {
    // Requests carried out here may queue nothing new on this picture, but
    // take a copy so that the queue can change under the loop safely.
    if (!p.pending.empty()) {
      std::vector<PictureRequest> queue = std::move(p.pending);
      p.pending.clear();
      std::vector<PictureRequest> keep;
      for (PictureRequest& request : queue) {
        // Due requests run in queue order. Example: with divider 1, a delay of 2 becomes 1, then
        // 0, and the request runs on the third update.
        if (request.delay < 1) {
          Apply(rt, p, request);
        } else {
          request.delay -= divider;
          keep.push_back(std::move(request));
        }
      }
      // Requests queued by Apply during this loop go after the ones still waiting, so queue order
      // is kept.
      keep.insert(keep.end(), std::make_move_iterator(p.pending.begin()), std::make_move_iterator(p.pending.end()));
      p.pending = std::move(keep);
    }
    if (p.isText) UpdateReveal(p.textBlock, divider);
    if (p.erasing) {
      // An erase counts down without the −1 floor; once fewer than 1 frame is left, the image is
      // released and the picture is marked for removal.
      p.remaining -= divider;
      if (p.remaining < 1) {
        ReleasePictureImage(rt, p.lastImageName, &p);
        p.removed = p.hidden = true;
      }
    } else {
      AdvanceRemaining(p, divider);
    }
  }
  // Pictures removed this frame, whether by erase or by a failed show, leave the list here.
  std::erase_if(rt.pictures.list, [](const Picture& p) { return p.removed; });
}

}  // namespace lantern
