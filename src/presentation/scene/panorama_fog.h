// The panorama behind the map and the fog above it: screen-covering images
// from system database type 13 that repeat, drift and follow the camera at a
// fraction of its movement.
#pragma once

#include <cstdint>

namespace lantern {

struct Runtime;

// Drawing state of one image layer; reset at every change to another map.
struct ImageLayer {
  int32_t loaded = -1;             // the image number last loaded
  int32_t entry = -1;              // graphic cache entry; −1 none
  int32_t width = 2, height = 2;   // pixels
  int64_t driftX = 0, driftY = 0;  // accumulators, 1/8 pixel, kept in 0 … 8·size − 1
  int32_t offsetX = 0, offsetY = 0;  // 1/8 pixel, 0 … 8·size − 1
};

void DrawPanorama(Runtime& rt);
void DrawFog(Runtime& rt);

// (a + b) mod m with the result in 0 … m − 1 (m > 0).
int64_t WrapInto(int64_t value, int64_t m);

}  // namespace lantern
