// Text drawn a glyph row at a time costs a renderer call per row of every
// glyph, most of them shorter than a blending step. The batch gathers the
// rows of a text and blends them onto the target in long runs when it is
// flushed, with the same pixels as drawing each row when it was added.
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
  /// Starts gathering rows for the renderer's current target; rows still
  /// pending from an earlier start are drawn first.
  void Begin(Renderer& renderer);
  /// Like Renderer::DrawCoverage, drawn at the next Flush.
  void Add(int x, int y, const uint8_t* coverage, int count, uint32_t colour);
  /// Draws every row added since Begin, with the renderer's current blend
  /// mode and brightness, and ends the batch.
  void Flush();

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
  void FlushLayer(Layer& layer);

  Renderer* renderer_ = nullptr;
  bool direct_ = false;  // a target too large to mirror: rows are drawn at once
  int width_ = 0, height_ = 0, stride_ = 0;
  std::array<Layer, kMaxLayers> layers_;
  int layerCount_ = 0;
  std::vector<uint8_t> scaled_;
};

}  // namespace lantern
