/*
 * Loads images from the game's Data folder and keeps them in a cache keyed by exact name, each cut
 * into equal cells, and offers an uncached loader whose handles stay with the caller. Every path
 * goes through ReadImageFile, which refuses unsafe names before the file layer reads anything and
 * has the renderer decode what is read. LoadGraphic appends one entry to names, cellCounts and
 * handles together, so an entry number indexes all three. ReLoadGraphic replaces each entry's
 * handles in place from its stored counts. ClearGraphicCache deletes every handle and resets the
 * cache, after which earlier entry numbers are invalid.
 */
#include "presentation/graphics/graphic_cache.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

const char* kReadErrorCaption = "ファイル読み込みエラー";

// Without a reporter, a failure stays silent apart from the return value.
void ReportMissing(Runtime& rt, std::string text) {
  if (rt.reporter) rt.reporter->MessageBox(SystemText(kReadErrorCaption), text);
}

// "%s" and "%d" placeholders filled in order (the templates are the
// program's own; the values may hold any bytes).
std::string Fill(std::string_view sjisTemplate, std::initializer_list<std::string> values) {
  // Each value replaces the earliest placeholder left after the previous insertion, so
  // placeholder-like bytes inside a value are never filled. For example, "%s (%d,%d)" with {"a%d",
  // "3", "4"} gives "a%d (3,4)". Extra values are dropped, and unfilled placeholders remain.
  std::string out(sjisTemplate);
  size_t from = 0;
  for (const std::string& v : values) {
    size_t s = out.find("%s", from), d = out.find("%d", from);
    size_t at = std::min(s, d);
    if (at == std::string::npos) break;
    out.replace(at, 2, v);
    from = at + v.size();
  }
  return out;
}

// Windows device names, which open a device instead of a file there.
bool IsDeviceName(std::string_view part) {
  std::string stem;
  // Only the part before the first dot is compared, uppercased, with trailing spaces dropped. So
  // "nul .png" and "com1.bmp" match, while "COM10" does not.
  for (char c : part.substr(0, part.find('.'))) stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : kDevices)
    if (stem == d) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

int32_t GraphicCache::Entry(std::string_view name) const {
  // The transparent comparator lets a string_view be looked up without building a string.
  auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}

int GraphicCache::Handle(int32_t entry, int32_t cell) const {
  if (entry < 0 || entry >= EntryCount()) return -1;
  const std::vector<int>& list = handles[static_cast<size_t>(entry)];
  if (cell < 0 || static_cast<size_t>(cell) >= list.size()) return -1;
  return list[static_cast<size_t>(cell)];
}

// The root is converted to Shift-JIS so that it can be joined to the program's Shift-JIS message
// text.
std::string DataFolderPath(const Runtime& rt) { return Utf8ToSjis(rt.files.Root().string()) + "\\Data\\"; }

bool IsSafeImageName(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;  // absolute, UNC, device namespace
  // A ':' is a drive or a stream; Shift-JIS trail bytes never take its value.
  if (name.find(':') != std::string_view::npos) return false;
  // The "Data\" prefix is split together with the name, and a name that SplitPath rejects is
  // unsafe. Every resulting part is checked, so "sub\aux.png" is refused as well.
  auto parts = FileLayer::SplitPath("Data\\" + std::string(name));
  if (!parts) return false;
  return std::none_of(parts->begin(), parts->end(), [](const std::string& p) { return IsDeviceName(p); });
}

int ReadImageFile(Runtime& rt, std::string_view name) {
  if (!IsSafeImageName(name)) return -1;
  auto bytes = rt.files.Read("Data\\" + std::string(name));
  if (!bytes) return -1;
  // A file that opens but does not decode counts as missing.
  return rt.renderer.LoadGraphic(*bytes);
}

void CutIntoCells(Renderer& renderer, int whole, int32_t across, int32_t down, std::vector<int>& out) {
  if (across < 1 || down < 1) return;
  GraphicSize size = renderer.SizeOf(whole);
  // Integer division: a 100×50 image cut 3 across and 2 down gives cells of 33×25, and pixel
  // column 99 belongs to no cell.
  const int w = size.width / across, h = size.height / down;
  if (w < 1 || h < 1) return;  // more cells than pixels: the whole image only
  for (int32_t r = 0; r < down; ++r)
    for (int32_t c = 0; c < across; ++c) out.push_back(renderer.DeriveGraphic(c * w, r * h, w, h, whole));
}

bool LoadGraphic(Runtime& rt, std::string_view name, int32_t across, int32_t down, int32_t mode) {
  GraphicCache& cache = rt.graphicCache;
  // A cached name returns at once, even with different counts. An empty name is never cached.
  if (cache.Entry(name) >= 0 || name.empty()) return true;
  int whole = ReadImageFile(rt, name);
  if (whole < 0) {
    ReportMissing(rt, Fill(SystemText("■LoadGraphic error:ファイル %s が見つかりません\n"),
                           {DataFolderPath(rt) + std::string(name)}));
    return false;
  }
  // Converts pixel sizes into counts: a 256-pixel-wide image with a cell width of 32 gives 8
  // across. A size of 0 or less gives 0, so only the whole image is kept.
  if (mode == kCellPixels) {
    GraphicSize size = rt.renderer.SizeOf(whole);
    across = across > 0 ? size.width / across : 0;
    down = down > 0 ? size.height / down : 0;
  }
  const int32_t entry = cache.EntryCount();
  cache.names.emplace(std::string(name), entry);
  // The converted counts are stored, so ReLoadGraphic cuts by counts.
  cache.cellCounts.push_back({across, down});
  std::vector<int>& list = cache.handles.emplace_back();
  list.push_back(whole);
  CutIntoCells(rt.renderer, whole, across, down, list);
  return true;
}

bool ReLoadGraphic(Runtime& rt) {
  GraphicCache& cache = rt.graphicCache;
  for (const auto& [name, entry] : cache.names) {
    if (name.empty()) continue;
    int whole = ReadImageFile(rt, name);
    if (whole < 0) {
      ReportMissing(rt, Fill(SystemText("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"),
                             {DataFolderPath(rt) + name, name}));
      return false;
    }
    // The old handles are deleted only after the new file has been read, so a failing entry keeps
    // its old ones.
    std::vector<int>& list = cache.handles[static_cast<size_t>(entry)];
    for (int h : list) rt.renderer.DeleteGraphic(h);
    list.clear();
    list.push_back(whole);
    const auto& counts = cache.cellCounts[static_cast<size_t>(entry)];
    CutIntoCells(rt.renderer, whole, counts[0], counts[1], list);
  }
  return true;
}

void ClearGraphicCache(Runtime& rt) {
  for (const std::vector<int>& list : rt.graphicCache.handles)
    for (int h : list) rt.renderer.DeleteGraphic(h);
  // Entry numbers held by users become invalid, and Handle returns −1 for them.
  rt.graphicCache = GraphicCache{};
}

int LoadGraphicSP(Runtime& rt, std::string_view name, int32_t across, int32_t down, std::vector<int>* cells) {
  if (name.empty()) return -1;
  int whole = ReadImageFile(rt, name);
  if (whole < 0) {
    ReportMissing(rt, Fill(SystemText("■LoadGraphicSP error:ファイル %s (分割 %d,%d)が見つかりません\n"),
                           {DataFolderPath(rt) + std::string(name), std::to_string(across), std::to_string(down)}));
    return -1;
  }
  // Counts are always counts here. A 1×1 split, or no `cells`, returns only the whole image.
  if (cells && (across > 1 || down > 1)) {
    cells->clear();
    cells->push_back(whole);
    CutIntoCells(rt.renderer, whole, across, down, *cells);
  }
  return whole;
}

}  // namespace lantern
