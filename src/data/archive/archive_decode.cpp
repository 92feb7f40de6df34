#include <cstring>
#include <new>

#include "data/archive/archive_codec.h"
#include "data/archive/archive_format.h"

namespace lantern::archive {
namespace {

// Most a back-reference can produce per encoded byte: 8195 bytes from the
// escape, the code, the extra length byte and one distance byte.
constexpr uint64_t kMaxExpansion = 2049;
// Above this a lying size could cost real memory, so the block is checked
// in a first pass that writes nothing before the output is allocated.
constexpr uint32_t kCheckFirstAbove = 16u << 20;

const char* Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return why;
}

// One pass over the encoded bytes. With kWrite false only the sizes and
// references are checked; the output pointer is then never dereferenced.
template <bool kWrite>
const char* Run(const uint8_t* in, const uint8_t* end, uint8_t escape, uint8_t* out, size_t outSize) {
  size_t o = 0;
  while (in < end) {
    const void* hit = std::memchr(in, escape, static_cast<size_t>(end - in));
    const uint8_t* stop = hit ? static_cast<const uint8_t*>(hit) : end;
    size_t run = static_cast<size_t>(stop - in);
    if (run > outSize - o) return "literal bytes run past the decoded size";
    // An empty run may meet an empty output, whose pointer is null.
    if constexpr (kWrite)
      if (run > 0) std::memcpy(out + o, in, run);
    o += run;
    in = stop;
    if (in == end) break;
    if (end - in < 2) return "block ends inside a back-reference";
    unsigned c = in[1];
    in += 2;
    if (c == escape) {
      if (o == outSize) return "literal bytes run past the decoded size";
      if constexpr (kWrite) out[o] = escape;
      ++o;
      continue;
    }
    if (c > escape) --c;
    size_t length = c >> 3;
    if (c & 4) {
      if (in == end) return "block ends inside a back-reference";
      length |= static_cast<size_t>(*in++) << 5;
    }
    length += 4;
    unsigned width = (c & 3) + 1;
    if (width > 3) return "back-reference with an unknown distance width";
    if (static_cast<size_t>(end - in) < width) return "block ends inside a back-reference";
    size_t distance = in[0];
    if (width > 1) distance |= static_cast<size_t>(in[1]) << 8;
    if (width > 2) distance |= static_cast<size_t>(in[2]) << 16;
    distance += 1;
    in += width;
    if (distance > o) return "back-reference reaches before the start of the output";
    if (length > outSize - o) return "back-reference runs past the decoded size";
    if constexpr (kWrite) {
      uint8_t* dst = out + o;
      const uint8_t* src = dst - distance;
      if (distance >= length) {
        std::memcpy(dst, src, length);
      } else if (distance == 1) {
        std::memset(dst, *src, length);
      } else {
        // Overlapping: the output repeats the last `distance` bytes. The
        // bytes from src to the write point are whole periods, so each step
        // copies all of them at once and the copied span doubles.
        size_t done = 0;
        while (done < length) {
          size_t n = length - done < done + distance ? length - done : done + distance;
          std::memcpy(dst + done, src, n);
          done += n;
        }
      }
    }
    o += length;
  }
  if (o != outSize) return "encoded bytes end before the decoded size is reached";
  return nullptr;
}

}  // namespace

bool DecodeBlock(std::span<const uint8_t> block, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  if (block.size() < kBlockHeaderSize) return !Fail(error, "compressed block shorter than its header");
  uint32_t decoded = LoadU32(block.data());
  uint32_t encoded = LoadU32(block.data() + 4);
  uint8_t escape = block[8];
  if (encoded < kBlockHeaderSize || encoded > block.size())
    return !Fail(error, "compressed block's encoded size does not fit the stored block");
  const uint8_t* in = block.data() + kBlockHeaderSize;
  const uint8_t* end = block.data() + encoded;
  if (decoded > kMaxDecodedSize || decoded > static_cast<uint64_t>(end - in) * kMaxExpansion)
    return !Fail(error, "compressed block claims more decoded bytes than it can hold");
  if (decoded > kCheckFirstAbove) {
    if (const char* why = Run<false>(in, end, escape, nullptr, decoded)) return !Fail(error, why);
  }
  try {
    out.resize(decoded);
  } catch (const std::bad_alloc&) {
    return !Fail(error, "out of memory for the decoded file");
  }
  if (const char* why = Run<true>(in, end, escape, out.data(), decoded)) {
    out.clear();
    return !Fail(error, why);
  }
  return true;
}

}  // namespace lantern::archive
