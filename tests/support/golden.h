// Frames compared exactly against small golden PNGs under tests/<dir>/golden.
// With LANTERN_UPDATE_GOLDEN=1 in the environment a differing or missing
// golden file is (re)written instead, to be reviewed and committed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/images.h"
#include "platform/render/png_writer.h"
#include "platform/surface.h"

namespace lantern::testing {

// Loads the golden PNG below the source tree's tests folder. `differing` stays −1 when the file is
// missing or empty, cannot be decoded, or differs in size; otherwise it counts the pixels whose
// colour differs. A match succeeds. Otherwise the golden is rewritten when updating is enabled; if
// it is not, the frame is written to the temp folder and the result reports a failure.
inline ::testing::AssertionResult MatchesGolden(const Surface& frame, const std::string& relativePath) {
  const std::filesystem::path path = std::filesystem::path(LANTERN_SOURCE_DIR) / "tests" / relativePath;
  const char* update = std::getenv("LANTERN_UPDATE_GOLDEN");
  std::ifstream in(path, std::ios::binary);
  // A missing file leaves `bytes` empty, which counts as unread below.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Surface golden;
  std::string error;
  const bool read = !bytes.empty() && DecodeImage(bytes, golden, error);
  int differing = -1;
  if (read && golden.width == frame.width && golden.height == frame.height) {
    differing = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i)
      if ((frame.pixels[i] | 0xFF000000u) != (golden.pixels[i] | 0xFF000000u)) ++differing;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  // Only the exact value "1" turns on rewriting; any other value behaves as if the variable were
  // unset.
  if (update && std::string(update) == "1") {
    WritePngFile(frame, path);
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  // The failing frame keeps the golden file's name, so it can be opened next to the golden for
  // comparison.
  const std::filesystem::path actual = std::filesystem::temp_directory_path() / path.filename();
  WritePngFile(frame, actual);
  return ::testing::AssertionFailure() << relativePath << ": "
                                       << (differing < 0 ? "missing or of another size" : std::to_string(differing) + " pixels differ")
                                       << "; this frame is at " << actual;
}

}  // namespace lantern::testing
