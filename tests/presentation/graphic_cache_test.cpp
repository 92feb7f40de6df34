// The graphic cache, the uncached loader and the shared reading step, on
// images written into a game folder made in code.
#include "presentation/graphics/graphic_cache.h"

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "platform/headless/headless_kit.h"
#include "platform/render/png_writer.h"
#include "runtime/runtime.h"
#include "shell/graphics_restore.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::RecordingReporter;
using testing::TempGame;

// A w×h image whose pixel (x, y) is PackRgb(x, y, seed).
Surface Gradient(int w, int h, int seed = 0) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.At(x, y) = PackRgb(x, y, seed);
  return s;
}

struct CacheTest : ::testing::Test {
  CacheTest() {
    rt.files = game.Files();
    rt.reporter = &reporter;
  }
  void Put(const std::string& name, const Surface& image) { game.Write("Data\\" + name, EncodePng(image, true)); }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& [caption, text] : reporter.boxes) {
      EXPECT_EQ(caption, "ファイル読み込みエラー");
      out.push_back(text);
    }
    return out;
  }
  std::string DataPath() const { return game.Root().string() + "\\Data\\"; }

  TempGame game;
  RecordingReporter reporter;
  Runtime rt;
};

TEST_F(CacheTest, CutsIntoCellsByCountsOrPixelsAndKeepsTheFirstSplit) {
  Put("a.png", Gradient(70, 40));  // 70 is not a multiple of 3 or of 20
  ASSERT_TRUE(LoadGraphic(rt, "a.png", 3, 2, 0));
  const GraphicCache& c = rt.graphicCache;
  ASSERT_EQ(c.Entry("a.png"), 0);
  EXPECT_EQ(c.handles[0].size(), 1u + 6u);
  // Cell 5 = row 1, column 1: a 23×20 rectangle at (23, 20).
  GraphicSize s = rt.renderer.SizeOf(c.Handle(0, 5));
  EXPECT_EQ(s.width, 23);
  EXPECT_EQ(s.height, 20);
  rt.renderer.Clear(0);
  rt.renderer.Draw(0, 0, c.Handle(0, 5), false);
  EXPECT_EQ(rt.renderer.Screen().At(0, 0), PackRgb(23, 20, 0));
  EXPECT_EQ(c.Handle(0, 7), -1);
  EXPECT_EQ(c.Handle(1, 0), -1);
  EXPECT_EQ(c.Handle(-1, 0), -1);

  // Same name, other split: nothing loads, the first split stays.
  int before = rt.renderer.GraphicCount();
  EXPECT_TRUE(LoadGraphic(rt, "a.png", 1, 1, 0));
  EXPECT_EQ(rt.renderer.GraphicCount(), before);
  EXPECT_EQ(c.handles[0].size(), 7u);

  // Pixel mode: 20×20 cells of a 70×40 image are 3 across, 2 down.
  Put("b.png", Gradient(70, 40));
  ASSERT_TRUE(LoadGraphic(rt, "b.png", 20, 20, kCellPixels));
  EXPECT_EQ(c.Entry("b.png"), 1);
  EXPECT_EQ((c.cellCounts[1]), (std::array<int32_t, 2>{3, 2}));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CacheTest, ZeroCellsOrEmptyNameNeverDivide) {
  Put("tiny.png", Gradient(8, 8));
  struct Case {
    const char* name;
    int32_t across, down, mode;
  } cases[] = {
      {"tiny.png", 16, 16, kCellPixels},  // cell larger than the image: 0 across
      {"tiny2.png", 0, 4, 0},             // zero counts
      {"tiny3.png", 0, 0, kCellPixels},   // zero pixel sizes
      {"tiny4.png", 9, 1, 0},             // more cells than pixels
      {"tiny5.png", -3, 2, 0},
  };
  for (const Case& k : cases) {
    Put(k.name, Gradient(8, 8));
    ASSERT_TRUE(LoadGraphic(rt, k.name, k.across, k.down, k.mode)) << k.name;
    int32_t e = rt.graphicCache.Entry(k.name);
    ASSERT_GE(e, 0);
    EXPECT_EQ(rt.graphicCache.handles[static_cast<size_t>(e)].size(), 1u) << k.name;
  }
  int before = rt.graphicCache.EntryCount();
  EXPECT_TRUE(LoadGraphic(rt, "", 1, 1, 0));
  EXPECT_EQ(rt.graphicCache.EntryCount(), before);
}

TEST_F(CacheTest, MissingUndecodableAndUnsafeNamesAreReportedEveryTime) {
  game.Write("Data\\junk.png", std::vector<uint8_t>{1, 2, 3, 4});
  game.Write("inside.png", EncodePng(Gradient(4, 4), true));  // beside Data, still in the game
  EXPECT_FALSE(LoadGraphic(rt, "gone.png", 1, 1, 0));
  EXPECT_FALSE(LoadGraphic(rt, "gone.png", 1, 1, 0));
  EXPECT_FALSE(LoadGraphic(rt, "junk.png", 1, 1, 0));
  for (const char* bad : {"..\\..\\outside.png", "C:\\x.png", "\\\\server\\share\\x.png", "a.png:stream",
                          "/etc/passwd", "CON", "sub\\nul.png"}) {
    EXPECT_FALSE(IsSafeImageName(bad)) << bad;
    EXPECT_FALSE(LoadGraphic(rt, bad, 1, 1, 0)) << bad;
  }
  EXPECT_EQ(rt.graphicCache.EntryCount(), 0);
  auto texts = BoxTexts();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "■LoadGraphic error:ファイル " + DataPath() + "gone.png が見つかりません\n");
  EXPECT_EQ(texts[1], texts[0]);

  EXPECT_TRUE(IsSafeImageName("..\\inside.png"));
  EXPECT_TRUE(LoadGraphic(rt, "..\\inside.png", 1, 1, 0));
  // Names differing in case are different entries (the file layer finds both).
  Put("Case.png", Gradient(4, 4));
  EXPECT_TRUE(LoadGraphic(rt, "Case.png", 1, 1, 0));
  EXPECT_TRUE(LoadGraphic(rt, "case.PNG", 1, 1, 0));
  EXPECT_EQ(rt.graphicCache.EntryCount(), 3);
}

TEST_F(CacheTest, ReloadKeepsNumbersAndStopsAtTheFirstMissingFileInNameOrder) {
  Put("b.png", Gradient(20, 20, 1));
  Put("a.png", Gradient(20, 20, 2));
  Put("c.png", Gradient(20, 20, 3));
  ASSERT_TRUE(LoadGraphic(rt, "b.png", 10, 10, kCellPixels));
  ASSERT_TRUE(LoadGraphic(rt, "a.png", 2, 1, 0));
  ASSERT_TRUE(LoadGraphic(rt, "c.png", 1, 1, 0));
  // New pixels on disk for a: the reload reads them, cut with the stored counts.
  Put("a.png", Gradient(40, 20, 9));
  ASSERT_TRUE(ReLoadGraphic(rt));
  const GraphicCache& c = rt.graphicCache;
  EXPECT_EQ(c.Entry("b.png"), 0);
  EXPECT_EQ(c.handles[0].size(), 5u);
  ASSERT_EQ(c.handles[1].size(), 3u);
  EXPECT_EQ(rt.renderer.SizeOf(c.Handle(1, 2)).width, 20);

  // b missing: a (before it in name order) reloads, c keeps its old handle.
  int oldC = c.Handle(2, 0);
  int oldA = c.Handle(1, 0);
  game.Remove("Data\\b.png");
  EXPECT_FALSE(ReLoadGraphic(rt));
  EXPECT_NE(c.Handle(1, 0), oldA);
  EXPECT_EQ(c.Handle(2, 0), oldC);
  auto texts = BoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "■ReLoadGraphic error:ファイル " + DataPath() + "b.png が見つかりません\nb.png");

  // The display-restore hook runs the same reload.
  HeadlessKit kit;
  rt.kit = kit.Interfaces();
  InstallDisplayRestoreHook(rt);
  Put("b.png", Gradient(20, 20, 1));
  kit.SimulateDisplayReset();
  EXPECT_NE(c.Handle(2, 0), oldC);
  EXPECT_EQ(BoxTexts().size(), 1u);

  ClearGraphicCache(rt);
  EXPECT_EQ(rt.graphicCache.EntryCount(), 0);
  EXPECT_TRUE(rt.graphicCache.names.empty());
  EXPECT_EQ(rt.renderer.GraphicCount(), 0);
}

TEST_F(CacheTest, UncachedLoaderHandsOverCellsOnlyWhenSplit) {
  Put("w.png", Gradient(30, 20));
  std::vector<int> cells = {42};
  int whole = LoadGraphicSP(rt, "w.png", 1, 1, &cells);
  EXPECT_GE(whole, 0);
  EXPECT_EQ(cells, std::vector<int>{42});
  whole = LoadGraphicSP(rt, "w.png", 3, 2, &cells);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0], whole);
  EXPECT_EQ(rt.renderer.SizeOf(cells[6]).width, 10);
  EXPECT_EQ(rt.graphicCache.EntryCount(), 0);
  EXPECT_EQ(LoadGraphicSP(rt, "", 3, 2, &cells), -1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(LoadGraphicSP(rt, "none.png", 3, 2, &cells), -1);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "■LoadGraphicSP error:ファイル " + DataPath() + "none.png (分割 3,2)が見つかりません\n");
}

}  // namespace
}  // namespace lantern
