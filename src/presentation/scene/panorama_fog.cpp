/*
 * Draws two repeating image layers: the panorama before the map tiles and the fog after them. Both
 * go through one routine, and they differ only in where their settings live. Each draw reloads the
 * layer when its image number changed, then steps a drift accumulator by the layer's speed. It
 * adds a share of the camera plus the shake, and draws the image wrapped at that offset in up to
 * four parts. Offsets are kept in eighths of a pixel and wrapped to 8 × the image size.
 */
#include "presentation/scene/panorama_fog.h"

#include <algorithm>
#include <string>

#include "data/database.h"
#include "map/map_state.h"
#include "platform/text.h"
#include "presentation/graphics/graphic_cache.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

constexpr int32_t kImageType = 13;

// What differs between the two layers: where their settings live.
struct LayerSettings {
  // These are references into the engine values, so LoadLayer writes the speeds and divisor read
  // from the database straight back to them.
  int32_t& number;
  int32_t& speedX;
  int32_t& speedY;
  int32_t& divisor;
  ImageLayer& layer;
  const char* missingNotice;  // "%d": the image number
};

LayerSettings Panorama(Runtime& rt) {
  EngineValues& e = rt.engine;
  return {e.panoramaImage, e.panoramaSpeedX, e.panoramaSpeedY, e.panoramaDivisor, rt.mapDraw.panorama,
          "遠景画像%d番に変更されましたが、画像がありません！"};
}

LayerSettings Fog(Runtime& rt) {
  EngineValues& e = rt.engine;
  return {e.fogImage, e.fogSpeedX, e.fogSpeedY, e.fogDivisor, rt.mapDraw.fog,
          "フォグ画像%d番に変更されましたが、画像がありません！"};
}

void LoadLayer(Runtime& rt, LayerSettings& s) {
  ImageLayer& layer = s.layer;
  layer = ImageLayer{};
  // Recorded before anything can fail, so a missing image is not looked up again on every frame.
  layer.loaded = s.number;
  if (s.number == -1) return;  // nothing to read: entry −1 does not exist
  const Database& sys = rt.databases.system;
  DbErrors& errors = rt.databases.errors;
  // Field 0 of the entry is the file name, fields 1 and 2 the speeds, and field 3 the divisor.
  std::string name = GetText(sys, kImageType, s.number, 0, errors);
  if (!name.empty()) {
    if (LoadGraphic(rt, name, 1, 1, 0)) {
      layer.entry = rt.graphicCache.Entry(name);
      GraphicSize size = rt.renderer.SizeOf(rt.graphicCache.Handle(layer.entry, 0));
      // At least 1, so the spans passed to WrapInto stay positive.
      layer.width = std::max(size.width, 1);
      layer.height = std::max(size.height, 1);
    } else if (rt.reporter) {
      std::string line1 = SystemText(s.missingNotice);
      line1.replace(line1.find("%d"), 2, std::to_string(s.number));
      rt.reporter->ErrorNotice(line1, name);
    }
  }
  // The speeds are read even when the name is empty or the image failed to load.
  s.speedX = GetNumber(sys, kImageType, s.number, 1, errors);
  s.speedY = GetNumber(sys, kImageType, s.number, 2, errors);
  // Without a fourth field the divisor keeps its earlier value.
  if (FieldCount(sys, kImageType) > 3) s.divisor = GetNumber(sys, kImageType, s.number, 3, errors);
}

// The image wrapped around by (u, v) in four parts; at draw scale 2 each part
// is stretched to twice its size at twice its position.
void DrawWrapped(Renderer& r, int handle, int w, int h, int u, int v, int scale) {
  // (u, v) is where the image's top-left lands. For example, w = 100 and u = 30 draw source 0 … 70
  // at x = 30 and source 70 … 100 at x = 0, and likewise for the rows.
  struct Part {
    int sx, sy, pw, ph, dx, dy;
  } parts[] = {{0, 0, w - u, h - v, u, v},
               {w - u, h - v, u, v, 0, 0},
               {w - u, 0, u, h - v, 0, v},
               {0, h - v, w - u, v, u, 0}};
  for (const Part& p : parts) {
    // When u or v is 0, some parts are empty and are skipped.
    if (p.pw <= 0 || p.ph <= 0) continue;
    if (scale == 1) {
      r.DrawRect(p.dx, p.dy, p.sx, p.sy, p.pw, p.ph, handle, true);
      continue;
    }
    // At other scales the part is cut out as its own graphic, stretched, and deleted straight
    // after.
    int piece = r.DeriveGraphic(p.sx, p.sy, p.pw, p.ph, handle);
    if (piece < 0) continue;
    r.DrawStretched(p.dx * scale, p.dy * scale, (p.dx + p.pw) * scale, (p.dy + p.ph) * scale, piece, true);
    r.DeleteGraphic(piece);
  }
}

void DrawLayer(Runtime& rt, LayerSettings s, bool fog) {
  ImageLayer& layer = s.layer;
  if (layer.loaded != s.number) LoadLayer(rt, s);
  if (s.number < 0 || layer.entry < 0) return;
  const int handle = rt.graphicCache.Handle(layer.entry, 0);
  if (handle < 0) return;
  // Accumulators stay reduced, so neither long play nor any speed a script
  // sets can overflow them.
  const int64_t spanX = 8 * int64_t{layer.width}, spanY = 8 * int64_t{layer.height};
  const int64_t divider = std::max(rt.frameDivider, 1);
  // The fog divides its speed by the frame divider and the panorama multiplies it. For example,
  // speed 6 with divider 2 gives a fog step of 3 and a panorama step of 12.
  const int64_t stepX = fog ? s.speedX / divider : int64_t{s.speedX} * divider;
  const int64_t stepY = fog ? s.speedY / divider : int64_t{s.speedY} * divider;
  layer.driftX = WrapInto(layer.driftX + spanX + stepX, spanX);
  layer.driftY = WrapInto(layer.driftY + spanY + stepY, spanY);
  const MapState& map = rt.map;
  // Divisor 0 leaves the layer fixed to the screen. Otherwise the layer follows the camera, e.g.
  // camera 160 with divisor 4 shifts it −80 eighths.
  const int64_t shareX = s.divisor == 0 ? 0 : -2 * int64_t{map.cameraX} / s.divisor;
  const int64_t shareY = s.divisor == 0 ? 0 : -2 * int64_t{map.cameraY} / s.divisor;
  layer.offsetX = static_cast<int32_t>(WrapInto(layer.driftX + shareX + ShakePixels(map.shakeX, rt.tileSize), spanX));
  layer.offsetY = static_cast<int32_t>(WrapInto(layer.driftY + shareY + ShakePixels(map.shakeY, rt.tileSize), spanY));

  Renderer& r = rt.renderer;
  if (!fog) {
    r.SetBlendMode(BlendMode::None, 255);
  } else {
    // Blend mode 0 or below is alpha, 1 is add, 2 is subtract, and any other value is multiply,
    // all at the clamped fog opacity.
    const int opacity = std::clamp(rt.engine.fogOpacity, 0, 255);
    const int32_t mode = rt.engine.fogBlend;
    r.SetBlendMode(mode <= 0   ? BlendMode::Alpha
                   : mode == 1 ? BlendMode::Add
                   : mode == 2 ? BlendMode::Subtract
                               : BlendMode::Multiply,
                   opacity);
  }
  // Offsets are whole pixels here: eighths divided by 8.
  DrawWrapped(r, handle, layer.width, layer.height, layer.offsetX / 8, layer.offsetY / 8, rt.drawScale);
}

}  // namespace

int64_t WrapInto(int64_t value, int64_t m) {
  // Gives a result in 0 … m − 1 for m > 0, e.g. WrapInto(-3, 10) = 7.
  int64_t r = value % m;
  return r < 0 ? r + m : r;
}

void DrawPanorama(Runtime& rt) { DrawLayer(rt, Panorama(rt), false); }
void DrawFog(Runtime& rt) { DrawLayer(rt, Fog(rt), true); }

}  // namespace lantern
