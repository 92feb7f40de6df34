// Text drawn a glyph row at a time costs a renderer call per row of every
// glyph, most of them shorter than a blending step. The batch gathers the
// rows of a text and blends them onto the target in long runs, with the same
// pixels as drawing each row when it was added. It keeps the rows after
// drawing them, so a text that has not changed is drawn again without
// rendering its glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lantern {

class Renderer;

/// Scratch for drawing text: reused from frame to frame, so drawing
/// allocates nothing once it has grown to the target's size.
class CoverageBatch {
 public:
  /// Makes the renderer's current target the one drawn into. True when the
  /// rows held were gathered for that same target (they are dropped
  /// otherwise).
  bool Begin(Renderer& renderer);
  /// Like Renderer::DrawCoverage, drawn at the next Draw.
  void Add(int x, int y, const uint8_t* coverage, int count, uint32_t colour);
  /// Draws every row held, with the renderer's current blend mode and
  /// brightness, in the order the rows were added.
  void Draw();
  /// Drops the rows held.
  void Clear();

 private:
  // The rows of one colour that overlap nothing else in the layer; layers
  // are drawn bottom up, and a row goes above every layer it overlaps, so
  // rows that touch the same pixel are drawn in the order they came.
  struct Layer {
    uint32_t colour = 0;
    std::vector<uint8_t> coverage;  // height × stride, 0 outside the rows
    std::vector<int> left, right;   // per row: the columns written, [left, right)
    int top = 0, bottom = 0;        // rows written, [top, bottom)
  };
  static constexpr int kMaxLayers = 4;

  bool Overlaps(const Layer& layer, int y, int x, const uint8_t* coverage, int count) const;
  void Put(Layer& layer, int y, int x, const uint8_t* coverage, int count);
  void DrawLayer(const Layer& layer);
  void ClearLayer(Layer& layer);

  Renderer* renderer_ = nullptr;
  bool direct_ = false;           // a target too large to mirror: rows are drawn at once
  bool complete_ = true;          // false when rows went to the target early (layers ran out)
  int width_ = 0, height_ = 0, stride_ = 0;
  std::array<Layer, kMaxLayers> layers_;
  int layerCount_ = 0;
  std::vector<uint8_t> scaled_;
};

}  // namespace lantern
