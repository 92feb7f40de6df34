// Golden frames of the message window (colour, size and ruby codes) and the
// choice window with its frame and cursor, for 32- and 16-pixel tiles,
// drawn with the IPA Gothic font Debian ships.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "platform/render/png_writer.h"
#include "presentation/text_codes.h"
#include "presentation/windows/windows.h"
#include "runtime/runtime.h"
#include "support/golden.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using namespace lantern::testing;

// A 3×3-cell skin: a light border, a darker inside.
Surface Skin(int cell, uint32_t border, uint32_t inside) {
  // Builds a square of three cells per side and paints every pixel within two of any edge with
  // `border`, the rest with `inside`; for cell 8 that is a 24×24 image with a two-pixel outer
  // ring.
  const int n = cell * 3;
  Surface s(n, n, inside);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (x < 2 || y < 2 || x >= n - 2 || y >= n - 2) s.At(x, y) = border;
  return s;
}

// Owns the temporary game folder, the reporter and the runtime; the runtime keeps a pointer to
// `reporter`, which must outlive the window drawing.
struct WindowScene {
  TempGame game;
  RecordingReporter reporter;
  Runtime rt;

  explicit WindowScene(int tileSize) {
    rt.reporter = &reporter;
    rt.files = FileLayer(game.Root());
    rt.tileSize = tileSize;
    // Only 16-pixel tiles are drawn at double scale; every other tile size is drawn at 1.
    rt.drawScale = tileSize == 16 ? 2 : 1;
    rt.engine = DefaultEngineValues(tileSize);
    // The skins go into the game's Data folder as PNG files before the database that names them is
    // built, so the windows can load them.
    game.Write("Data\\Window.png", EncodePng(Skin(8, PackRgb(230, 230, 255), PackRgb(20, 30, 90, 200)), true));
    game.Write("Data\\Cursor.png", EncodePng(Skin(6, PackRgb(255, 255, 160), PackRgb(120, 120, 60)), true));
    // The lower half of the wait graphic begins with one black row, so its two 12-row halves
    // differ.
    Surface wait(12, 24, PackRgb(255, 200, 0));
    for (int x = 0; x < 12; ++x) wait.At(x, 12) = PackRgb(0, 0, 0);
    game.Write("Data\\Wait.png", EncodePng(wait, true));

    Database& sys = rt.databases.system;
    sys = EmptyDatabase();
    // Ten filler types come first, so the window graphics are the eleventh type added and the
    // colour table the thirteenth.
    for (int t = 0; t < 10; ++t) AddType(sys, {{2000}}, {{std::string()}});
    AddType(sys, {{2000}, {1000}}, {{std::string("Wait.png"), 2}, {std::string("Window.png"), 0},
                                    {std::string("Cursor.png"), 1}});
    AddType(sys, {{2000}}, {{std::string()}});
    std::vector<std::vector<Cell>> colours;
    // Colour i is {255 − 10i, 255 − 60·(i mod 3), 160 + 6i}; i = 2 would give {235, 135, 172}, but
    // entries 2 and 13 are then replaced by plain red and green.
    for (int i = 0; i < 14; ++i) colours.push_back({255 - i * 10, 255 - (i % 3) * 60, 160 + i * 6});
    colours[2] = {255, 64, 64};
    colours[13] = {120, 255, 120};
    AddType(sys, {{1000}, {1001}, {1002}}, colours);
    // Runs last, after the files and the system database it may read are in place.
    InitialiseFontManager(rt.fontManager, rt.fonts, rt.gameInfo);
  }

  // The message is converted to Shift JIS before its text codes are expanded; each choice row is
  // followed by a newline, so three rows give three lines and a count of 3, opened together with
  // the message.
  void Show(const std::string& messageUtf8, std::vector<std::string> rows) {
    WindowRequests& q = rt.windows.requests;
    q.pendingMessage = ExpandTextCodes(rt, Utf8ToSjis(messageUtf8), -1, -1, 0);
    for (const std::string& row : rows) q.pendingChoices += Utf8ToSjis(row) + "\n";
    q.choiceCount = static_cast<int32_t>(rows.size());
    q.choicesPending = true;
    q.choicesFollowMessage = true;
  }

  // Clears to dark green each time, then draws the choice window over the message window; the
  // returned surface belongs to the renderer.
  const Surface& Frame() {
    UpdateWindows(rt);
    rt.renderer.SetDrawTarget(Renderer::kScreenTarget);
    rt.renderer.Clear(PackRgb(40, 60, 40));
    DrawMessageWindow(rt);
    DrawChoiceWindow(rt);
    return rt.renderer.Screen();
  }
};

TEST(WindowFrames, MessageAndChoiceWindow) {
  for (int tile : {32, 16}) {
    WindowScene scene(tile);
    // The sizes a game of each tile size would use: 16-pixel games draw at double size.
    const std::string big = tile == 32 ? "30" : "16", normal = tile == 32 ? "22" : "12";
    scene.Show("\\c[2]赤い\\c[0]文字と\\f[" + big + "]大きな\\f[" + normal +
                   "]文字\n\\r[漢字,かんじ]の読みと \\E縁取り\\N\nLine three",
               {"はい", "いいえ", "Maybe"});
    // Sixty frames let the text finish appearing before the compared frame.
    for (int i = 0; i < 60; ++i) scene.Frame();
    const Surface& frame = scene.Frame();
    EXPECT_TRUE(ViewChoice(scene.rt).open);
    EXPECT_TRUE(MatchesGolden(frame, "presentation/golden/windows_t" + std::to_string(tile) + ".png"));
    EXPECT_TRUE(scene.reporter.boxes.empty());
  }
}

// Without Window.png the choice window still opens; one message box is raised, naming the missing
// file and its 3×3 split.
TEST(WindowFrames, MissingWindowGraphicsAreReportedAndLeftOut) {
  WindowScene scene(32);
  scene.game.Remove("Data\\Window.png");
  scene.Show("Hello", {"a", "b"});
  for (int i = 0; i < 30; ++i) scene.Frame();
  EXPECT_TRUE(ViewChoice(scene.rt).open);
  ASSERT_EQ(scene.reporter.boxes.size(), 1u);
  EXPECT_EQ(scene.reporter.boxes[0].first, "ファイル読み込みエラー");
  EXPECT_NE(scene.reporter.boxes[0].second.find("Window.png (分割 3,3)が見つかりません"), std::string::npos);
}

}  // namespace
}  // namespace lantern
