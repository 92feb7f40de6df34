// Private to the blenders: picks the kernel specialised for a blend's mode
// and flags from a family of kernels K::fn<mode, perPixel, bright, coverage>.
#pragma once

#include "platform/render/blend.h"

namespace lantern::render_detail {

// Packs the flags into three bits (per-pixel 4, bright 2, coverage 1), so each case names one
// instantiation. For example, per-pixel plus coverage is 5, which gives fn<kMode, true, false,
// true>, and the default takes 7.
template <class K, BlendMode kMode>
RowKernel PickForMode(bool perPixel, bool bright, bool coverage) {
  switch ((perPixel ? 4 : 0) | (bright ? 2 : 0) | (coverage ? 1 : 0)) {
    case 0: return K::template fn<kMode, false, false, false>;
    case 1: return K::template fn<kMode, false, false, true>;
    case 2: return K::template fn<kMode, false, true, false>;
    case 3: return K::template fn<kMode, false, true, true>;
    case 4: return K::template fn<kMode, true, false, false>;
    case 5: return K::template fn<kMode, true, false, true>;
    case 6: return K::template fn<kMode, true, true, false>;
    default: return K::template fn<kMode, true, true, true>;
  }
}

// Turns the run-time mode into a template argument. Multiply breaks out of the switch, so it, and
// any value outside the listed enumerators, reaches the final return.
template <class K>
RowKernel PickKernel(const RowBlend& b, bool coverage) {
  const bool pp = b.perPixelAlpha, br = b.useBright;
  switch (b.mode) {
    case BlendMode::None: return PickForMode<K, BlendMode::None>(pp, br, coverage);
    case BlendMode::Alpha: return PickForMode<K, BlendMode::Alpha>(pp, br, coverage);
    case BlendMode::Add: return PickForMode<K, BlendMode::Add>(pp, br, coverage);
    case BlendMode::Subtract: return PickForMode<K, BlendMode::Subtract>(pp, br, coverage);
    case BlendMode::Multiply: break;
  }
  return PickForMode<K, BlendMode::Multiply>(pp, br, coverage);
}

}  // namespace lantern::render_detail
