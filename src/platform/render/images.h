// Image decoding from memory: PNG, JPEG, BMP and TGA bytes become a Surface of
// 0xAARRGGBB pixels. Every reader checks its input against the end of the
// buffer and refuses absurd sizes before allocating, so damaged or hostile
// files give an error text and never a crash or a huge allocation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/surface.h"

namespace lantern {

// Largest width or height accepted, and largest pixel count (16 Mi pixels,
// 64 MiB decoded: far above what games draw, and a small file can no longer
// claim a quarter gigabyte).
constexpr int kMaxImageDimension = 16384;
constexpr int64_t kMaxImagePixels = int64_t{16} * 1024 * 1024;

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Tga };

// Recognises the format from the first bytes (TGA, which has no signature,
// by a plausible header).
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes);

// Decodes `bytes` into `out`. On failure returns false, leaves `out` empty and
// puts a short English reason into `error`.
bool DecodeImage(std::span<const uint8_t> bytes, Surface& out, std::string& error);

}  // namespace lantern
