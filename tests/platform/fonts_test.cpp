/*
 * Tests FontSystem, which resolves game font names (often Shift-JIS) to installed font files with
 * a fallback, measures and draws Shift-JIS strings onto 32-bit Surface buffers, and takes extra
 * font files at run time. Each test owns its own FontSystem; fonts are integer handles from
 * CreateFont, and -1 answers a bad size or a dead handle. Touched finds the box and count of
 * changed pixels, so placement, clipping, zoom and outlines are checked without reference images.
 * The last test drives the Shift-JIS decoder alone, one character per call.
 */
#include "platform/fonts/font_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fonts/sjis_decode.h"
#include "platform/text.h"

namespace lantern {
namespace {

// Alpha sits in the top byte and red in the next, which the mask check in the colour test relies
// on.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// Lets the tests keep readable UTF-8 literals while the code under test receives Shift-JIS.
std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }

// The bounding box of the pixels that differ from `background`.
struct Box {
  // The box starts inverted so the first changed pixel sets both ends; with no change, count stays
  // 0 and x1 stays below x0.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
};
// Scans every pixel; the cost is width times height, which is small for these surfaces.
Box Touched(const Surface& s, uint32_t background) {
  Box b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y) != background) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        ++b.count;
      }
  return b;
}

class FontsTest : public ::testing::Test {
 protected:
  FontSystem fonts;
};

TEST_F(FontsTest, GameFontNamesMatchInstalledFontsOrFallBack) {
  int gothic = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, true);
  int unknown = fonts.CreateFont(Sjis("誰も持っていないフォント"), 24, 5, true);
  int latin = fonts.CreateFont("DejaVu Sans", 24, 5, true);
  ASSERT_GE(gothic, 0);
  ASSERT_GE(unknown, 0);
  ASSERT_GE(latin, 0);
  // Two CreateFont calls give distinct handles even when both resolve to the same file.
  EXPECT_NE(gothic, unknown);
  EXPECT_TRUE(fonts.HasFontFamily(Sjis("ＭＳ ゴシック")));
  EXPECT_TRUE(fonts.HasFontFamily("ipagothic"));
  EXPECT_FALSE(fonts.HasFontFamily(Sjis("誰も持っていないフォント")));
  // An empty name is never a known family.
  EXPECT_FALSE(fonts.HasFontFamily(""));
  // Both land on the Japanese gothic font; a font that is installed is used.
  EXPECT_EQ(fonts.FontFile(gothic), fonts.FontFile(unknown));
  // canonical resolves links, so the name compared is that of the real file.
  auto gothicFile = std::filesystem::canonical(fonts.FontFile(gothic)).filename().string();
  EXPECT_EQ(gothicFile, "ipag.ttf");
  EXPECT_NE(fonts.FontFile(latin).string().find("DejaVuSans"), std::string::npos) << fonts.FontFile(latin);
  // A Latin font still draws Japanese, from the fallback.
  EXPECT_EQ(fonts.MeasureString(Sjis("あ"), latin), 24);

  // Sizes 0 and 5000 are both rejected with -1.
  EXPECT_EQ(fonts.CreateFont("x", 0, 5, true), -1);
  EXPECT_EQ(fonts.CreateFont("x", 5000, 5, true), -1);
  EXPECT_TRUE(fonts.DeleteFont(unknown));
  // A second delete of the same handle reports false, and the handle stops counting as a font.
  EXPECT_FALSE(fonts.DeleteFont(unknown));
  EXPECT_FALSE(fonts.IsFont(unknown));
  EXPECT_EQ(fonts.MeasureString("a", unknown), -1);
  Surface s(8, 8);
  EXPECT_EQ(fonts.DrawString(s, 0, 0, "a", kWhite, unknown), -1);
}

TEST_F(FontsTest, MeasuresFullAndHalfWidthCharacters) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, true);
  struct Row {
    const char* utf8;
    int width;
  } rows[] = {{"", 0}, {"A", 12}, {"AB", 24}, {"あ", 24}, {"あいう", 72}, {"ｱ", 12}, {"Aあ1", 48}, {"\n", 0}};
  for (auto r : rows) EXPECT_EQ(fonts.MeasureString(Sjis(r.utf8), f), r.width) << r.utf8;
  int small = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 12, 5, false);
  // At size 12, two kanji advance 12 each, so 24; smoothing off does not change advances.
  EXPECT_EQ(fonts.MeasureString(Sjis("漢字"), small), 24);
}

TEST_F(FontsTest, DrawsInsideTheCellInTheGivenColour) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, true);
  Surface s(100, 60, kBlack);
  // DrawString returns the advance it drew, here one full-width cell.
  int advance = fonts.DrawString(s, 10, 20, Sjis("漢"), kRed, f);
  EXPECT_EQ(advance, 24);
  Box b = Touched(s, kBlack);
  // More than 30 changed pixels shows a real glyph was drawn, so the bounds checks below are
  // meaningful.
  ASSERT_GT(b.count, 30);
  // Every changed pixel lies inside the cell from (10, 20) to (34, 44), exclusive.
  EXPECT_GE(b.x0, 10);
  EXPECT_LT(b.x1, 10 + 24);
  EXPECT_GE(b.y0, 20);
  EXPECT_LT(b.y1, 20 + 24);
  bool partial = false, full = false;
  for (uint32_t p : s.pixels) {
    EXPECT_EQ(p & 0xFF00FFFFu, 0xFF000000u) << std::hex << p;  // only red grows, alpha stays
    // A pixel that is neither background nor pure red is a blended edge.
    partial |= p != kBlack && p != kRed;
    full |= p == kRed;
  }
  EXPECT_TRUE(partial);  // anti-aliased edges
  EXPECT_TRUE(full);
}

TEST_F(FontsTest, UnsmoothedFontsDrawOnlyWholePixels) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 16, 5, false);
  Surface s(64, 32, kBlack);
  fonts.DrawString(s, 2, 2, Sjis("あA"), kWhite, f);
  EXPECT_GT(Touched(s, kBlack).count, 10);
  for (uint32_t p : s.pixels) EXPECT_TRUE(p == kBlack || p == kWhite) << std::hex << p;
}

TEST_F(FontsTest, EdgedFontsOutlineEveryGlyph) {
  int plain = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, false, false);
  int edged = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, false, true);
  Surface a(80, 40, kWhite), b(80, 40, kWhite);
  fonts.DrawString(a, 4, 4, Sjis("口"), kRed, plain);
  // The extra argument is the outline colour for the edged font.
  fonts.DrawString(b, 4, 4, Sjis("口"), kRed, edged, kBlack);
  int black = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    // Each pixel red in the plain drawing must still be red in the edged one: the outline
    // surrounds the glyph without covering it.
    if (a.pixels[i] == kRed) {
      EXPECT_EQ(b.pixels[i], kRed);  // the glyph itself is unchanged
    }
    black += b.pixels[i] == kBlack;
  }
  // The outline must add black pixels numbering over half the plain glyph's pixel count.
  EXPECT_GT(black, Touched(a, kWhite).count / 2);
}

TEST_F(FontsTest, ZoomScalesTheAdvanceAndTheGlyphs) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 16, 5, false);
  Surface one(200, 100, kBlack), two(200, 100, kBlack);
  int w1 = fonts.DrawStringZoomed(one, 0, 0, 1.0, 1.0, Sjis("田"), kWhite, f);
  int w2 = fonts.DrawStringZoomed(two, 0, 0, 2.0, 3.0, Sjis("田"), kWhite, f);
  // Only the horizontal zoom changes the advance: 2.0 doubles it, while the vertical 3.0 does not.
  EXPECT_EQ(w2, 2 * w1);
  Box b1 = Touched(one, kBlack), b2 = Touched(two, kBlack);
  // Box width about doubles and height about triples (within one pixel), so the pixel count is
  // about 6 times, within half the original count.
  EXPECT_NEAR(b2.x1 - b2.x0 + 1, 2 * (b1.x1 - b1.x0 + 1), 1);
  EXPECT_NEAR(b2.y1 - b2.y0 + 1, 3 * (b1.y1 - b1.y0 + 1), 1);
  EXPECT_NEAR(b2.count, 6 * b1.count, b1.count / 2);

  // Zero, negative, NaN and huge zooms on either axis must draw nothing.
  for (double z : {0.0, -1.0, std::nan(""), 1e12}) {
    Surface s(50, 50, kBlack);
    fonts.DrawStringZoomed(s, 0, 0, z, 1.0, Sjis("田"), kWhite, f);
    fonts.DrawStringZoomed(s, 0, 0, 1.0, z, Sjis("田"), kWhite, f);
    EXPECT_EQ(Touched(s, kBlack).count, 0) << z;
  }
}

TEST_F(FontsTest, ClipsAtTheSurfaceAndSurvivesBadInput) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, true, true);
  Surface s(20, 20, kBlack), empty;
  // Positions fully off, partly off at each edge, and at extreme coordinates, drawn on a normal
  // and a zero-sized surface; the test passes if nothing crashes.
  for (auto [x, y] : {std::pair{-30, -30}, {-10, -5}, {15, 15}, {1000, 0}, {0, 1 << 30}, {-(1 << 30), 0}}) {
    fonts.DrawString(s, x, y, Sjis("漢字"), kWhite, f);
    fonts.DrawString(empty, x, y, Sjis("漢字"), kWhite, f);
  }
  // Broken Shift-JIS: lone lead bytes, bad trail bytes, unassigned codes.
  for (std::string bad : {std::string("\x81"), std::string("\x82\x20"), std::string("\xFF\xFE\xFD\x80\xA0"),
                          std::string("\x85\x40"), std::string("a\0b", 3), std::string("\xEF\xFC\x81")}) {
    // Broken input still measures to a non-negative width.
    EXPECT_GE(fonts.MeasureString(bad, f), 0);
    fonts.DrawString(s, 0, 0, bad, kWhite, f);
  }
  for (int i = 0; i < 300; ++i) {  // every byte value, as pairs
    // i & 255 wraps after 255, so lead bytes 0 to 43 come round again with different trail bytes.
    std::string two{static_cast<char>(i & 255), static_cast<char>((i * 7) & 255)};
    fonts.DrawString(s, 0, 0, two, kWhite, f);
  }
}

TEST_F(FontsTest, OutputIsTheSameEveryTime) {
  FontSystem other;
  int f1 = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 20, 5, true, true);
  int f2 = other.CreateFont(Sjis("ＭＳ ゴシック"), 20, 5, true, true);
  // A part-transparent colour (alpha 0xC0) over a coloured background exercises blending, not just
  // copying.
  Surface a(160, 40, 0xFF204060u), b(160, 40, 0xFF204060u);
  fonts.DrawString(a, 3, 5, Sjis("同じ絵 Same"), 0xC0F0E0D0u, f1);
  other.DrawString(b, 3, 5, Sjis("同じ絵 Same"), 0xC0F0E0D0u, f2);
  fonts.DrawString(a, 3, 5, Sjis("同じ絵 Same"), 0xC0F0E0D0u, f1);  // drawn from the cache this time
  other.DrawString(b, 3, 5, Sjis("同じ絵 Same"), 0xC0F0E0D0u, f2);
  // Two independent systems, each drawing once fresh and once cached, must give identical pixels.
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST_F(FontsTest, MovedSystemsKeepTheirFonts) {
  int f = fonts.CreateFont(Sjis("ＭＳ ゴシック"), 24, 5, true);
  // Handles made before the move stay valid in the moved-to system.
  FontSystem moved = std::move(fonts);
  EXPECT_EQ(moved.MeasureString("A", f), 12);
  FontSystem unused;  // costs nothing until used
  EXPECT_FALSE(unused.IsFont(0));
  EXPECT_EQ(unused.MeasureString("A", 0), -1);
  // UnregisterAll on a system that never loaded anything must not fail.
  unused.UnregisterAll();
}

TEST_F(FontsTest, ListsInstalledFamiliesInShiftJis) {
  auto names = fonts.ListInstalledFonts();
  EXPECT_NE(std::find(names.begin(), names.end(), "IPAGothic"), names.end());
  // Both the Latin and the Japanese family names appear, the latter in Shift-JIS.
  EXPECT_NE(std::find(names.begin(), names.end(), Sjis("IPAゴシック")), names.end());
  // Sorted by plain byte order, as std::string compares.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// A copy of an installed font renamed to a family nobody has, made the way
// a game ships its own font.
std::filesystem::path MakeRenamedFont(const std::filesystem::path& dir) {
  std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  std::ifstream in(source, std::ios::binary);
  // An empty path tells the caller the source font is missing, and the test then skips.
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    // Searching resumes just past each replacement; from and to are always the same length here,
    // so every offset in the file stays put.
    for (size_t p = bytes.find(from); p != std::string::npos; p = bytes.find(from, p + to.size()))
      bytes.replace(p, from.size(), to);
  };
  auto wide = [](const std::string& s) {
    std::string w;
    // Each character gets a zero byte before it, the big-endian UTF-16 form of ASCII text.
    for (char c : s) w += std::string{'\0', c};
    return w;
  };
  replaceAll("DejaVu Sans Mono", "Lantern TestMono");  // the same length keeps every offset
  replaceAll(wide("DejaVu Sans Mono"), wide("Lantern TestMono"));
  // Both names are 14 characters, so the sizes match.
  replaceAll("DejaVuSansMono", "LanternTestMon");
  replaceAll(wide("DejaVuSansMono"), wide("LanternTestMon"));
  std::filesystem::path out = dir / "shipped.ttf";
  std::ofstream(out, std::ios::binary) << bytes;
  return out;
}

TEST_F(FontsTest, RegisteredFontFilesServeTheirFamilyUntilUnregistered) {
  auto dir = std::filesystem::temp_directory_path() / "lantern_fonts_test";
  std::filesystem::create_directories(dir);
  auto file = MakeRenamedFont(dir);
  if (file.empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";

  int before = fonts.CreateFont("Lantern TestMono", 20, 5, true);
  // Before registration the family is unknown, so it falls back to the same file as any unknown
  // name.
  EXPECT_EQ(fonts.FontFile(before).filename(), fonts.FontFile(fonts.CreateFont("nobody", 20, 5, true)).filename());

  EXPECT_FALSE(fonts.HasFontFamily("Lantern TestMono"));
  ASSERT_TRUE(fonts.RegisterFontFile(file));
  EXPECT_TRUE(fonts.HasFontFamily("Lantern TestMono"));
  int shipped = fonts.CreateFont("Lantern TestMono", 20, 5, true);
  // After registration the family resolves to the registered file itself.
  EXPECT_EQ(fonts.FontFile(shipped), file);
  auto names = fonts.ListInstalledFonts();
  EXPECT_NE(std::find(names.begin(), names.end(), "Lantern TestMono"), names.end());

  // Fonts made from it stay usable; new ones fall back again.
  fonts.UnregisterAll();
  EXPECT_GT(fonts.MeasureString("abc", shipped), 0);
  // A font created after UnregisterAll no longer gets the registered file.
  EXPECT_NE(fonts.FontFile(fonts.CreateFont("Lantern TestMono", 20, 5, true)), file);

  std::ofstream(dir / "junk.ttf") << "not a font";
  // A file that is not a font and a missing file are both refused.
  EXPECT_FALSE(fonts.RegisterFontFile(dir / "junk.ttf"));
  EXPECT_FALSE(fonts.RegisterFontFile(dir / "missing.ttf"));
  std::filesystem::remove_all(dir);
}

TEST(SjisDecode, DecodesCharactersAndReplacesBadBytes) {
  struct Row {
    std::string in;
    std::u32string out;
  } rows[] = {
      {"Ab\\", U"Ab\\"},
      {"\x82\xA0\x8A\xBF", U"あ漢"},
      {"\xB1", U"ｱ"},
      {"\x81", U"\uFFFD"},                 // lead byte at the end
      {"\x81\x20", U"\uFFFD "},            // bad trail byte is kept as its own character
      {"\x85\x40", U"\uFFFD"},             // an unassigned code
      {"\xFD\x80", U"\uFFFD\uFFFD"},
  };
  for (const auto& r : rows) {
    std::u32string got;
    // DecodeSjisChar advances pos by the bytes it consumed; a bad trail byte is left for the next
    // call, which is why "\x81\x20" decodes to a replacement character and then a space.
    for (size_t pos = 0; pos < r.in.size();) got += DecodeSjisChar(r.in, pos);
    EXPECT_EQ(got, r.out) << r.in;
  }
}

}  // namespace
}  // namespace lantern
