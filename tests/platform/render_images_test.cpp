// Image decoding: round trips through our own writers for every supported
// layout, and damaged or hostile input that must give an error, not a crash
// or a huge allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "platform/render/images.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer.h"

namespace lantern {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v in little-endian order, low byte first; for example 0x1234 gives
// 0x34 and then 0x12.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Builds a little-endian 32-bit field from two Put16 calls, low half first, which is the byte
// order the BMP and TGA headers below need.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A small test picture: distinct colours, one translucent pixel and one of the
// colour key when `alpha`.
Surface Sample(int w, int h, bool alpha) {
  // For the 5×3 samples the channels reach at most 160, 120 and 120.
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.At(x, y) = PackRgb(x * 40, y * 60, (x + y) * 20);
  // Both special pixels sit in row 0, so alpha samples need a width of at least 2.
  if (alpha) {
    s.At(0, 0) = 0x80102030u;
    s.At(1, 0) = 0xFFFE00FFu;
  }
  return s;
}

// BMP with a 40-byte header: 24 or 32 bits, or 8 bits with a palette built
// from the image's colours.
Bytes WriteBmp(const Surface& s, int bits, bool topDown) {
  // The palette gathers distinct pixels in the order they are first seen. Indices are written as
  // one byte, so the image may hold at most 256 colours.
  std::vector<uint32_t> palette;
  if (bits == 8)
    for (uint32_t p : s.pixels)
      if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  // Rows are padded to a multiple of 4 bytes. At width 5: 24 bits gives 16 bytes (15 used), 8 bits
  // gives 8 bytes (5 used), 32 bits gives 20 bytes with no padding.
  const int stride = ((s.width * bits + 31) / 32) * 4;
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry.
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  Bytes b = {'B', 'M'};
  Put32(b, offset + stride * s.height);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, s.width);
  // A negative height marks top-down rows; the cast keeps its two's-complement bits.
  Put32(b, static_cast<uint32_t>(topDown ? -s.height : s.height));
  Put16(b, 1);
  Put16(b, bits);
  // Compression field: zero means plain rows. The "bmp rle" case later patches this field at byte
  // 30.
  Put32(b, 0);
  Put32(b, stride * s.height);
  Put32(b, 2835);
  Put32(b, 2835);
  // Count of palette colours; it is zero for the 24- and 32-bit layouts.
  Put32(b, static_cast<uint32_t>(palette.size()));
  Put32(b, 0);
  // Each entry keeps the pixel's blue, green and red bytes in little-endian order, with the top
  // byte cleared.
  for (uint32_t p : palette) Put32(b, p & 0x00FFFFFF);
  for (int r = 0; r < s.height; ++r) {
    // Bottom-up files store the last image row first.
    const int y = topDown ? r : s.height - 1 - r;
    const size_t start = b.size();
    for (int x = 0; x < s.width; ++x) {
      const uint32_t p = s.At(x, y);
      if (bits == 8) b.push_back(static_cast<uint8_t>(std::find(palette.begin(), palette.end(), p) - palette.begin()));
      else if (bits == 24) { b.push_back(p & 255); b.push_back((p >> 8) & 255); b.push_back((p >> 16) & 255); }
      else Put32(b, p);
    }
    // Zero-fills the rest of the row up to the stride.
    b.resize(start + stride, 0);
  }
  return b;
}

// TGA true colour, 24 or 32 bits, plain or run-length encoded.
Bytes WriteTga(const Surface& s, int bits, bool rle, bool topDown) {
  // The 12 bytes up to the size fields give image type 10 (RLE true colour) or 2 (plain) and no
  // colour map. Width and height follow at byte 12, which is where the "tga zero size" and "too
  // large" cases patch.
  Bytes b = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, s.width);
  Put16(b, s.height);
  b.push_back(static_cast<uint8_t>(bits));
  // Descriptor byte: 8 alpha bits for 32-bit images, and bit 0x20 for a top-left origin.
  b.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
  // Each pixel is written as blue, green, red, plus alpha only at 32 bits.
  auto pixel = [&](uint32_t p) {
    b.push_back(p & 255);
    b.push_back((p >> 8) & 255);
    b.push_back((p >> 16) & 255);
    if (bits == 32) b.push_back(p >> 24);
  };
  // Flattens the pixels into file order, so runs can cross row ends.
  std::vector<uint32_t> order;
  for (int r = 0; r < s.height; ++r)
    for (int x = 0; x < s.width; ++x) order.push_back(s.At(x, topDown ? r : s.height - 1 - r));
  if (!rle) {
    for (uint32_t p : order) pixel(p);
    return b;
  }
  // Runs of equal pixels as run packets, everything else as raw packets.
  for (size_t i = 0; i < order.size();) {
    // The run is capped at 128 because a packet header holds count − 1 in 7 bits.
    size_t run = 1;
    while (i + run < order.size() && run < 128 && order[i + run] == order[i]) ++run;
    if (run > 1) {
      // The high bit marks a run packet; a run of 128 gives header 0xFF.
      b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      pixel(order[i]);
      i += run;
    } else {
      // Every pixel outside a run becomes its own raw packet, with header 0 meaning a count of 1.
      b.push_back(0);
      pixel(order[i++]);
    }
  }
  return b;
}

// Compresses with libjpeg into a memory buffer. The 4-byte rows are declared as BGRA, the byte
// order that 0xAARRGGBB words have in little-endian memory.
Bytes WriteJpeg(const Surface& s, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates mem and sets size as it writes. The bytes are copied out before mem is
  // freed.
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = s.width;
  info.image_height = s.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, so this loop feeds one row per call until all are
  // written.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const uint8_t*>(s.Row(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// Where the frame header (SOF0) of a JPEG begins.
size_t SofOffset(const Bytes& b) {
  // Starts at 2 to skip the start-of-image marker, and returns 0 when no SOF0 marker is found.
  for (size_t i = 2; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) return i;
  return 0;
}

// Forces full alpha, which is what formats or encodings without alpha decode to.
Surface Opaque(Surface s) {
  for (uint32_t& p : s.pixels) p |= 0xFF000000u;
  return s;
}

// An ASSERT failure here returns only from this helper. Width, height and every pixel must match
// exactly.
void ExpectDecodesTo(const Bytes& bytes, const Surface& expected) {
  Surface out;
  std::string error;
  ASSERT_TRUE(DecodeImage(bytes, out, error)) << error;
  EXPECT_EQ(out.width, expected.width);
  EXPECT_EQ(out.height, expected.height);
  EXPECT_EQ(out.pixels, expected.pixels);
}

TEST(RenderImages, PngRoundTripKeepsPixelsAndAlpha) {
  const Surface img = Sample(5, 3, true);
  ExpectDecodesTo(EncodePng(img, true), img);
  // Without alpha the encoder drops translucency, so the decoded image is compared with its opaque
  // form.
  ExpectDecodesTo(EncodePng(img, false), Opaque(img));
  EXPECT_EQ(DetectImageFormat(EncodePng(img, true)), ImageFormat::Png);
  std::string error;
  // An empty surface gives no bytes and a message.
  EXPECT_TRUE(EncodePng(Surface{}, false, &error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(RenderImages, PngFileIsWrittenWhole) {
  // The process id in the name keeps parallel test runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("lantern_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Surface img = Sample(4, 4, false);
  std::string error;
  ASSERT_TRUE(WritePngFile(img, dir / "shot.png", false, &error)) << error;
  std::ifstream in(dir / "shot.png", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
  ExpectDecodesTo(bytes, img);
  // The write must leave no .tmp file beside the result.
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.tmp"));
  // A parent directory that does not exist must make the write fail and set an error.
  EXPECT_FALSE(WritePngFile(img, dir / "missing" / "shot.png", false, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

TEST(RenderImages, BmpLayouts) {
  const Surface img = Opaque(Sample(5, 3, false));  // width 5 pads the 24-bit and 8-bit rows
  for (int bits : {8, 24, 32})
    for (bool topDown : {false, true}) {
      // Labels any failure with the layout being checked.
      SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown);
      ExpectDecodesTo(WriteBmp(img, bits, topDown), img);
    }
}

TEST(RenderImages, TgaLayouts) {
  const Surface img = Sample(5, 3, true);
  for (bool rle : {false, true})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rle " << rle << ", top-down " << topDown);
      ExpectDecodesTo(WriteTga(img, 32, rle, topDown), img);
      // 24 bits hold no alpha, so the translucent pixel comes back opaque.
      ExpectDecodesTo(WriteTga(img, 24, rle, topDown), Opaque(img));
    }
  // Long runs span several packets.
  Surface flat(300, 2, PackRgb(7, 8, 9));
  // 600 equal pixels: four packets of 128 and one of 88.
  ExpectDecodesTo(WriteTga(flat, 24, true, false), flat);
}

TEST(RenderImages, JpegDecodesCloseToTheOriginal) {
  // One flat colour at quality 95, so each channel should stay within 3 of the original.
  Surface flat(16, 16, PackRgb(200, 100, 50));
  Surface out;
  std::string error;
  ASSERT_TRUE(DecodeImage(WriteJpeg(flat, 95), out, error)) << error;
  ASSERT_EQ(out.width, 16);
  ASSERT_EQ(out.height, 16);
  for (uint32_t p : out.pixels) {
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 100, 3);
    EXPECT_NEAR(static_cast<int>(p & 255), 50, 3);
  }
}

TEST(RenderImages, BadInputGivesAnErrorNotACrash) {
  const Surface img = Sample(8, 8, true);
  const Bytes png = EncodePng(img, true);
  const Bytes bmp = WriteBmp(Opaque(img), 24, false);
  const Bytes tga = WriteTga(img, 32, false, false);
  // 1600 equal pixels make 12 full packets and one of 64, each 4 bytes long; cut at 30 this keeps
  // the 18-byte header and three packets.
  const Bytes tgaRle = WriteTga(Surface(40, 40, PackRgb(1, 2, 3)), 24, true, false);
  const Bytes jpeg = WriteJpeg(Opaque(img), 80);

  // Keeps the first n bytes, or all of them if n is past the end.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); };
  // Overwrites bytes in a copy; at + v.size() must stay within b.
  auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  // A PNG header (with a valid checksum) that claims 8000×8000 RGBA pixels in
  // a file of a few hundred bytes, and one beyond the dimension cap.
  auto withSize = [&](std::initializer_list<uint8_t> size) {
    // IHDR data starts at byte 16, after the 8-byte signature and the chunk length and type. Its
    // big-endian width and height come first. The CRC covers the 17 bytes of type and data from
    // byte 12 and is stored big-endian at byte 29.
    Bytes b = patched(png, 16, size);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, b.data() + 12, 17));
    return patched(b, 29, {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
  };
  const Bytes pngHuge = withSize({0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40});
  // Width 0x00010000 (65536) with height 8.
  const Bytes pngTooWide = withSize({0, 1, 0, 0, 0, 0, 0, 8});
  // The sample's two special pixels break the runs, so this mixes run and raw packets.
  const Bytes tgaMixedRle = WriteTga(img, 32, true, false);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"png signature only", cut(png, 8)},
      {"png truncated", cut(png, png.size() / 2)},
      {"png huge claim", pngHuge},
      {"png too wide", pngTooWide},
      {"png bad crc", patched(png, 29, {0xAB})},
      {"jpeg header only", cut(jpeg, 3)},
      {"jpeg truncated header", cut(jpeg, 40)},
      {"jpeg truncated body", cut(jpeg, jpeg.size() - 20)},
      {"jpeg huge claim", patched(jpeg, SofOffset(jpeg) + 5, {0x1F, 0x40, 0x1F, 0x40})},
      {"bmp truncated pixels", cut(bmp, bmp.size() - 10)},
      {"bmp header only", cut(bmp, 20)},
      {"bmp huge", patched(bmp, 18, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0})},
      {"bmp negative width", patched(bmp, 18, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"bmp offset past end", patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"bmp header size past end", patched(bmp, 14, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"bmp 16 bits", patched(bmp, 28, {16, 0})},
      {"bmp rle", patched(bmp, 30, {1, 0, 0, 0})},
      {"tga truncated", cut(tga, tga.size() - 1)},
      {"tga rle truncated", cut(tgaRle, tgaRle.size() - 2)},
      {"tga zero size", patched(tga, 12, {0, 0})},
      {"tga rle packets cut", cut(tgaMixedRle, tgaMixedRle.size() - 3)},
      {"tga too large", patched(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"tga huge rle claim", patched(cut(tgaRle, 30), 12, {0x40, 0x1F, 0x40, 0x1F})},
  };
  for (const Case& c : cases) {
    // Starting at 2×2 shows that a failed decode leaves the output with no pixels.
    Surface out(2, 2);
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, out, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(out.pixels.empty()) << c.name;
  }
  Surface out;
  std::string error;
  Renderer r;
  // A PNG cut to 30 bytes fails to load and adds no graphic.
  EXPECT_EQ(r.LoadGraphic(cut(png, 30), &error), -1);
  EXPECT_EQ(r.GraphicCount(), 0);
  const int ok = r.LoadGraphic(png, &error);
  EXPECT_EQ(r.SizeOf(ok).width, 8);
}

}  // namespace
}  // namespace lantern

namespace lantern {
namespace {

// A valid 1-bit greyscale PNG of w×h black pixels: a few kilobytes that
// decode to w·h·4 bytes.
Bytes TinyBigPng(uint32_t w, uint32_t h) {
  // PNG integers are big-endian.
  auto be32 = [](Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  };
  // A chunk is its data length, then type and data, then a CRC over the type and data.
  auto chunk = [&](Bytes& out, const char* type, const Bytes& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // Bit depth 1, colour type 0 (greyscale), and zero for compression, filter and interlace.
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  // Each row is (w + 7) / 8 packed bytes plus a leading filter byte; all zeros means no filter and
  // black pixels. At 8192 wide that is 1025 × 8192 raw bytes.
  const Bytes raw(static_cast<size_t>((w + 7) / 8 + 1) * h, 0);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

TEST(RenderImages, ASmallFileCannotClaimAHugeSurface) {
  // 8192×8192 is over the cap, yet the file stays under 64 KiB.
  const Bytes huge = TinyBigPng(8192, 8192);
  EXPECT_LT(huge.size(), 64u * 1024);
  Surface out;
  std::string error;
  EXPECT_FALSE(DecodeImage(huge, out, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // At the cap it still decodes.
  EXPECT_TRUE(DecodeImage(TinyBigPng(4096, 4096), out, error)) << error;
  EXPECT_EQ(out.width, 4096);
}

TEST(RenderImages, GraphicsTogetherStayWithinTheirMemoryLimit) {
  Renderer r;
  // Room for exactly three 100×100 surfaces at 4 bytes per pixel: 120000 bytes.
  r.SetGraphicMemoryLimit(3 * 100 * 100 * 4);
  const Bytes png = EncodePng(Surface(100, 100, 0xFF102030u), true);
  int handles[3];
  for (int& h : handles) ASSERT_GT(h = r.LoadGraphic(png), 0);
  std::string error;
  // A fourth load would pass the limit, so it returns -1 with a message in MiB.
  EXPECT_EQ(r.LoadGraphic(png, &error), -1);
  EXPECT_NE(error.find("MiB"), std::string::npos);
  // With the limit full, even a 10×10 screen (400 bytes) does not fit.
  EXPECT_EQ(r.MakeScreen(10, 10), -1);
  // A derived graphic keeps its image's pixels counted.
  const int part = r.DeriveGraphic(0, 0, 10, 10, handles[0]);
  ASSERT_GT(part, 0);
  r.DeleteGraphic(handles[0]);
  EXPECT_EQ(r.MakeScreen(10, 10), -1);
  r.DeleteGraphic(part);
  EXPECT_GT(r.LoadGraphic(png), 0);
  r.DeleteAllGraphics();
  EXPECT_EQ(r.GraphicBytes(), 0);
}

}  // namespace
}  // namespace lantern
