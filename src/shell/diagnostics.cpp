/*
 * Draws the test-play diagnostics and keeps the window title up to date. UpdateTitleBar runs once
 * per drawn frame. It counts frames per one-second window into rt.engine.drawnFps, draws the
 * replay clock and the F8 overlay, and rewrites the title at a rate set by the system's title-bar
 * mode. The title builders return UTF-8, while drawn text is Shift-JIS in the game's first font.
 * ShowVariableDump builds every line first, then pages through them on the screen, presenting each
 * page and waiting for a key.
 */
#include "shell/diagnostics.h"

#include <algorithm>

#include "data/database.h"
#include "data/game_info.h"
#include "data/game_text_format.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "input/input_state.h"
#include "variables/variable_access.h"

namespace lantern {
namespace {

const uint32_t kWhite = PackRgb(255, 255, 255);

// Without a clock the time stays 0, so the frame counter never reaches a new second.
uint32_t Now(const Runtime& rt) { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

// The handle is created once and cached in the caller's field; while it stays negative, creation
// is tried again on each call.
int EnsureFont(Runtime& rt, int& handle, int size) {
  if (handle < 0) handle = rt.fonts.CreateFont(rt.gameInfo.strings[kStringFont1], size, 1, false);
  return handle;
}

// A negative font handle draws nothing.
void Text(Runtime& rt, int font, int x, int y, std::string_view sjis, uint32_t colour) {
  if (font >= 0) rt.fonts.DrawString(rt.renderer.Target(), x, y, sjis, colour, font);
}

int32_t Entries(const Database& db, int32_t type) {
  // A type outside the database counts as zero entries.
  return type >= 0 && static_cast<size_t>(type) < db.types.size() ? db.types[static_cast<size_t>(type)].entryCount : 0;
}

// The file names (Shift-JIS) of the sounds loaded now: system database
// types 1–3, field 0, of every loaded number.
std::vector<std::string> LoadedSoundNames(Runtime& rt, int& count) {
  std::vector<std::string> names;
  DbErrors quiet;
  // count ends equal to names.size(); sound kind k is read from system database type k + 1.
  count = 0;
  for (int kind = 0; kind < kSoundKinds; ++kind) {
    for (const auto& [number, handle] : rt.sound.tables[static_cast<size_t>(kind)]) {
      // Refused and zero handles are not loaded sounds and are left out.
      if (handle == kSoundRefused || handle == 0) continue;
      ++count;
      names.push_back(GetText(rt.databases.system, kind + 1, number, 0, quiet));
    }
  }
  return names;
}

// The overlay of test play while F8 is held: what is loaded now.
void DrawDebugOverlay(Runtime& rt, int font) {
  Renderer& r = rt.renderer;
  r.SetBlendMode(BlendMode::None, 255);
  int sounds = 0;
  const std::vector<std::string> soundNames = LoadedSoundNames(rt, sounds);
  const Pictures& pictures = rt.pictures;
  Text(rt, font, 0, 0,
       FormatGameText(LANTERN_SJIS("[デバッグデータ]　　[ピクチャ %d(画像数%d)] / [音声数 %d]"),
                      static_cast<int>(pictures.list.size()), static_cast<int>(pictures.images.size()), sounds),
       kWhite);
  const uint32_t heading = PackRgb(255, 120, 120);
  int y = 16;
  Text(rt, font, 0, y, LANTERN_SJIS("[読込ピクチャ]"), heading);
  for (const PictureImage& image : pictures.images) Text(rt, font, 0, y += 16, image.name, kWhite);
  Text(rt, font, 0, y += 16, LANTERN_SJIS("[読込サウンド]"), heading);
  for (const std::string& name : soundNames) Text(rt, font, 0, y += 16, name, kWhite);
  Text(rt, font, 320, 32, LANTERN_SJIS("[読込スプライト]"), heading);
  y = 32;
  for (const auto& [name, entry] : rt.graphicCache.names) Text(rt, font, 320, y += 16, name, kWhite);
  int x = 0;
  y = 240;
  for (size_t i = 0; i < pictures.list.size(); ++i) {
    if (i > 0 && i % 8 == 0) {
      x = 0;
      y += 16;
    }
    Text(rt, font, x, y, std::to_string(pictures.list[i].number) + ",", kWhite);
    x += 80;
  }
}

void DrawReplayClock(Runtime& rt, int font) {
  // The played frames are split by 216000, 3600 and 60 into three two-digit fields: 223260 frames
  // gives 01:02:01.
  const int64_t f = rt.replay.playedFrames;
  const std::string text = FormatGameText("%.2i:%.2i:%.2i", static_cast<int>(f / 216000),
                                          static_cast<int>(f % 216000 / 3600), static_cast<int>(f % 3600 / 60));
  Text(rt, font, 530, 460, text, PackRgb(235, 235, 255));
}

}  // namespace

std::string LoadBar(int ms) {
  std::string bar = std::to_string(ms);
  int added = 0;
  // Below 10 each step adds a bar, from 10 to 25 every third adds a square, and above 25 every
  // fifth adds a star; the loop stops once 22 symbols are added. For example, 12 gives "12" and
  // ten bars, and 30 gives ten bars and five squares.
  for (int k = 0; k < ms && added <= 21; ++k) {
    const char* symbol = nullptr;
    if (k > 25) symbol = k % 5 == 0 ? "★" : nullptr;
    else if (k < 10) symbol = "|";
    else symbol = k % 3 == 0 ? "■" : nullptr;
    if (symbol) {
      bar += symbol;
      ++added;
    }
  }
  return bar;
}

std::string PlainTitle(const Runtime& rt) {
  // The game title is converted from Shift-JIS first, so the result is UTF-8 throughout.
  return FormatGameText(std::string("[ %s ]  by  ZARN RPGエディター %s [F8:情報変更]"),
                        SjisToUtf8(rt.gameInfo.Title()).c_str(), kEditorAddress);
}

std::string TranslatedTitle(const Runtime& rt, std::string_view title) {
  // Without a translator the title is returned unchanged.
  return rt.translator ? rt.translator->WithTranslation(title, "  |  ") : std::string(title);
}

std::string TestPlayStatistics(const Runtime& rt, int maxLogicMs) {
  char line[512];
  // snprintf truncates anything beyond the 512-byte buffer.
  std::snprintf(line, sizeof line, "FPS[描画%d(Skip%d/5)/内部FPS%d]ｽﾌﾟﾗｲﾄ%d枚/ﾏｳｽ X%d Y%d / [Ev処理時間]=%s",
                rt.engine.drawnFps, rt.functionKeys.f5Level, rt.frameClock.internalFps, rt.renderer.GraphicCount(),
                rt.input.mouseX, rt.input.mouseY, LoadBar(maxLogicMs).c_str());
  return line;
}

std::string PlayStatistics(const Runtime& rt) {
  char line[256];
  std::snprintf(line, sizeof line, "FPS[描画%d/内部FPS%d] ﾌﾚｰﾑｽｷｯﾌﾟ(※F5)Lv%d/5  (F8:情報変更)", rt.engine.drawnFps,
                rt.frameClock.internalFps, rt.functionKeys.f5Level);
  return line;
}

void UpdateTitleBar(Runtime& rt, TitleBarState& state, const std::array<int, 5>& logicTimes) {
  const uint32_t now = Now(rt);
  if (!state.started) {
    state.started = true;
    state.countBase = now;
  }
  ++state.drawnThisSecond;
  ++state.drawnFrames;
  // The unsigned subtraction keeps the one-second test right across a clock wrap; the count of the
  // finished second becomes the drawn FPS.
  if (now - state.countBase >= 1000) {
    rt.engine.drawnFps = state.drawnThisSecond;
    state.drawnThisSecond = 0;
    state.countBase = now;
  }
  const int mode = rt.system.titleBarMode;
  if (rt.replayFlags.playing) DrawReplayClock(rt, EnsureFont(rt, state.font, 16));
  Window* window = rt.kit.window;
  // Mode 0 sets the title only when the mode changes to it, and shownMode starts at -1, so the
  // first frame sets it too.
  if (mode == 0 && state.shownMode != 0) {
    if (window) window->SetTitle(TranslatedTitle(rt, PlainTitle(rt)));
  } else if (mode == 1 && rt.testPlay && state.drawnFrames % 3 == 0) {
    const int longest = std::max(0, *std::max_element(logicTimes.begin(), logicTimes.end()));
    if (window) window->SetTitle(TranslatedTitle(rt, TestPlayStatistics(rt, longest)));
  } else if (mode == 1 && !rt.testPlay && state.drawnFrames % 30 == 0) {
    if (window) window->SetTitle(TranslatedTitle(rt, PlayStatistics(rt)));
  }
  // The overlay appears only in test play while F8 is held, and is drawn after the replay clock.
  if (rt.testPlay && rt.input.fnHeld[kKeyF8]) DrawDebugOverlay(rt, EnsureFont(rt, state.font, 16));
  state.shownMode = mode;
}

std::vector<std::string> VariableDumpLines(Runtime& rt) {
  std::vector<std::string> lines;
  const Database& sys = rt.databases.system;
  const auto& loc = rt.interpreter;
  lines.push_back(FormatGameText(LANTERN_SJIS("Ev%d CommonEv%d %d行"), loc.locationMapEvent, loc.locationCommonEvent,
                                 loc.locationLine));
  lines.push_back(LANTERN_SJIS("■通常変数-----"));
  // Ten sets of ordinary variables come from database types 14 to 23; entry j of set s is at
  // address 2000000 + 100000 * s + j, so set 3, entry 7 reads 2300007.
  for (int32_t set = 0; set < 10; ++set) {
    for (int32_t j = 0, n = Entries(sys, 14 + set); j < n; ++j) {
      const int32_t value = ReadInt(rt, 2000000 + 100000 * set + j);
      lines.push_back(FormatGameText(LANTERN_SJIS("■V%d-%.2i:%5d(%s)"), set, j, value,
                                     EntryName(sys, 14 + set, j).c_str()));
    }
  }
  lines.push_back(LANTERN_SJIS("■文字列変数---"));
  // String, system and system-string variables follow, from types 4, 6 and 5 at the bases 3000000,
  // 9000000 and 9900000.
  for (int32_t k = 0, n = Entries(sys, 4); k < n; ++k)
    lines.push_back(FormatGameText(LANTERN_SJIS("●S%.2i:%s(%s)"), k, ReadString(rt, 3000000 + k).c_str(),
                                   EntryName(sys, 4, k).c_str()));
  lines.push_back(LANTERN_SJIS("■ｼｽﾃﾑ変数-----"));
  for (int32_t k = 0, n = Entries(sys, 6); k < n; ++k)
    lines.push_back(FormatGameText(LANTERN_SJIS("★Sys%.2i:%5d(%s)"), k, ReadInt(rt, 9000000 + k),
                                   EntryName(sys, 6, k).c_str()));
  lines.push_back(LANTERN_SJIS("■ｼｽﾃﾑ文字列(読み取り専用)---"));
  for (int32_t k = 0, n = Entries(sys, 5); k < n; ++k)
    lines.push_back(FormatGameText(LANTERN_SJIS("※SysS%.2i:%s(%s)"), k, ReadString(rt, 9900000 + k).c_str(),
                                   EntryName(sys, 5, k).c_str()));
  return lines;
}

void ShowVariableDump(Runtime& rt, TitleBarState& state) {
  const int t = rt.tileSize, s = rt.drawScale;
  // 16-pixel tiles at scale 1 use the narrow layout: 160-pixel columns and 320-pixel page steps.
  const bool narrow = t == 16 && s == 1;
  const int columnWidth = narrow ? 160 : 220, pageStep = narrow ? 320 : 660;
  // Lines are 9 pixels apart and wrap to a new column at bottom: t = 16, s = 1 gives 232, so 26
  // lines per column.
  const int bottom = t * 15 * s - 8;
  const int font = EnsureFont(rt, state.dumpFont, 9);
  const std::vector<std::string> lines = VariableDumpLines(rt);
  Renderer& r = rt.renderer;
  r.SetDrawTarget(Renderer::kScreenTarget);
  int offset = 0;
  while (true) {
    r.SetBlendMode(BlendMode::Alpha, 190);
    r.DrawBox(0, 0, Renderer::kScreenWidth, Renderer::kScreenHeight, PackRgb(0, 0, 0), true);
    r.SetBlendMode(BlendMode::None, 255);
    int x = 0, y = 0;
    for (const std::string& line : lines) {
      if (y >= bottom) {
        x += columnWidth;
        y = 0;
      }
      Text(rt, font, x - offset, y, line, kWhite);
      y += 9;
    }
    if (rt.kit.window) rt.kit.window->Present(r.Screen());
    if (rt.kit.dialogs) rt.kit.dialogs->WaitForKey();
    // After the loop x is the last column's left edge; paging stops once that edge is less than
    // t*15*s beyond the offset. With x = 800 in the narrow layout, the offsets are 0, 320 and 640;
    // then 560 < 640 ends it after three pages.
    if (x - t * 15 * s < offset) break;
    // The step is capped at x + t*6*s, which always passes the stop test on the next round, so the
    // loop ends even without dialogs to wait on.
    offset = std::min(x + t * 6 * s, offset + pageStep);
  }
}

}  // namespace lantern
