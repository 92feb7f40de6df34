// Pictures driven by the picture command (150) and read back through the
// engine-value picture items, frame by frame as the scene loop runs them.
#include "presentation/pictures/pictures.h"

#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "platform/render/png_writer.h"
#include "platform/text.h"
#include "presentation/pictures/text_picture.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

// The colour the Show builder passes unless a test sets one; in the keep-marker test it also
// serves as the base to which kPictureKeepColour is added.
constexpr int32_t kNeutral = kPictureNeutralColour;
// Marker for a property the request leaves as it is; on a picture's first show the fresh default
// is used instead.
constexpr int32_t kKeep = kPictureKeep;

// Every setting of one picture command, with defaults, so that each test names only the fields it
// changes through designated initializers.
struct Show {
  int32_t number = 1;
  std::string name = "pic.png";
  int kind = 0;  // 0 file, 1 file from a string variable, 2 text, 3 window
  int32_t x = 0, y = 0, duration = 0, across = 1, down = 1, pattern = 1, opacity = 255, zoom = 100, angle = 0;
  int32_t nameVariable = 0, colour = kNeutral, delay = 0, last = 0;
  int blend = 0, anchor = 0, zoomMode = 0;
  bool relative = false, ranged = false;
  // The length the command's integer list is cut or padded to. A count below the full list drops
  // values from the end, so 15 loses `last` and a ranged show falls back to its single number.
  size_t ints = 16;  // integers the command keeps, the code included
};

// Packs the operation and the mode fields into one integer: op in bits 0–3, kind from bit 4, blend
// from 8, anchor from 12, relative at 16, zoom mode from 20 and ranged at 24. A move (op 1) with
// blend 15 gives 1 | 15 << 8 = 0xF01.
int32_t Word(int op, const Show& s) {
  return op | (s.kind << 4) | (s.blend << 8) | (s.anchor << 12) | ((s.relative ? 1 : 0) << 16) |
         (s.zoomMode << 20) | ((s.ranged ? 1 : 0) << 24);
}

// Lays the fields out in the order command 150 reads them, with the file name or text as the only
// string argument.
EventCommand PictureCommand(int op, const Show& s) {
  EventCommand c = Cmd(150, {Word(op, s), s.number, s.duration, s.across, s.down, s.pattern, s.opacity, s.x, s.y,
                             s.zoom, s.angle, s.nameVariable, s.colour, s.delay, s.last},
                       {s.name});
  // Pads with zeros or truncates to s.ints, which is how a test removes trailing values.
  c.ints.resize(s.ints);
  return c;
}
// Op 0 shows, op 1 moves and op 2 erases. Erase has its own short layout: number, duration, delay
// and colour.
EventCommand ShowCmd(const Show& s) { return PictureCommand(0, s); }
EventCommand MoveCmd(Show s) { return PictureCommand(1, s); }
EventCommand EraseCmd(int32_t number, int32_t duration, int32_t delay = 0, int32_t colour = kNeutral) {
  return Cmd(150, {2, number, duration, delay, colour});
}

Surface Solid(int w, int h, uint32_t colour) { return Surface(w, h, colour); }

// A script game with its own file folder; `fps` becomes the frame divider, so 30 fps counts two
// frame units per update.
struct PictureGame : ScriptGame {
  TempGame folder;
  PictureGame(int fps = 60) {
    rt.files = FileLayer(folder.Root());
    rt.frameDivider = 60 / fps;
    // A solid 40 × 20 image in (200, 0, 0); the tests rely on that size and on the 0xC80000 it
    // draws as.
    WriteImage("pic.png", Solid(40, 20, PackRgb(200, 0, 0)));
  }
  void WriteImage(const std::string& name, const Surface& s) { folder.Write("Data\\" + name, EncodePng(s, true)); }
  // Runs `list` as the only auto-start event and `frames` frames.
  void Play(CommandList list, int frames) {
    // Each list ends by setting V(999) to 1, the same variable passed here.
    AddCommonEvent(std::move(list), Trigger(1, 2), V(999), 0);
    Begin();
    for (int i = 0; i < frames; ++i) Frame();
  }
  // Script first, then the picture update, so a command issued this frame has already advanced
  // once when the frame ends.
  void Frame() {
    RunFrame();
    UpdatePictures(rt);
  }
  // Null when no picture has that number; the tests use this to see removals.
  const Picture* Pic(int32_t n) { return FindPicture(rt.pictures, n); }
  // The numbers in the order the list stores them.
  std::vector<int32_t> Numbers() {
    std::vector<int32_t> out;
    for (const Picture& p : rt.pictures.list) out.push_back(p.number);
    return out;
  }
};

TEST(Pictures, FirstShowIsAtTheTargetAndASecondShowSlides) {
  struct Case {
    int fps;
    std::vector<int32_t> atUpdates;  // x after 1, 2, 30 and 31 updates
  };
  // 60 fps: after u updates x = 600 − 600 · (60 − u) / 60 (the second show
  // itself advanced the count once). 30 fps: the count falls by 2.
  for (const Case& c : {Case{60, {10, 20, 300, 310}}, Case{30, {20, 40, 600, 600}}}) {
    // At 30 fps the count drops by 2 per update: 58 left gives 600 − 600 · 58 / 60 = 20, and after
    // 30 updates it reaches 0, so x stays at 600.
    PictureGame g(c.fps);
    // With duration 60, the first show puts picture 5 straight at x 0. The second show then slides
    // it from there towards 600.
    g.Play({ShowCmd({.number = 5, .x = 0, .duration = 60}),
            ShowCmd({.number = 5, .x = 600, .duration = 60}), Let(V(999), 1)},
           1);
    EXPECT_EQ(PictureInformation(g.rt.pictures, 5, 0), c.atUpdates[0]) << c.fps << " fps";
    g.Frame();
    EXPECT_EQ(PictureInformation(g.rt.pictures, 5, 0), c.atUpdates[1]) << c.fps << " fps";
    for (int i = 0; i < 28; ++i) g.Frame();
    EXPECT_EQ(PictureInformation(g.rt.pictures, 5, 0), c.atUpdates[2]) << c.fps << " fps";
    g.Frame();
    EXPECT_EQ(PictureInformation(g.rt.pictures, 5, 0), c.atUpdates[3]) << c.fps << " fps";
    // With 71 updates, well past the 60-frame slide, x has settled on the target.
    for (int i = 0; i < 40; ++i) g.Frame();
    EXPECT_EQ(PictureInformation(g.rt.pictures, 5, 0), 600);
  }
}

TEST(Pictures, AMoveHalfWayStartsFromWhereThePictureIs) {
  PictureGame g;
  // Five updates of a 10-frame slide from 0 to 100 give 100 · 5 / 10 = 50.
  g.Play({ShowCmd({.number = 2, .x = 0}), ShowCmd({.number = 2, .x = 100, .duration = 10}), Let(V(999), 1)}, 5);
  const int32_t before = PictureInformation(g.rt.pictures, 2, 0);
  EXPECT_EQ(before, 50);
  // The move takes PictureArgs' default x, here back towards 0.
  PictureArgs back;
  back.duration = 10;
  MovePicture(g.rt, 2, back);
  // The move advanced the slide once more and goes back from there.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 2, 0), 60);
  g.Frame();
  // One more update from 60 with 10 frames: 60 − 60 · 1 / 10 = 54.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 2, 0), 54);
}

TEST(Pictures, InformationItemsAndMissingPictures) {
  PictureGame g;
  PictureArgs a;
  a.name = "pic.png";
  a.x = 7;
  // Direct calls with no script: the second show replaces the first, and its zero duration makes x
  // readable at once.
  ShowPicture(g.rt, 3, PictureRequestKind::ShowImage, a);
  a.x = 9;
  ShowPicture(g.rt, 3, PictureRequestKind::ShowImage, a);  // duration 0, read in the same turn
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 0), 9);
  // A missing picture and item numbers outside the range both read −1.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 4, 0), -1);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 8), -1);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, -1), -1);
  // Items 2 and 3 give the 40 × 20 size of pic.png.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 2), 40);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 3), 20);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 4), 1);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 5), 255);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 3, 7), 100);
}

TEST(Pictures, KeepMarkersZoomModesAndColours) {
  PictureGame g;
  // Picture 1 keeps every property on its first show, so it gets the fresh pattern, opacity, zoom,
  // angle and tint.
  g.Play({ShowCmd({.number = 1, .pattern = kKeep, .opacity = kKeep, .zoom = kKeep, .angle = kKeep,
                   .colour = kNeutral | kPictureKeepColour}),
          ShowCmd({.number = 2, .zoom = 200, .zoomMode = 1}), ShowCmd({.number = 3, .zoom = 50, .zoomMode = 2}),
          ShowCmd({.number = 4, .colour = 200 * 65536 + 100 * 256 + 0}),
          MoveCmd({.number = 2, .x = 5, .pattern = kKeep, .opacity = 99, .zoom = kKeep, .angle = kKeep,
                   .blend = 15}),
          Let(V(999), 1)},
         2);
  const Picture* p1 = g.Pic(1);
  ASSERT_TRUE(p1);
  // A kept property on a first show takes the fresh value.
  EXPECT_EQ(p1->pattern.target, 1);
  EXPECT_EQ(p1->opacity.target, 255);
  EXPECT_EQ(p1->zoomX.target, 100);
  EXPECT_EQ(p1->angle.target, 0);
  EXPECT_EQ(p1->tint[0].target, 0);
  // Zoom mode 1 scales only the height and mode 2 only the width. The later move keeps picture 2's
  // zoom through kKeep.
  EXPECT_EQ(g.Pic(2)->zoomX.target, 100);
  EXPECT_EQ(g.Pic(2)->zoomY.target, 200);
  EXPECT_EQ(g.Pic(2)->opacity.target, 99);
  EXPECT_EQ(g.Pic(2)->x.target, 5);
  EXPECT_EQ(g.Pic(3)->zoomX.target, 50);
  EXPECT_EQ(g.Pic(3)->zoomY.target, 100);
  // The colour (200, 100, 0) becomes tints 255, 0 and −255, which fits (c − 100) · 255 / 100 for
  // each channel.
  EXPECT_EQ(g.Pic(4)->tint[0].target, 255);
  EXPECT_EQ(g.Pic(4)->tint[1].target, 0);
  EXPECT_EQ(g.Pic(4)->tint[2].target, -255);
}

TEST(Pictures, RangesShowMoveEraseAndCancel) {
  PictureGame g;
  // Numbers from 1000000 on name variables: the far ends come from them.
  g.Play({Let(V(10), 2000000000), Let(V(11), INT32_MIN), Let(V(12), INT32_MAX),
          ShowCmd({.number = 5, .x = 1, .last = 3, .ranged = true}),  // 3, 4, 5
          ShowCmd({.number = 9, .x = 1, .last = 7, .ranged = true, .ints = 15}),  // no element 15: 9 alone
          ShowCmd({.number = 0, .last = V(10), .ranged = true}),  // too long: refused
          MoveCmd({.number = V(11), .x = 50, .pattern = kKeep, .opacity = kKeep, .zoom = kKeep,
                   .angle = kKeep, .last = V(12), .ranged = true}),
          Let(V(999), 1)},
         1);
  // The reversed range 5 to 3 gives 3, 4 and 5, and the range from 0 to 2000000000 made nothing.
  EXPECT_EQ(g.Numbers(), (std::vector<int32_t>{3, 4, 5, 9}));
  for (int32_t n : {3, 4, 5, 9}) EXPECT_EQ(g.Pic(n)->x.target, 50) << n;

  PictureGame h;
  h.Play({ShowCmd({.number = 1, .last = 6, .ranged = true}),
          Cmd(150, {2 | (1 << 24), 5, 0, 0, kNeutral, 2}),  // erase 2..5
          Let(V(999), 1)},
         1);
  EXPECT_EQ(h.Numbers(), (std::vector<int32_t>{1, 6}));
}

TEST(Pictures, EraseFadesLinearlyAndZeroDurationRemovesAtTheNextUpdate) {
  PictureGame g;
  // Picture 1 fades out over 30 frames towards colour (100, 100, 200), a blue tint target of 255.
  g.Play({ShowCmd({.number = 1}), ShowCmd({.number = 2}), EraseCmd(1, 30, 0, 100 * 65536 + 100 * 256 + 200),
          EraseCmd(2, 0), Let(V(999), 1)},
         1);
  // The zero-duration erase has already removed picture 2 at this first update.
  EXPECT_EQ(g.Numbers(), (std::vector<int32_t>{1}));
  const Picture* p = g.Pic(1);
  EXPECT_EQ(CurrentPictureValues(*p).opacity, 255 * 29 / 30);
  for (int i = 0; i < 14; ++i) g.Frame();
  EXPECT_EQ(CurrentPictureValues(*g.Pic(1)).opacity, 255 * 15 / 30);
  // After 15 of 30 updates, blue has reached 255 − 255 · 15 / 30 = 128.
  EXPECT_EQ(CurrentPictureValues(*g.Pic(1)).tint[2], 255 - 255 * 15 / 30);
  for (int i = 0; i < 14; ++i) g.Frame();
  ASSERT_TRUE(g.Pic(1));
  g.Frame();
  // The 30th update removes the picture, and with no picture left the image store is empty too.
  EXPECT_FALSE(g.Pic(1));
  EXPECT_TRUE(g.rt.pictures.images.empty());
}

TEST(Pictures, TwoPicturesSharingAnImageKeepItWhenOneIsErased) {
  PictureGame g;
  g.Play({ShowCmd({.number = 1}), ShowCmd({.number = 2}), EraseCmd(1, 0), Let(V(999), 1)}, 2);
  // Both pictures used pic.png, so one image remains and picture 2's cell still refers to a live
  // graphic.
  ASSERT_EQ(g.rt.pictures.images.size(), 1u);
  EXPECT_TRUE(g.rt.renderer.IsGraphic(g.Pic(2)->cells[0]));
}

TEST(Pictures, DelayedRequestsTakeEffectDelayPlusOneUpdatesLater) {
  PictureGame g;
  g.AddCommonEvent({ShowCmd({.number = 4, .x = 10, .delay = 3}), Let(V(999), 1)}, Trigger(1, 2), V(999), 0);
  g.Begin();
  // Only the script ran: the picture exists but stays hidden until its delayed request takes
  // effect.
  g.RunFrame();
  ASSERT_TRUE(g.Pic(4));
  EXPECT_TRUE(g.Pic(4)->hidden);
  std::vector<int32_t> xs;
  for (int i = 0; i < 5; ++i) {
    UpdatePictures(g.rt);
    xs.push_back(g.Pic(4)->x.target);
  }
  // With delay 3, the fourth update is the first to apply x = 10.
  EXPECT_EQ(xs, (std::vector<int32_t>{0, 0, 0, 10, 10}));

  PictureGame h;
  // Operation 3 for picture 4 drops its pending request, so x never leaves 0.
  h.Play({ShowCmd({.number = 4, .x = 10, .delay = 3}), Cmd(150, {3, 4}), Let(V(999), 1)}, 6);
  EXPECT_EQ(h.Pic(4)->x.target, 0);  // cancelled
}

TEST(Pictures, MissingImageGivesTheMessageAndThePictureGoesAway) {
  PictureGame g;
  g.Play({ShowCmd({.number = 1, .name = "nothing.png"}), ShowCmd({.number = 2, .name = ""}),
          ShowCmd({.number = 3, .name = "..\\..\\etc\\passwd"}), Let(V(1), 1), Let(V(999), 1)},
         1);
  // The script went on past the failed shows.
  EXPECT_EQ(g.Var(1), 1);
  // Two boxes: the missing file and the name that climbs out of Data. The empty name reports
  // nothing.
  ASSERT_EQ(g.reporter.boxes.size(), 2u);  // the empty name is silent
  EXPECT_EQ(g.reporter.boxes[0].first, "ファイル読み込みエラー");
  EXPECT_EQ(g.reporter.boxes[0].second,
            "■PictureControl error:ファイル " + g.folder.Root().string() + "/Data/nothing.png が見つかりません\n");
  // A show that fails leaves no picture behind.
  EXPECT_TRUE(g.rt.pictures.list.empty());
}

TEST(Pictures, SplitsBelowOneCountAsOneAndTooLargeSplitsAreCutOnce) {
  PictureGame g;
  // A split below 1 counts as 1, and across 41 is wider than the 40-pixel image, so it falls back
  // to 1 × 1 with a notice.
  g.Play({ShowCmd({.number = 1, .across = 0, .down = -3}), ShowCmd({.number = 2, .across = 41, .down = 1}),
          ShowCmd({.number = 3, .across = 4, .down = 2, .pattern = 8}), ShowCmd({.number = 4, .across = 40, .down = 20}),
          Let(V(999), 1)},
         1);
  EXPECT_EQ(g.Pic(1)->cells.size(), 1u);
  EXPECT_EQ(g.Pic(1)->cellWidth, 40);
  EXPECT_EQ(g.Pic(2)->cells.size(), 1u);
  ASSERT_EQ(g.reporter.notices.size(), 1u);
  EXPECT_EQ(g.reporter.notices[0].first, "分割数が画像サイズより大きすぎます！1、1分割で処理します");
  EXPECT_EQ(g.reporter.notices[0].second, "横分割41 縦分割1  サイズ X=40 Y=20");
  // 4 × 2 cells of 10 × 10; pattern 8 is the last of them.
  EXPECT_EQ(g.Pic(3)->cells.size(), 8u);
  EXPECT_EQ(g.Pic(3)->cellWidth, 10);
  // 40 × 20 one-pixel cells equal the image size and are accepted.
  EXPECT_EQ(g.Pic(4)->cells.size(), 800u);
}

TEST(Pictures, HugeValuesStayBounded) {
  PictureGame g;
  // The show combines INT32_MAX for x and duration, a zoom of 100000 and INT32_MIN for the angle.
  // The relative move then adds INT32_MIN to x with a negative zoom.
  g.Play({Let(V(10), INT32_MAX), Let(V(11), INT32_MIN), Let(V(12), 100000), Let(V(13), -100000),
          ShowCmd({.number = 1, .x = V(10), .duration = V(10), .zoom = V(12), .angle = V(11)}),
          MoveCmd({.number = 1, .x = V(11), .duration = 30000, .zoom = V(13), .relative = true}),
          ShowCmd({.number = 2, .duration = -5}), Let(V(999), 1)},
         3);
  DrawPictures(g.rt, false);  // nothing overflows or allocates per pixel of the zoom
  // A negative duration puts picture 2 on its target at once.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 2, 0), 0);
}

TEST(Pictures, TextPicturesAreMeasuredFadeInAndAreCapped) {
  PictureGame g;
  g.rt.variables.strings.resize(2);
  // Kind 2 takes the command's string as the text itself.
  g.Play({ShowCmd({.number = 1, .name = "Hello\nWorld", .kind = 2, .duration = 10}), Let(V(999), 1)}, 1);
  EXPECT_GT(PictureInformation(g.rt.pictures, 1, 2), 0);
  // Two lines of the default font size with the line spacing between them.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 1, 3), 22 + 6 + 22);
  // From transparent: one update, 9 of 10 frames left.
  EXPECT_EQ(PictureInformation(g.rt.pictures, 1, 5), 255 - 255 * 9 / 10);
  EXPECT_EQ(PictureKindName(*g.Pic(1)), "text");
  EXPECT_EQ(PictureTextPlain(g.Pic(1)->text), "Hello\nWorld");

  PictureGame h;
  // 4 MiB of text plus one trailing byte is cut to the cap.
  h.Play({ShowCmd({.number = 1, .name = std::string(4 << 20, 'a') + "\x82", .kind = 2}), Let(V(999), 1)}, 1);
  EXPECT_EQ(h.Pic(1)->text.size(), kMaxPictureTextBytes);
}

// The typing speed (system variable 11) reveals a text picture over frames;
// the block is laid out once for its whole text.
TEST(Pictures, TextPicturesRevealAtTheTypingSpeed) {
  PictureGame g;
  g.rt.engine.typingSpeed = 30;  // one byte a frame at 60 fps
  // Ten bytes at one per frame: one frame here and twelve more below are enough to reveal them
  // all.
  g.Play({ShowCmd({.number = 1, .name = "abcdefghij", .kind = 2}), Let(V(999), 1)}, 1);
  const TextBlock& block = g.Pic(1)->textBlock;
  // The block holds the whole text even while only part of it shows.
  EXPECT_EQ(block.source, "abcdefghij");
  EXPECT_FALSE(FullyShown(block));
  for (int i = 0; i < 12; ++i) g.Frame();
  EXPECT_TRUE(FullyShown(g.Pic(1)->textBlock));
}

TEST(Pictures, WindowPicturesReportTheirFrameSizeTimesZoom) {
  PictureGame g;
  // For a window, across and down give its 120 × 60 size, and zoom 50 halves both.
  g.Play({ShowCmd({.number = 1, .kind = 3, .across = 120, .down = 60, .zoom = 50}), Let(V(999), 1)}, 1);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 1, 2), 60);
  EXPECT_EQ(PictureInformation(g.rt.pictures, 1, 3), 30);
  EXPECT_EQ(PictureKindName(*g.Pic(1)), "window");
  // Nine cells, drawn as corners, edges and a middle stretched over the inside.
  EXPECT_EQ(g.Pic(1)->cells.size(), 9u);
}

TEST(Pictures, ImageFromAStringVariable) {
  PictureGame g;
  // Kind 1 reads the file name from string variable 3; the command's own name stays empty.
  g.Play({SetText(S(3), "pic.png"), ShowCmd({.number = 1, .name = "", .kind = 1, .nameVariable = S(3)}),
          Let(V(999), 1)},
         1);
  ASSERT_TRUE(g.Pic(1));
  EXPECT_EQ(g.Pic(1)->imageName, "pic.png");
}

// ---- drawing ---------------------------------------------------------------

uint32_t At(Runtime& rt, int x, int y) { return rt.renderer.Screen().At(x, y) & 0xFFFFFF; }

// A blue w × h image with a green rectangle from (x0, y0) up to (x1, y1).
Surface BlueWithGreen(int w, int h, int x0, int y0, int x1, int y1) {
  // Green fills [x0, x1) × [y0, y1); the far ends are not included.
  Surface s(w, h, PackRgb(0, 0, 255));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) s.At(x, y) = PackRgb(0, 255, 0);
  return s;
}

struct DrawGame : PictureGame {
  // Clears to black, then runs the lower pass and then the upper one.
  void Draw() {
    rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
    rt.renderer.Clear(PackRgb(0, 0, 0));
    DrawPictures(rt, false);
    DrawPictures(rt, true);
  }
};

TEST(PictureDrawing, PositionAnchorZoomAndPattern) {
  DrawGame g;
  g.WriteImage("two.png", BlueWithGreen(20, 10, 0, 0, 10, 10));
  // two.png is 10 × 10 green on the left and blue on the right. across 2 makes those the two
  // cells, and pattern 2 picks the blue one.
  g.Play({ShowCmd({.number = 1, .name = "two.png", .x = 100, .y = 100, .across = 2, .pattern = 2, .anchor = 1}),
          ShowCmd({.number = 2, .name = "two.png", .x = 300, .y = 100, .across = 2, .pattern = 3}),
          ShowCmd({.number = 3, .x = 400, .y = 100, .zoom = 200, .zoomMode = 1}), Let(V(999), 1)},
         1);
  g.Draw();
  // Anchor 1 centres the 10 × 10 cell on (100, 100), so it covers 95–104.
  EXPECT_EQ(At(g.rt, 95, 95), 0x0000FFu);   // cell 2 centred on (100, 100)
  EXPECT_EQ(At(g.rt, 104, 104), 0x0000FFu);
  EXPECT_EQ(At(g.rt, 106, 100), 0u);
  EXPECT_EQ(At(g.rt, 302, 102), 0u);        // pattern 3 of 2 cells draws nothing
  // pic.png at (400, 100), 40 × 20, becomes 40 × 40, so (439, 139) is inside and x 441 is outside.
  EXPECT_EQ(At(g.rt, 439, 139), 0xC80000u); // zoom mode 1: twice as high only
  EXPECT_EQ(At(g.rt, 441, 100), 0u);
}

TEST(PictureDrawing, AQuarterTurnAndAFullTurn) {
  DrawGame g;
  g.Play({ShowCmd({.number = 1, .x = 100, .y = 100, .angle = 900}),
          ShowCmd({.number = 2, .x = 300, .y = 100, .angle = 3600}), Let(V(999), 1)},
         1);
  g.Draw();
  // 40 × 20 turned about its centre (120, 110): 20 wide and 40 high.
  EXPECT_EQ(At(g.rt, 120, 92), 0xC80000u);
  // Quarter-turned, the picture spans x 110–129 and y 90–129, so (105, 110) is outside.
  EXPECT_EQ(At(g.rt, 105, 110), 0u);
  EXPECT_EQ(At(g.rt, 339, 119), 0xC80000u);  // a full turn draws unrotated
}

TEST(PictureDrawing, OpacityBlendAndTint) {
  DrawGame g;
  g.WriteImage("grey.png", Solid(10, 10, PackRgb(100, 100, 100)));
  g.Play({ShowCmd({.number = 1, .name = "grey.png", .x = 0, .opacity = 128}),
          ShowCmd({.number = 2, .name = "grey.png", .x = 20, .colour = 200 * 65536 + 100 * 256 + 100}),
          ShowCmd({.number = 3, .name = "grey.png", .x = 40, .colour = 0}),
          ShowCmd({.number = 4, .name = "grey.png", .x = 60, .opacity = 0}),
          ShowCmd({.number = 5, .name = "grey.png", .x = 80, .blend = 1}), Let(V(999), 1)},
         1);
  g.Draw();
  // Opacity 128 of 100 over black gives 0x32.
  EXPECT_EQ(At(g.rt, 5, 5), 0x323232u);    // half of 100 over black
  EXPECT_EQ(At(g.rt, 25, 5), 0xC86464u);   // drawn, then added again in pure red
  // Colour 0 gives a tint of −255 on every channel.
  EXPECT_EQ(At(g.rt, 45, 5), 0u);          // every channel darkened to 0
  EXPECT_EQ(At(g.rt, 65, 5), 0u);
  // Blend 1 adds 100 per channel to black.
  EXPECT_EQ(At(g.rt, 85, 5), 0x646464u);   // added to black
}

TEST(PictureDrawing, LowerAndUpperLayers) {
  DrawGame g;
  // Number 99999 draws in the lower pass and 100000 only in the upper one.
  g.Play({ShowCmd({.number = 99999}), ShowCmd({.number = 100000, .x = 50}), Let(V(999), 1)}, 1);
  g.rt.renderer.Clear(PackRgb(0, 0, 0));
  DrawPictures(g.rt, false);
  EXPECT_EQ(At(g.rt, 5, 5), 0xC80000u);
  EXPECT_EQ(At(g.rt, 55, 5), 0u);
  DrawPictures(g.rt, true);
  EXPECT_EQ(At(g.rt, 55, 5), 0xC80000u);
}

TEST(PictureDrawing, TextAndWindowPicturesDraw) {
  DrawGame g;
  g.WriteImage("frame.png", BlueWithGreen(9, 9, 3, 3, 6, 6));
  // A 100 × 50 window from frame.png at (10, 10), and three glyphs of text converted to Shift-JIS
  // for the text picture.
  g.Play({ShowCmd({.number = 1, .name = "frame.png", .kind = 3, .x = 10, .y = 10, .across = 100, .down = 50}),
          ShowCmd({.number = 2, .name = Utf8ToSjis("■■■"), .kind = 2, .x = 200, .y = 10}), Let(V(999), 1)},
         1);
  g.Draw();
  EXPECT_EQ(At(g.rt, 11, 11), 0x0000FFu);   // corner
  EXPECT_EQ(At(g.rt, 60, 35), 0x00FF00u);   // middle stretched over the inside
  EXPECT_EQ(At(g.rt, 108, 58), 0x0000FFu);  // opposite corner
  // x 111 is just past the window's 100-pixel width.
  EXPECT_EQ(At(g.rt, 111, 35), 0u);
  int lit = 0;
  for (int x = 200; x < 280; ++x)
    for (int y = 10; y < 34; ++y) lit += At(g.rt, x, y) != 0;
  // Only checks that the glyphs lit a fair share of the 80 × 24 box.
  EXPECT_GT(lit, 100);
}

}  // namespace
}  // namespace lantern::testing
