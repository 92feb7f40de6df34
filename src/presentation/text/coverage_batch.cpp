#include "presentation/text/coverage_batch.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/render/renderer.h"

namespace lantern {
namespace {

// Targets larger than this are drawn row by row rather than mirrored.
constexpr int64_t kMaxMirroredPixels = int64_t{4096} * 4096;
constexpr uint32_t kOpaque = 0xFF000000u;
// Words without coverage that a run blends through rather than ending.
constexpr int kGapWords = 8;

constexpr uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The top bit of each byte that is not zero.
constexpr uint64_t NonZeroBytes(uint64_t w) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  return (((w & low7) + low7) | w) & ~low7;
}

}  // namespace

bool CoverageBatch::Begin(Renderer& renderer) {
  renderer_ = &renderer;
  const Surface& target = renderer.Target();
  const bool direct = int64_t{target.width} * target.height > kMaxMirroredPixels;
  // Rows are kept clipped to the target, so they serve any target of its size.
  if (!direct && !direct_ && complete_ && target.width == width_ && target.height == height_) return true;
  Clear();
  direct_ = direct;
  if (direct_) return false;
  width_ = target.width;
  height_ = target.height;
  // Eight spare columns, so a row is read in whole words past its end.
  stride_ = width_ + 8;
  for (Layer& layer : layers_) {
    layer.coverage.clear();
    layer.coverage.shrink_to_fit();
  }
  return false;
}

void CoverageBatch::Add(int x, int y, const uint8_t* coverage, int count, uint32_t colour) {
  if (!renderer_ || !coverage || count <= 0) return;
  if (direct_) {
    renderer_->DrawCoverage(x, y, coverage, count, colour);
    return;
  }
  // What the renderer would clip away, and rows of no opacity, change nothing
  // (targets are opaque, so a pixel under coverage 0 keeps its value).
  const uint32_t alpha = colour >> 24;
  if (y < 0 || y >= height_ || alpha == 0) return;
  const int64_t from = std::max<int64_t>(0, -int64_t{x}), to = std::min<int64_t>(count, int64_t{width_} - x);
  if (to <= from) return;
  const int n = static_cast<int>(to - from);
  const int x0 = static_cast<int>(x + from);
  const uint8_t* cov = coverage + from;
  if (alpha != 255) {
    scaled_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) scaled_[k] = static_cast<uint8_t>(Div255(cov[k] * alpha));
    cov = scaled_.data();
  }
  colour |= kOpaque;

  int over = -1;  // the highest layer this row overlaps
  for (int k = layerCount_ - 1; k >= 0; --k)
    if (Overlaps(layers_[k], y, x0, cov, n)) {
      over = k;
      break;
    }
  int into = -1;
  for (int k = over + 1; k < layerCount_ && into < 0; ++k)
    if (layers_[k].colour == colour) into = k;
  if (into < 0) {
    if (layerCount_ == kMaxLayers) {
      // Out of layers: what is held goes to the target now.
      Draw();
      Clear();
      complete_ = false;
    }
    into = layerCount_++;
    Layer& layer = layers_[into];
    layer.colour = colour;
    const size_t size = static_cast<size_t>(height_) * stride_;
    if (layer.coverage.size() != size) {
      layer.coverage.assign(size, 0);
      layer.left.assign(static_cast<size_t>(height_), INT_MAX);
      layer.right.assign(static_cast<size_t>(height_), INT_MIN);
      layer.top = height_;
      layer.bottom = 0;
    }
  }
  Put(layers_[into], y, x0, cov, n);
}

bool CoverageBatch::Overlaps(const Layer& layer, int y, int x, const uint8_t* coverage, int count) const {
  const int a = std::max(x, layer.left[y]), b = std::min(x + count, layer.right[y]);
  if (a >= b) return false;
  const uint8_t* row = layer.coverage.data() + static_cast<size_t>(y) * stride_;
  int i = a;
  for (; i + 8 <= b; i += 8)
    if (NonZeroBytes(Word(row + i)) & NonZeroBytes(Word(coverage + (i - x)))) return true;
  for (; i < b; ++i)
    if (row[i] && coverage[i - x]) return true;
  return false;
}

void CoverageBatch::Put(Layer& layer, int y, int x, const uint8_t* coverage, int count) {
  uint8_t* row = layer.coverage.data() + static_cast<size_t>(y) * stride_ + x;
  int& left = layer.left[y];
  int& right = layer.right[y];
  if (x >= right || x + count <= left) {
    std::memcpy(row, coverage, static_cast<size_t>(count));
  } else {
    // Where one of the two has coverage the other has none.
    for (int i = 0; i < count; ++i) row[i] |= coverage[i];
  }
  left = std::min(left, x);
  right = std::max(right, x + count);
  layer.top = std::min(layer.top, y);
  layer.bottom = std::max(layer.bottom, y + 1);
}

void CoverageBatch::Draw() {
  if (!renderer_) return;
  for (int k = 0; k < layerCount_; ++k) DrawLayer(layers_[k]);
}

void CoverageBatch::DrawLayer(const Layer& layer) {
  for (int y = layer.top; y < layer.bottom; ++y) {
    const int left = layer.left[y], right = layer.right[y];
    const uint8_t* row = layer.coverage.data() + static_cast<size_t>(y) * stride_;
    // Runs of whole words with coverage; gaps of a few words without any are
    // blended along (cheaper than another call), longer ones skipped.
    for (int i = left; i < right;) {
      while (i < right && Word(row + i) == 0) i += 8;
      if (i >= right) break;
      const int start = i;
      int end = i;
      while (i < right) {
        if (Word(row + i) != 0) {
          i += 8;
          end = i;
        } else if (i - end >= kGapWords * 8) {
          break;
        } else {
          i += 8;
        }
      }
      renderer_->DrawCoverage(start, y, row + start, std::min(end, width_) - start, layer.colour);
      i = std::max(i, end);
    }
  }
}

void CoverageBatch::Clear() {
  for (int k = 0; k < layerCount_; ++k) ClearLayer(layers_[k]);
  layerCount_ = 0;
  complete_ = true;
}

void CoverageBatch::ClearLayer(Layer& layer) {
  for (int y = layer.top; y < layer.bottom; ++y) {
    int& left = layer.left[y];
    int& right = layer.right[y];
    if (left < right) std::memset(layer.coverage.data() + static_cast<size_t>(y) * stride_ + left, 0, right - left);
    left = INT_MAX;
    right = INT_MIN;
  }
  layer.top = height_;
  layer.bottom = 0;
}

}  // namespace lantern
