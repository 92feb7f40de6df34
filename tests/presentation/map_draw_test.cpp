// Golden frames of the map scene at tile sizes 32 and 16: tiles on every
// layer, autotiles and their animation, numbers that are never drawn, the
// camera, characters and their order against the row-ordered tiles,
// half-hiding, shadows, the panorama and the fog. Every expected frame is
// painted by the small independent painter of golden_frames.h from the
// same cell patterns the images were made of.
#include "presentation/scene/map_draw.h"

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "map/map_state.h"
#include "map/tile_queries.h"
#include "platform/render/png_writer.h"
#include "runtime/runtime.h"
#include "platform/headless/headless_kit.h"
#include "shell/runtime_reporter.h"
#include "shell/game_session.h"
#include "shell/scene.h"
#include "support/game_folder.h"
#include "support/golden_frames.h"
#include "support/map_scene_fixture.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::CellImage;
using testing::KeepFrame;
using testing::Mix;
using testing::Painter;
using testing::Pattern;
using testing::RecordingReporter;
using testing::SameFrame;
using testing::TempGame;

constexpr int32_t kEmpty = 100000;

uint32_t Colour(int k, int salt) { return PackRgb((k * 53 + salt * 97) & 255, (k * 29 + salt * 31 + 64) & 255, (k * 17 + salt * 11 + 128) & 255); }

// Base tile k: solid, except every third tile (k % 3 == 2) is a ring whose
// middle is clear, so the layers below show through.
Pattern BaseCell(int k, int t) {
  return [k, t](int x, int y) -> uint32_t {
    const int b = t / 4;
    if (k % 3 == 2 && x >= b && x < t - b && y >= b && y < t - b) return 0;
    return Colour(k, 1);
  };
}

// Quarter (column qc, row qr) of autotile image `image`: solid.
Pattern Quarter(int image, int qc, int qr) {
  return [=](int, int) { return Colour(qc + 16 * qr, 10 + image); };
}

// Character cell k: clear 1-pixel margin on the left and top, so the anchor
// shows; the rest solid.
Pattern CharacterCell(int k, int sheet) {
  return [=](int x, int y) -> uint32_t { return x == 0 || y == 0 ? 0 : Colour(k, 40 + sheet); };
}

Pattern Solid(uint32_t c) {
  return [c](int, int) { return c; };
}

struct DrawTest : testing::MapSceneFixture {
  DrawTest() {
    rt.player = Character{};
    rt.player.eventNumber = kNotAnEvent;
    for (Character& m : rt.map.party.members) m = Character{};
    // Base image: 8 × 4 tiles; autotiles: 3 frames and 1 frame.
    Put("base.png", CellImage(8, 4, t, t, [this](int k) { return BaseCell(k, t); }));
    for (int image = 0; image < 2; ++image) {
      const int frames = image == 0 ? 3 : 1;
      Surface a(frames * t, 5 * t, 0);
      for (int qr = 0; qr < 10; ++qr)
        for (int qc = 0; qc < 2 * frames; ++qc) {
          Pattern p = Quarter(image, qc, qr);
          for (int y = 0; y < t / 2; ++y)
            for (int x = 0; x < t / 2; ++x) a.At(qc * t / 2 + x, qr * t / 2 + y) = p(x, y);
        }
      Put(image == 0 ? "auto0.png" : "auto1.png", a);
    }
    SetMap(22, 17);
  }

  void Put(const std::string& name, const Surface& image) { game.Write("Data\\" + name, EncodePng(image, true)); }

  // An empty map (every layer the empty cell) of w × h tiles.
  void SetMap(int w, int h) {
    MapState& map = rt.map;
    map.mapNumber = 1;
    map.data.width = w;
    map.data.height = h;
    for (auto& layer : map.data.layers) layer.assign(static_cast<size_t>(w) * h, kEmpty);
    map.baseImage = "base.png";
    map.autotileImages = {"auto0.png", "auto1.png", "", "", "", "", ""};
    map.attributes.assign(8 + 32, 0);
    map.characters.clear();
    rt.mapDraw = MapDrawState{};
  }
  void SetTile(int layer, int x, int y, int32_t n) {
    rt.map.data.layers[static_cast<size_t>(layer)][static_cast<size_t>(x) * rt.map.data.height + y] = n;
  }
  void Camera(int px, int py) {
    rt.map.cameraX = 4 * px;
    rt.map.cameraY = 4 * py;
  }
  // Expected: base tile n at map cell (mx, my) with the camera at (cx, cy) pixels.
  void PaintBase(Painter& p, int32_t n, int mx, int my, int cx, int cy) {
    p.Paint(BaseCell(n + 1, t), t, t, mx * t - cx, my * t - cy);
  }
  // Expected: autotile `image` with digits a b c d at frame f.
  void PaintAuto(Painter& p, int image, int f, std::array<int, 4> digits, int mx, int my, int cx, int cy) {
    const int q = t / 2;
    for (int corner = 0; corner < 4; ++corner) {
      const int qx = corner % 2, qy = corner / 2, v = digits[static_cast<size_t>(corner)];
      if (v > 4) continue;  // past the image's rows: not drawn
      p.Paint(Quarter(image, 2 * f + qx, 2 * v + qy), q, q, mx * t - cx + qx * q, my * t - cy + qy * q);
    }
  }
};

TEST_P(DrawTest, BaseTilesOnEveryLayerAndNumbersNeverDrawn) {
  // Layer 0 solid tiles everywhere; layer 1 rings over part of it; layer 2
  // one solid tile; numbers that must draw nothing on layers 1 and 2.
  for (int x = 0; x < 22; ++x)
    for (int y = 0; y < 17; ++y) SetTile(0, x, y, (x + y) % 2 == 0 ? 0 : 3);
  SetTile(1, 2, 2, 1);  // ring (cell 2)
  SetTile(1, 3, 2, 4);  // ring (cell 5)
  SetTile(2, 2, 2, 6);
  SetTile(2, 3, 3, 7);
  const int32_t never[] = {kEmpty, 150000, 199999, 900000, 900001, 2000000000, 32, 500, 800000};
  for (int i = 0; i < 9; ++i) SetTile(1 + i % 2, 5 + i, 6, never[i]);
  rt.map.attributes.resize(20);  // index 8 + 32 and beyond: past the list, draw class 0
  for (auto [cx, cy] : {std::pair{0, 0}, {t + 5, t / 2 + 3}, {2 * t, 2 * t}}) {
    Camera(cx, cy);
    Painter p(s);
    for (int layer = 0; layer < 3; ++layer)
      for (int x = 0; x < 22; ++x)
        for (int y = 0; y < 17; ++y) {
          int32_t n = rt.map.data.layers[static_cast<size_t>(layer)][static_cast<size_t>(x) * 17 + y];
          if (n < 32) PaintBase(p, n, x, y, cx, cy);
        }
    EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("layers-" + std::to_string(cx))));
  }
  EXPECT_TRUE(reporter.boxes.empty());
  EXPECT_TRUE(reporter.notices.empty());
}

TEST_P(DrawTest, AutotileVariantsAndAnimation) {
  // Every digit 0–4 in every corner, one digit past the rows, and autotile 1
  // (one frame) beside them.
  int x = 0;
  for (int v = 0; v < 5; ++v, ++x) SetTile(0, x, 1, 200000 + v * 1000 + ((v + 1) % 5) * 100 + ((v + 2) % 5) * 10 + (v + 3) % 5);
  SetTile(0, 6, 1, 200000);
  SetTile(0, 7, 1, 209999);  // b, c, d = 9: only the top-left quarter (a = 9 too) … none drawn
  SetTile(0, 8, 1, 207000);  // a = 7: top-left missing, others variant 0
  SetTile(0, 9, 1, 301234);
  for (int frame : {0, 19, 20, 45, 60, 239}) {
    rt.map.frameCounter = frame;
    const int f = (frame / 20) % 3;
    Painter p(s);
    for (int v = 0; v < 5; ++v) PaintAuto(p, 0, f, {v, (v + 1) % 5, (v + 2) % 5, (v + 3) % 5}, v, 1, 0, 0);
    PaintAuto(p, 0, f, {0, 0, 0, 0}, 6, 1, 0, 0);
    PaintAuto(p, 0, f, {7, 0, 0, 0}, 8, 1, 0, 0);
    PaintAuto(p, 1, 0, {1, 2, 3, 4}, 9, 1, 0, 0);
    EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("autotiles-" + std::to_string(frame))));
  }
}

// A quarter of the see-through autotile: clear, colour-key and half-opaque
// pixels in turn (the painter's view maps the key to clear).
uint32_t SeeThrough(int qc, int qr, int x, int y, bool painter) {
  switch ((x + y) % 3) {
    case 0: return 0;
    case 1: return painter ? 0 : 0xFF000000u | kColourKey;
    default: return (Colour(qc + 16 * qr, 30) & 0x00FFFFFFu) | 0x80000000u;
  }
}

TEST_P(DrawTest, SeeThroughAutotilesKeepTheLayersBelowAcrossThousandsOfVariants) {
  // Autotile image 2 (numbers 4xxxxx): one frame, every quarter partly clear.
  Surface a(t, 5 * t, 0);
  for (int qr = 0; qr < 10; ++qr)
    for (int qc = 0; qc < 2; ++qc)
      for (int y = 0; y < t / 2; ++y)
        for (int x = 0; x < t / 2; ++x) a.At(qc * t / 2 + x, qr * t / 2 + y) = SeeThrough(qc, qr, x, y, false);
  Put("auto2.png", a);
  rt.map.autotileImages[2] = "auto2.png";
  for (int x = 0; x < 22; ++x)
    for (int y = 0; y < 17; ++y) SetTile(0, x, y, (x + 2 * y) % 8);
  // Each frame shows 21 × 16 variants not shown before: past the composed
  // tiles kept, the rest are drawn from their quarters, to the same pixels.
  const int frames = static_cast<int>(kMaxComposedAutotiles / (21 * 16)) + 2;
  for (int frame = 0; frame < frames; ++frame) {
    Painter p(s);
    for (int x = 0; x < 22; ++x)
      for (int y = 0; y < 17; ++y) {
        const int variant = (x + 22 * y + 374 * frame) % 10000;
        SetTile(1, x, y, 400000 + variant);
        PaintBase(p, (x + 2 * y) % 8, x, y, 0, 0);
        const int digits[4] = {variant / 1000, variant / 100 % 10, variant / 10 % 10, variant % 10};
        for (int corner = 0; corner < 4; ++corner) {
          const int qx = corner % 2, qy = corner / 2, v = digits[corner];
          if (v > 4) continue;
          p.Paint([=](int px, int py) { return SeeThrough(qx, 2 * v + qy, px, py, true); }, t / 2, t / 2,
                  x * t + qx * t / 2, y * t + qy * t / 2);
        }
      }
    ASSERT_TRUE(SameFrame(Draw(), p.Frame(), Name("see-through-" + std::to_string(frame))));
  }
  EXPECT_EQ(rt.mapDraw.tiles.composed.graphics.size(), kMaxComposedAutotiles);
  // A rebuild of the map drawing lets every composed tile go.
  RebuildMapDrawing(rt);
  EXPECT_EQ(rt.renderer.GraphicCount(), 0);
}

TEST_P(DrawTest, CellsLargerThanATileAreDrawnWholeAtTheirOwnSize) {
  // 8 cells across in 8T + 8 pixels and 2 down in 2T + 3: cells of T + 1 by
  // T + 1. Autotile: one frame in T + 2 by 5T + 10 pixels: quarters of
  // T/2 + 1 by (5T + 10) / down.
  const int big = t + 1;
  Surface base(8 * t + 8, 2 * t + 3, 0);
  for (int k = 1; k <= 16; ++k) {
    Pattern p = BaseCell(k, big);
    for (int y = 0; y < big; ++y)
      for (int x = 0; x < big; ++x) base.At((k - 1) % 8 * big + x, (k - 1) / 8 * big + y) = p(x, y);
  }
  Put("base.png", base);
  const int qw = t / 2 + 1, down = (5 * t + 10) / (t / 2), qh = (5 * t + 10) / down;
  Surface a(t + 2, 5 * t + 10, 0);
  for (int qr = 0; qr < down; ++qr)
    for (int qc = 0; qc < 2; ++qc)
      for (int y = 0; y < qh; ++y)
        for (int x = 0; x < qw; ++x) a.At(qc * qw + x, qr * qh + y) = Quarter(0, qc, qr)(x, y);
  Put("auto0.png", a);
  SetTile(0, 1, 1, 2);   // a ring: its clear middle shows what lies below
  SetTile(0, 2, 1, 10);  // drawn after tile (1, 1): covers its extra column
  SetTile(1, 4, 3, 201234);
  Painter p(s);
  p.Paint(BaseCell(3, big), big, big, t, t);
  p.Paint(BaseCell(11, big), big, big, 2 * t, t);
  const int digits[4] = {1, 2, 3, 4};
  for (int corner = 0; corner < 4; ++corner) {
    const int qx = corner % 2, qy = corner / 2;
    p.Paint(Quarter(0, qx, 2 * digits[corner] + qy), qw, qh, 4 * t + qx * t / 2, 3 * t + qy * t / 2);
  }
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("large-cells")));
}

TEST_P(DrawTest, MissingOrNarrowAutotilesDrawNothingAndNeverDivideByZero) {
  Put("narrow.png", Surface(t / 2, 5 * t, PackRgb(255, 0, 0)));
  rt.map.autotileImages = {"gone.png", "narrow.png", "", "", "", "", ""};
  SetTile(0, 1, 1, 200000);
  SetTile(0, 2, 1, 300000);
  SetTile(0, 3, 1, 400000);  // no image named at all
  Painter p(s);
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("absent-autotiles")));
  ASSERT_EQ(reporter.boxes.size(), 1u);  // the missing file, once: the names did not change
  Draw();
  EXPECT_EQ(reporter.boxes.size(), 1u);
}

TEST_P(DrawTest, CameraClampedAtTheFarEdgeAndLoopingMaps) {
  for (int x = 0; x < 22; ++x)
    for (int y = 0; y < 17; ++y) SetTile(0, x, y, (x * 3 + y) % 8);
  auto expect = [&](int cx, int cy, const std::string& name) {
    Camera(cx, cy);
    Painter p(s);
    auto floorDiv = [this](int v) { return v >= 0 ? v / t : -((-v + t - 1) / t); };
    for (int x = floorDiv(cx) - 1; x < floorDiv(cx) + 22; ++x)
      for (int y = floorDiv(cy) - 1; y < floorDiv(cy) + 17; ++y) {
        const bool inside = x >= 0 && x < 22 && y >= 0 && y < 17;
        if (!inside && !(rt.map.loopX && y >= 0 && y < 17) && !(rt.map.loopX && rt.map.loopY)) continue;
        if (!inside && !rt.map.loopX) continue;
        const int mx = ((x % 22) + 22) % 22, my = ((y % 17) + 17) % 17;
        if (!rt.map.loopY && (y < 0 || y >= 17)) continue;
        PaintBase(p, (mx * 3 + my) % 8, x, y, cx, cy);
      }
    EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name(name)));
  };
  expect(2 * t, 2 * t, "camera-far-edge");
  rt.map.loopX = rt.map.loopY = true;
  expect(-t - 7, -3, "camera-loop-negative");
  expect(21 * t + 9, 16 * t + 1, "camera-loop-wrap");
  // A camera far out on a looping map still reads inside the layers.
  expect(-3000 * t + 5, -3000 * t - 5, "camera-loop-far");
}

TEST_P(DrawTest, NegativeTileNumberShowsTheBoxAndEndsTheProgram) {
  SetTile(1, 4, 3, -5);
  rt.frame.runState = 1;
  Draw();
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "Error!");
  EXPECT_EQ(reporter.boxes[0].second, "タイル番号が異常です=>-5 位置(Layer1 X:4 Y:3)");
  EXPECT_EQ(rt.frame.runState, -1);
  EXPECT_EQ(rt.fatalExitStatus, 1);
}

// A whole session: the box, then exit status 1 with Game.ini written as on
// any fatal exit.
TEST(MapDrawSession, NegativeTileEndsTheGameWithStatusOneAfterTheBox) {
  testing::GameSpec spec;
  MapData map;
  for (auto& layer : map.layers) layer.assign(20 * 15, kEmpty);
  map.layers[0][3 * 15 + 2] = -7;
  spec.maps[1] = map;
  TempGame game;
  testing::WriteGame(game, spec);
  HeadlessKit kit;
  kit.SetLineSink([](std::string_view) {});
  Runtime rt;
  rt.kit = kit.Interfaces();
  rt.files = game.Files();
  RuntimeReporter reporter{rt.kit};
  rt.reporter = &reporter;
  Scene scene;
  SessionOptions options;
  options.frameLimit = 20;
  options.pacing = false;
  EXPECT_EQ(RunGame(rt, scene, options, [] { return true; }), 1);
  EXPECT_EQ(scene.framesRun, 1);
  auto ini = game.Files().Read("Game.ini");
  ASSERT_TRUE(ini);
  EXPECT_EQ(std::string(ini->begin(), ini->end()).substr(0, 9), "Start=0\r\n");
  bool shown = false;
  for (const auto& box : reporter.MessageBoxes()) shown |= box.second.find("=>-7") != std::string::npos;
  EXPECT_TRUE(shown);
}

// ---- characters ---------------------------------------------------------

struct CharacterTest : DrawTest {
  CharacterTest() {
    cw = t;
    ch = t * 3 / 2;
    // 8-direction sheet: 6 columns (3 patterns per direction, two directions
    // per row) × 4 rows; a standing sheet has 8 columns.
    Put("hero.png", CellImage(6, 4, cw, ch, [](int k) { return CharacterCell(k, 0); }));
    Put("guardT.png", CellImage(4, 4, cw, ch, [](int k) { return CharacterCell(k, 1); }));  // 4 directions
    Put("lamp$.png", CellImage(1, 1, t, 2 * t, [](int k) { return CharacterCell(k, 2); }));
    Put("shadow.png", CellImage(6, 4, t, t / 4, [](int k) { return Solid(Colour(k, 70)); }));
    Database& sys = rt.databases.system;
    sys = testing::EmptyDatabase();
    for (int type = 0; type < 9; ++type) testing::AddType(sys, {{2000}}, {{std::string()}});
    testing::AddType(sys, {{2000}}, {{std::string("shadow.png")}});  // type 9: shadows
    rt.gameInfo.settingBytes.assign(16, 0);
    rt.gameInfo.settingBytes[kSettingWalkPatterns] = 3;
    rt.gameInfo.settingBytes[kSettingShadows] = 1;
  }

  Character& Add(const std::string& graphic, int cellX, int cellY, int dir = 2, int pattern = 1) {
    Character c;
    c.eventNumber = static_cast<int32_t>(rt.map.characters.size());
    c.graphic = graphic;
    c.cellX = cellX, c.cellY = cellY;
    c.fineX = 2 * t * cellX, c.fineY = 2 * t * cellY;
    c.direction = static_cast<int16_t>(dir);
    c.pattern = static_cast<int16_t>(pattern);
    c.eightDirectionGraphics = true;
    c.shadow = 255;
    rt.map.characters.push_back(c);
    return rt.map.characters.back();
  }
  // Expected: cell k of sheet `sheet` (cell size w × h) for a character whose
  // fine position puts its foot at (footX, footY), lifted by `lift`.
  void PaintCharacter(Painter& p, int sheet, int k, int w, int h, int centreX, int bottomY) {
    p.Paint(CharacterCell(k, sheet), w, h, centreX - w / 2, bottomY - h);
  }
  int CentreX(int cellX) const { return cellX * t / 2 + t / 2; }
  int FootY(int cellY) const { return cellY * t / 2 + t; }

  int cw = 0, ch = 0;
};

TEST_P(CharacterTest, EveryDirectionAndPatternOnEachSheetLayout) {
  const int dirs[] = {2, 4, 6, 8, 1, 3, 7, 9};
  for (int i = 0; i < 8; ++i) Add("hero.png", 2 + 4 * i, 4, dirs[i], i % 3);
  // Row-major cells: row (d − 2)/2 for even directions, right half for odd.
  Painter p(s);
  for (int i = 0; i < 8; ++i) {
    const int d = dirs[i], pat = i % 3;
    const int row = d % 2 == 0 ? (d - 2) / 2 : (d < 5 ? (d - 1) / 2 : (d - 3) / 2);
    const int cell = row * 6 + (d % 2 == 0 ? 0 : 3) + pat + 1;
    PaintCharacter(p, 0, cell, cw, ch, CentreX(2 + 4 * i), FootY(4));
  }
  // A 4-direction character on a standing sheet: 4 columns, column 0 at rest,
  // pattern + 1 while moving (and one call after stopping).
  Character& g = Add("guardT.png", 2, 16, 6, 2);
  g.eightDirectionGraphics = false;
  PaintCharacter(p, 1, 2 * 4 + 1, cw, ch, CentreX(2), FootY(16));
  // A single sheet: the whole image, whatever the direction.
  Add("lamp$.png", 10, 16, 9, 2);
  PaintCharacter(p, 2, 1, t, 2 * t, CentreX(10), FootY(16));
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("directions")));

  // The guard walks right by half a cell: pattern 2 + 1 of its row.
  Character& walking = rt.map.characters[8];
  walking.cellX = 3;
  walking.fineX = 2 * t * 2 + t;  // on its way to the next cell
  walking.pattern = 2;
  Painter q(s);
  for (int i = 0; i < 8; ++i) {
    const int d = dirs[i], pat = i % 3;
    const int row = d % 2 == 0 ? (d - 2) / 2 : (d < 5 ? (d - 1) / 2 : (d - 3) / 2);
    PaintCharacter(q, 0, row * 6 + (d % 2 == 0 ? 0 : 3) + pat + 1, cw, ch, CentreX(2 + 4 * i), FootY(4));
  }
  PaintCharacter(q, 1, 2 * 4 + 1 + 3, cw, ch, walking.fineX / 4 + t / 2, FootY(16));
  PaintCharacter(q, 2, 1, t, 2 * t, CentreX(10), FootY(16));
  EXPECT_TRUE(SameFrame(Draw(), q.Frame(), Name("walking")));
}

TEST_P(CharacterTest, BandsKeepEventOrderAndRowOrderedTilesInterleave) {
  // Tile 1 (a ring) draws by rows, tile 2 above everything.
  rt.map.attributes[9] = kAttrRowOrder;
  rt.map.attributes[10] = kAttrUpper;
  // Two characters in one band, the second half a tile further right: it
  // covers the first where they overlap.
  Add("hero.png", 4, 4);
  Add("hero.png", 5, 4, 4);
  // A character on tile (5, 3): the row-ordered tile of its own row is in
  // front of it, the one of the row above behind it.
  Add("hero.png", 10, 6);
  SetTile(1, 5, 3, 1);
  SetTile(1, 5, 2, 1);
  // Half a tile lower the character comes in front of the row it leaves.
  Add("hero.png", 14, 7);
  SetTile(1, 7, 3, 1);
  // An above-all character over a row-ordered tile of its own row, under a
  // tile above everything.
  Character& top = Add("hero.png", 20, 6);
  top.aboveAll = true;
  SetTile(1, 10, 3, 1);
  SetTile(2, 10, 2, 2);
  Painter p(s);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(4), FootY(4));
  PaintCharacter(p, 0, 8, cw, ch, CentreX(5), FootY(4));
  PaintBase(p, 1, 5, 2, 0, 0);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(10), FootY(6));
  PaintBase(p, 1, 5, 3, 0, 0);
  PaintBase(p, 1, 7, 3, 0, 0);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(14), FootY(7));
  PaintBase(p, 1, 10, 3, 0, 0);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(20), FootY(6));
  PaintBase(p, 2, 10, 2, 0, 0);
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("order")));
}

TEST_P(CharacterTest, ShadowsHalfHidingOpacityAndJumps) {
  rt.map.attributes[9] = kAttrHalfHide;
  for (int x = 8; x < 10; ++x)
    for (int y = 4; y < 6; ++y) SetTile(0, x, y, 1);  // tile 1 half-hides (index 9)
  Character& a = Add("hero.png", 4, 4);
  a.shadow = 0;
  Character& b = Add("hero.png", 16, 8);  // half-hidden, opacity 255
  Character& c = Add("hero.png", 24, 4);
  c.opacity = 0;
  c.shadow = 0;
  Character& d = Add("hero.png", 28, 8);  // jumping: lifted, shadow shrunk
  d.shadow = 0;
  d.jumpHalf = 11;
  d.jumpRemaining = 11;
  (void)b;
  Painter p(s);
  PaintBase(p, 1, 8, 4, 0, 0);
  PaintBase(p, 1, 9, 4, 0, 0);
  PaintBase(p, 1, 8, 5, 0, 0);
  PaintBase(p, 1, 9, 5, 0, 0);
  // Shadow cell 2 (row 0, pattern 1) stretched to its rectangle.
  const int h = t / 2, sh = t / 4;
  auto shadow = [&](int centre, int ground, int lift) {
    const int ix = std::min(h * 4 / 5, lift / 4), iy = std::min(h / 2, lift / 8);
    const int w = 2 * h - 2 * ix, hh = sh - iy - iy;
    if (w > 0 && hh > 0) p.Paint(Solid(Colour(2, 70)), w, hh, centre - h + ix, ground - sh + iy);
  };
  shadow(CentreX(4), FootY(4), 0);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(4), FootY(4));
  // Half-hidden: the lower T/2 rows at opacity 85, the rest opaque.
  Pattern cell = CharacterCell(2, 0);
  const int left = CentreX(16) - cw / 2, top = FootY(8) - ch;
  p.Paint([&](int x, int y) { return cell(x, y + ch - t / 2); }, cw, t / 2, left, top + ch - t / 2, Mix::Alpha, 85);
  p.Paint(cell, cw, ch - t / 2, left, top);
  const int lift = (11 * 11) / (160 / t);
  shadow(CentreX(28), FootY(8), lift);
  PaintCharacter(p, 0, 2, cw, ch, CentreX(28), FootY(8) - lift);
  EXPECT_TRUE(SameFrame(Draw(), p.Frame(), Name("shadows")));
}

INSTANTIATE_TEST_SUITE_P(TileSizes, DrawTest, ::testing::Values(32, 16));
INSTANTIATE_TEST_SUITE_P(TileSizes, CharacterTest, ::testing::Values(32, 16));

}  // namespace
}  // namespace lantern
