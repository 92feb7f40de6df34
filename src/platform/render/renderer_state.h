// Private to the renderer: the records behind graphic handles.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/blend.h"
#include "platform/render/renderer.h"

namespace lantern {

// Decoded or drawn pixels, shared by a graphic and the graphics derived from it.
struct RenderImage {
  Surface surface;
  // Whether every pixel has alpha 255 and none is the colour key: −1 not yet
  // known (drawing into a target resets it), 0 no, 1 yes. Opaque images take
  // the faster paths when drawn with transparency.
  int8_t opaque = -1;
};

struct RenderGraphic {
  std::shared_ptr<RenderImage> image;
  int x = 0, y = 0, w = 0, h = 0;  // the rectangle of the image it shows
  bool drawable = false;           // made by MakeScreen
};

struct Renderer::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  std::shared_ptr<RenderImage> screen;
  // Bytes of pixels held by graphics; shared with the images' deleters, so an
  // image counts until its last graphic (or a derived one) lets it go.
  std::shared_ptr<int64_t> liveBytes = std::make_shared<int64_t>(0);
  int64_t byteLimit = kDefaultGraphicMemoryLimit;
  std::unordered_map<int, RenderGraphic> graphics;
  int nextHandle = 1;
  int target = kScreenTarget;
  BlendMode mode = BlendMode::None;
  int param = 255;
  int bright[3] = {255, 255, 255};
  // Scratch rows reused by every draw.
  std::vector<uint32_t> row;
  std::vector<uint8_t> coverage;
  std::vector<int> columns;
  // A row of one colour for coverage drawing, kept while text of that colour is drawn.
  std::vector<uint32_t> solid;
  uint32_t solidColour = 0;
  // Draws onto the back buffer change nothing (SetScreenDiscarded).
  bool discardScreen = false;

  RenderImage& TargetImage() {
    if (target != kScreenTarget) {
      auto it = graphics.find(target);
      if (it != graphics.end()) return *it->second.image;
    }
    return ScreenImage();
  }
  // The back buffer, made opaque black on first use.
  RenderImage& ScreenImage() {
    if (screen->surface.pixels.empty()) MakeScreen();
    return *screen;
  }
  void MakeScreen();
  bool Discarding() { return discardScreen && &TargetImage() == screen.get(); }
  const RenderGraphic* Find(int handle) const {
    auto it = graphics.find(handle);
    return it == graphics.end() ? nullptr : &it->second;
  }
  int AddGraphic(RenderGraphic g);
  // The blend of the current state for a source drawn with or without
  // transparency.
  render_detail::RowBlend MakeBlend(bool transparent, RenderImage& source) const;
};

// Every pixel opaque and none of the colour key (cached on the image).
bool IsOpaque(RenderImage& image);

}  // namespace lantern
