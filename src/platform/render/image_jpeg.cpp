// JPEG through libjpeg(-turbo). libjpeg reports fatal errors through a
// callback that must not return; it jumps back to DecodeJpegInto, whose frame
// holds no object with a destructor between setjmp and the jump.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/render/image_readers.h"

namespace lantern::image_detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnFatalError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings about damaged data are passed over (many real files have a few
// stray bytes), but data that ends early makes the file unusable: otherwise a
// short file claiming a huge size would be decoded, grey, at full size.
void OnMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) OnFatalError(info);
}

// Libjpeg's own working memory grows with the image (progressive files keep
// every coefficient); this bounds it.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

enum class Step { Ok, Failed, TooLarge };

// Plain C-style body: `out` is sized from a callback once the header is known.
Step DecodeJpegInto(const uint8_t* data, size_t size, Surface* out, std::string* error, ErrorManager* err,
                    jpeg_decompress_struct* info) {
  info->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = OnFatalError;
  err->pub.emit_message = OnMessage;
  err->message[0] = '\0';
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(info);
    return Step::Failed;
  }
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  if (!CheckImageSize(info->image_width, info->image_height, *error)) {
    jpeg_destroy_decompress(info);
    return Step::TooLarge;
  }
  // Huffman coding spends at least one bit on every 8×8 block of the first
  // component, so a header claiming more blocks than the file has bits
  // belongs to a truncated file; refusing it avoids allocating for it.
  const uint64_t blocks = (uint64_t{info->image_width} + 7) / 8 * ((uint64_t{info->image_height} + 7) / 8);
  if (!info->arith_code && blocks > uint64_t{size} * 8) {
    *error = "JPEG is truncated: its header claims " + std::to_string(info->image_width) + "x" +
             std::to_string(info->image_height) + " pixels but the file is too short to hold them";
    jpeg_destroy_decompress(info);
    return Step::TooLarge;
  }
  if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
    *error = "CMYK JPEG images are not supported";
    jpeg_destroy_decompress(info);
    return Step::TooLarge;
  }
  info->out_color_space = JCS_EXT_BGRA;  // bytes B, G, R, 0xFF: a little-endian 0xFFRRGGBB
  jpeg_start_decompress(info);
  if (info->output_width != info->image_width || info->output_height != info->image_height ||
      info->output_components != 4) {
    *error = "unexpected JPEG output layout";
    jpeg_destroy_decompress(info);
    return Step::TooLarge;
  }
  out->width = static_cast<int>(info->output_width);
  out->height = static_cast<int>(info->output_height);
  // Rows are added as they are decoded, so a file that ends early is caught
  // before the whole image has been allocated. Real files hold far fewer than
  // 1024 pixels per byte, so they get one allocation of the exact size.
  out->pixels.reserve(std::min<size_t>(static_cast<size_t>(out->width) * out->height, size * 1024));
  while (info->output_scanline < info->output_height) {
    const size_t y = info->output_scanline;
    out->pixels.resize((y + 1) * out->width);
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() + y * out->width);
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  out->pixels.shrink_to_fit();
  return Step::Ok;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> b, Surface& out, std::string& error) {
  ErrorManager err;
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  Surface decoded;
  switch (DecodeJpegInto(b.data(), b.size(), &decoded, &error, &err, &info)) {
    case Step::Ok:
      out = std::move(decoded);
      return true;
    case Step::Failed:
      error = std::string("bad JPEG: ") + err.message;
      return false;
    case Step::TooLarge:
      return false;
  }
  return false;
}

}  // namespace lantern::image_detail
