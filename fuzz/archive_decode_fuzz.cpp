// Fuzzes the compressed-block decoder with raw blocks, and the compressor
// with raw data that must come back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/archive/archive_codec.h"

using namespace lantern::archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  std::vector<uint8_t> out;
  DecodeBlock(input, out, nullptr);

  std::vector<uint8_t> block = EncodeBlock(input), back;
  if (!DecodeBlock(block, back, nullptr) || back.size() != size ||
      (size > 0 && !std::equal(back.begin(), back.end(), data)))
    std::abort();
  return 0;
}
