// PNG writing of a Surface (screenshots and test output).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace lantern {

// The PNG file bytes of `image`: RGB, or RGBA when `withAlpha`. Empty (with
// `error` set) when the surface is empty or inconsistent.
std::vector<uint8_t> EncodePng(const Surface& image, bool withAlpha, std::string* error = nullptr);

// Writes `image` as a PNG file through a temporary file renamed into place, so
// a failed write never leaves a half-written file. False with `error` set on
// failure.
bool WritePngFile(const Surface& image, const std::filesystem::path& path, bool withAlpha = false,
                  std::string* error = nullptr);

}  // namespace lantern
