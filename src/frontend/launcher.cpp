/*
 * Finds the games the launcher offers and runs its menu until one is chosen. The recent-games file
 * gives folders newest first, FindGames searches ~/Games and the settings' folders two levels
 * deep, and ReadLauncherGame decides for each folder whether a readable Game.dat makes it a game;
 * LauncherGames puts the recent ones first. RunLauncher builds a LauncherScene on that list and
 * calls its Update and Draw each frame. Update returns a listed folder or opens a text field,
 * which CompleteFolderPath completes on Tab and FinishTyping checks.
 */
#include "frontend/launcher.h"

#include <algorithm>
#include <set>

#include "data/game_info.h"
#include "frontend/settings.h"
#include "platform/files.h"
#include "platform/fonts/font_system.h"
#include "platform/keys.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {

// The length of a frame the loop paces to when the kit has a clock: 16 ms, about 62 frames a
// second.
constexpr int kFrameMs = 16;
constexpr int kPathEntryBytes = 1000;
constexpr size_t kMaxFoldersScanned = 2000;  // per root, so a huge folder never holds the launcher up
constexpr uint32_t kBackground = PackRgb(20, 24, 36);

// Reading a Game.dat only to learn its title says nothing about its faults.
class QuietReporter final : public Reporter {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ErrorNotice(std::string_view, std::string_view) override {}
};

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Sub-folders of `folder` by name, at most kMaxFoldersScanned of them;
// hidden ones (a leading dot) only when asked for.
std::vector<fs::path> SubFolders(const fs::path& folder, bool hidden = false) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The loop ends at the iterator's first error as well as at the cap, keeping what was read so
  // far. The sort comes after the cap, so a crowded folder keeps the first kMaxFoldersScanned the
  // system lists, not the first by name.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && out.size() < kMaxFoldersScanned;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && (hidden || name[0] != '.') && IsDirectory(it->path())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Only "~" alone or a leading "~/" stands for `home`; "~user" or a ~ further on stays as typed.
// With home /home/a, "~/Games/x" becomes /home/a/Games/x.
fs::path ExpandHome(std::string_view typed, const fs::path& home) {
  if (typed == "~") return home;
  if (typed.starts_with("~/")) return home / std::string(typed.substr(2));
  return fs::path(std::string(typed));
}

}  // namespace

fs::path RecentGamesPath(const UserDirs& dirs) { return dirs.stateHome / "lantern" / "recent"; }

std::vector<fs::path> ReadRecentGames(const fs::path& file, std::vector<std::string>& warnings) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file, or one whose status cannot be read, gives an empty list with no warning.
  if (ec || status.type() == fs::file_type::not_found) return out;
  const std::string where = "lantern: recent games " + file.string() + ": ";
  const uintmax_t size = fs::file_size(file, ec);
  // A folder or other non-regular file, or one over kMaxRecentFileBytes, is not read; one warning
  // line says which.
  if (status.type() != fs::file_type::regular || ec || size > kMaxRecentFileBytes) {
    warnings.push_back(where + (size > kMaxRecentFileBytes ? "larger than 1 MiB" : "not a regular file") +
                       ", so not read; the list starts empty");
    return out;
  }
  auto bytes = ReadWholeFile(file);
  if (!bytes || bytes->size() > kMaxRecentFileBytes) {
    warnings.push_back(where + "cannot be read; the list starts empty");
    return out;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  int damaged = 0, gone = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Any byte below 0x20, a tab included, or a first character other than '/' makes the line
    // damaged: "Games/x" is left out, and "/home/a/x" is kept if it is still a folder.
    const bool control = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (control || line[0] != '/') {
      ++damaged;
      continue;
    }
    fs::path folder{std::string(line)};
    if (!IsDirectory(folder)) {
      ++gone;
      continue;
    }
    // A repeated folder keeps only its first, newest place, and folders past kMaxRecentGames are
    // dropped without a warning.
    if (std::find(out.begin(), out.end(), folder) == out.end() && out.size() < kMaxRecentGames) out.push_back(folder);
  }
  if (damaged > 0)
    warnings.push_back(where + std::to_string(damaged) + (damaged == 1 ? " line is" : " lines are") +
                       " no absolute folder path and left out");
  if (gone > 0)
    warnings.push_back(where + std::to_string(gone) + (gone == 1 ? " folder no longer exists" : " folders no longer exist") +
                       " and left out");
  return out;
}

bool RememberRecentGame(const fs::path& file, const fs::path& folder, std::string* error) {
  const std::string name = folder.string();
  // A name that is empty, relative or holds a newline could not be read back as a line, so it is
  // not written; this still returns true, and no error reaches the caller.
  if (name.empty() || name[0] != '/' || name.find('\n') != std::string::npos) return true;  // cannot be listed
  std::vector<std::string> ignored;
  std::vector<fs::path> list = ReadRecentGames(file, ignored);
  std::erase(list, folder);
  // Remembering A in [B, A, C] gives [A, B, C]; with the list full, the oldest folder falls off
  // the end.
  list.insert(list.begin(), folder);
  if (list.size() > kMaxRecentGames) list.resize(kMaxRecentGames);
  std::string text;
  for (const fs::path& p : list) text += p.string() + "\n";
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  WriteResult r = WriteFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!r.ok && error) *error = r.error;
  return r.ok;
}

std::optional<LauncherGame> ReadLauncherGame(const fs::path& folder) {
  FileLayer files(folder);
  if (!files.ResolveLoose(kGameInfoFile)) return std::nullopt;
  GameInfo info;
  QuietReporter quiet;
  // Only a fatal result rejects the folder, so a Game.dat with lesser problems is still listed.
  if (LoadGameInfo(info, kGameInfoFile, files, quiet).IsFatal()) return std::nullopt;
  LauncherGame game;
  game.folder = folder;
  game.title = SjisToUtf8(info.Title());
  if (game.title.empty()) game.title = folder.filename().string();
  return game;
}

std::vector<LauncherGame> FindGames(const std::vector<fs::path>& roots, const fs::path& quietRoot,
                                    std::vector<std::string>& warnings) {
  std::vector<LauncherGame> out;
  std::set<fs::path> seen;
  // `seen` holds only folders found to be games, so a folder reached from two overlapping roots is
  // listed once.
  auto add = [&](const fs::path& folder) {
    if (seen.count(folder)) return true;
    if (auto game = ReadLauncherGame(folder)) {
      seen.insert(folder);
      out.push_back(std::move(*game));
      return true;
    }
    return false;
  };
  for (const fs::path& root : roots) {
    if (!IsDirectory(root)) {
      // Only `quietRoot` may be missing without a warning; every other root that is no folder adds
      // one.
      if (root != quietRoot)
        warnings.push_back("lantern: the launcher's folder " + root.string() + " is no folder; it is left out");
      continue;
    }
    // A game folder is not searched further: a root that is a game hides its sub-folders, and a
    // sub-folder that is a game hides its own, so ~/Games/Pack/One is found only when ~/Games/Pack
    // holds no game.
    if (add(root)) continue;
    for (const fs::path& folder : SubFolders(root))
      if (!add(folder))
        for (const fs::path& inner : SubFolders(folder)) add(inner);
  }
  return out;
}

std::vector<LauncherGame> LauncherGames(const UserDirs& dirs, const std::vector<std::string>& settingsFolders,
                                        std::vector<std::string>& warnings) {
  std::vector<LauncherGame> games;
  // Recent folders keep the file's order and lead the list; one that no longer holds a game is
  // dropped without a warning.
  for (const fs::path& folder : ReadRecentGames(RecentGamesPath(dirs), warnings)) {
    if (auto game = ReadLauncherGame(folder)) {
      game->recent = true;
      games.push_back(std::move(*game));
    }
  }
  const fs::path gamesFolder = dirs.home / "Games";
  std::vector<fs::path> roots = {gamesFolder};
  for (const std::string& folder : settingsFolders) roots.emplace_back(folder);
  for (LauncherGame& found : FindGames(roots, gamesFolder, warnings)) {
    // A found game already listed as recent is skipped, so it appears once and keeps its recent
    // mark.
    const bool listed = std::any_of(games.begin(), games.end(), [&](const LauncherGame& g) { return g.folder == found.folder; });
    if (!listed) games.push_back(std::move(found));
  }
  return games;
}

// With home /home/a holding Games and Gallery, "~/Ga" matches both and returns "/home/a/Ga", their
// shared part; with only Games it returns "/home/a/Games/". A path without '/' is completed
// against the current folder and gets no prefix.
std::string CompleteFolderPath(std::string_view typed, const fs::path& home) {
  std::string path = ExpandHome(typed, home).string();
  if (path.empty()) return std::string(typed);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> matches;
  for (const fs::path& sub : SubFolders(folder, !part.empty() && part[0] == '.')) {
    const std::string name = sub.filename().string();
    if (name.starts_with(part)) matches.push_back(name);
  }
  // With no match the path comes back expanded, so a leading ~ is replaced even though nothing was
  // completed.
  if (matches.empty()) return path;
  std::string shared = matches[0];
  for (const std::string& m : matches) {
    size_t n = 0;
    while (n < shared.size() && n < m.size() && shared[n] == m[n]) ++n;
    shared.resize(n);
  }
  const std::string prefix = slash == std::string::npos ? "" : folder;
  return prefix + shared + (matches.size() == 1 ? "/" : "");
}

LauncherScene::LauncherScene(const Kit& kit, FontSystem& fonts, const Translator* translator,
                             std::vector<LauncherGame> games, fs::path home)
    : kit_(kit), fonts_(fonts), translator_(translator), games_(std::move(games)), home_(std::move(home)) {
  Build();
  if (kit_.input) controls_.Reset(before_);
}

// Rebuilt every frame from games_, typing_ and problem_. There is one row per game, then the
// open-folder row, so a selection equal to games_.size() means that last row. The hint is, in this
// order, the typing prompt, the last problem as a warning, the chosen game's folder, or the last
// row's text.
void LauncherScene::Build() {
  menu_.title = TranslatedText(translator_, "遊ぶゲームを選んでください");
  menu_.rows.clear();
  for (const LauncherGame& g : games_)
    menu_.rows.push_back({g.title, g.recent ? TranslatedText(translator_, "最近") : std::string()});
  menu_.rows.push_back({TranslatedText(translator_, "フォルダを開く…"), {}});
  menu_.Select(menu_.selected);
  menu_.hintIsWarning = false;
  if (typing_) {
    menu_.hint = TranslatedText(translator_, "ゲームのフォルダを入力してください（Tab：補完、Escape：やめる）");
  } else if (!problem_.empty()) {
    menu_.hint = problem_;
    menu_.hintIsWarning = true;
  } else if (menu_.selected < static_cast<int>(games_.size())) {
    menu_.hint = games_[menu_.selected].folder.string();
  } else {
    menu_.hint = TranslatedText(translator_, "一覧にないゲームのフォルダを開きます。");
  }
}

std::optional<fs::path> LauncherScene::FinishTyping() {
  typing_ = false;
  const bool cancelled = kit_.textEntry->Cancelled();
  const std::string typed = kit_.textEntry->Text();
  kit_.textEntry->End();
  if (cancelled || typed.empty()) return std::nullopt;
  fs::path folder = ExpandHome(typed, home_);
  std::error_code ec;
  if (folder.is_relative()) folder = fs::absolute(folder, ec);
  // The folder is returned normalised, so "/a/b/../c" comes back as "/a/c".
  if (ReadLauncherGame(folder)) return folder.lexically_normal();
  // problem_ is shown as a warning until the next move or confirm in the menu clears it.
  problem_ = TranslatedText(translator_, "このフォルダにはゲームがありません：") + typed;
  return std::nullopt;
}

std::optional<fs::path> LauncherScene::Update() {
  MenuInput in;
  if (kit_.input) {
    kit_.input->ReadKeyboard(in.keys);
    in.pad = kit_.input->ReadPad();
    in.mouse = kit_.input->ReadMouse();
  }
  std::optional<fs::path> chosen;
  if (typing_) {
    // Keys typed into the field are no menu commands.
    if (in.keys[dik::kTab] && !before_.keys[dik::kTab])
      kit_.textEntry->SetText(CompleteFolderPath(kit_.textEntry->Text(), home_));
    if (!kit_.textEntry->Active()) chosen = FinishTyping();
    // Resetting the controls with this frame's input means keys still down when the field closes
    // do not count as new presses in the menu.
    controls_.Reset(in);
  } else {
    const MenuCommand command = controls_.Update(in, menu_);
    if (MoveInMenu(menu_, command)) {
      problem_.clear();
    } else if (command == MenuCommand::Confirm) {
      problem_.clear();
      // Confirm on a game returns its folder at once. On the last row it opens the text field
      // below the visible rows, but only when the kit has a text entry.
      if (menu_.selected < static_cast<int>(games_.size())) {
        chosen = games_[menu_.selected].folder;
      } else if (kit_.textEntry) {
        TextEntryStyle style;
        style.x = kMenuLeft;
        style.y = kMenuTop + kMenuVisibleRows * kMenuRowHeight + 8;
        style.background = PackRgb(40, 48, 70);
        kit_.textEntry->Begin(kPathEntryBytes, true, style);
        typing_ = true;
      }
    }
  }
  // Kept after either branch, so a Tab press is seen only on the frame it goes down.
  before_ = in;
  Build();
  return chosen;
}

void LauncherScene::Draw(Surface& frame) {
  if (frame.width != 640 || frame.height != 480) frame = Surface(640, 480);
  std::fill(frame.pixels.begin(), frame.pixels.end(), kBackground);
  if (font_ < 0) font_ = fonts_.CreateFont("", kMenuFontSize, 5, true);
  DrawLayerMenu(frame, fonts_, font_, menu_);
  if (typing_ && kit_.textEntry) kit_.textEntry->Draw(frame);
}

std::optional<fs::path> RunLauncher(const Kit& kit, FontSystem& fonts, const Translator* translator,
                                    const UserDirs& dirs, std::vector<std::string>& warnings,
                                    std::optional<int64_t> frameLimit) {
  const LoadedSettings settings = LoadPlayerSettings(CommonSettingsPath(dirs), {});
  warnings.insert(warnings.end(), settings.warnings.begin(), settings.warnings.end());
  LauncherScene scene(kit, fonts, translator, LauncherGames(dirs, settings.common.gameFolders, warnings), dirs.home);
  if (kit.window) kit.window->SetTitle("Lantern");
  Surface frame(640, 480);
  uint32_t due = kit.clock ? kit.clock->Millis() : 0;
  for (int64_t n = 0; !frameLimit || n < *frameLimit; ++n) {
    if (kit.window && kit.window->PumpMessages()) return std::nullopt;
    if (kit.input) kit.input->BeginFrame(n);
    if (auto chosen = scene.Update()) return chosen;
    scene.Draw(frame);
    if (kit.window) kit.window->Present(frame);
    if (!kit.clock) continue;
    kit.clock->OnLogicFrame(kFrameMs);
    due += kFrameMs;
    // due advances 16 ms a frame, and the unsigned difference cast to signed stays right across a
    // wrap of the millisecond counter. With due 1016 and the clock at 1010 the loop waits 6 ms. At
    // 1200 the wait is -184, so due restarts from 1200 rather than running frames back to back to
    // catch up.
    const int32_t wait = static_cast<int32_t>(due - kit.clock->Millis());
    if (wait > 0) kit.clock->Wait(wait);
    else if (wait < -100) due = kit.clock->Millis();  // far behind: start afresh
  }
  return std::nullopt;
}

}  // namespace lantern
