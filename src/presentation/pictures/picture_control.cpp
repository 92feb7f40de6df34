// The picture image store: images read from the data folder, cut into
// cells, shared by every picture that shows the same name and split.
#include <algorithm>
#include <optional>

#include "data/game_text_format.h"
#include "platform/text.h"
#include "presentation/pictures/picture_store.h"
#include "presentation/pictures/pictures.h"
#include "presentation/pictures/text_picture.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The data folder path followed by the name, as the messages show it.
std::string FullPath(const Runtime& rt, std::string_view name) {
  return Utf8ToSjis(rt.files.Root().string()) + "/Data/" + std::string(name);
}

void ReportMissing(Runtime& rt, std::string_view format, std::string_view name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, FullPath(rt, name));
  if (rt.reporter) rt.reporter->MessageBox(LANTERN_SJIS("ファイル読み込みエラー"), text);
}

// Decodes the image; −1 when it cannot be read or decoded (both count as
// missing). Names that would leave the game folder are never read.
int ReadImage(Runtime& rt, std::string_view name) {
  auto bytes = rt.files.Read("Data\\" + std::string(name));
  if (!bytes) return -1;
  return rt.renderer.LoadGraphic(*bytes);
}

void DeleteHandles(Runtime& rt, PictureImage& image) {
  for (int cell : image.cells) rt.renderer.DeleteGraphic(cell);
  rt.renderer.DeleteGraphic(image.wholeHandle);
  image.cells.clear();
  image.wholeHandle = -1;
}

// Cuts the whole image into cells in rows. A split below 1 counts as 1; a
// split larger than the image (or into more cells than the store keeps)
// gives the notice and one cell.
void Cut(Runtime& rt, PictureImage& image) {
  const GraphicSize size = rt.renderer.SizeOf(image.wholeHandle);
  int64_t across = std::max(image.across, 1), down = std::max(image.down, 1);
  if (size.width < across || size.height < down || across * down > kMaxPictureCells) {
    if (rt.reporter) {
      rt.reporter->ErrorNotice(LANTERN_SJIS("分割数が画像サイズより大きすぎます！1、1分割で処理します"),
                               FormatInts(LANTERN_SJIS("横分割%d 縦分割%d  サイズ X=%d Y=%d"),
                                          {image.across, image.down, size.width, size.height}));
    }
    across = down = 1;
  }
  image.cellWidth = static_cast<int32_t>(size.width / across);
  image.cellHeight = static_cast<int32_t>(size.height / down);
  image.cells.clear();
  for (int64_t r = 0; r < down; ++r) {
    for (int64_t c = 0; c < across; ++c) {
      image.cells.push_back(rt.renderer.DeriveGraphic(static_cast<int>(c * image.cellWidth),
                                                      static_cast<int>(r * image.cellHeight), image.cellWidth,
                                                      image.cellHeight, image.wholeHandle));
    }
  }
}

bool Unreportable(std::string_view name) { return name.empty() || name == "<<ERROR>>"; }

}  // namespace

bool PictureControl(Runtime& rt, Picture& picture, std::string_view name, int32_t across, int32_t down) {
  auto& images = rt.pictures.images;
  auto it = std::find_if(images.begin(), images.end(), [&](const PictureImage& e) {
    return e.name == name && e.across == across && e.down == down;
  });
  if (it == images.end()) {
    const int whole = ReadImage(rt, name);
    if (whole < 0) {
      if (!Unreportable(name)) ReportMissing(rt, LANTERN_SJIS("■PictureControl error:ファイル %s が見つかりません\n"), name);
      return false;
    }
    PictureImage image;
    image.name = std::string(name);
    image.across = across, image.down = down;
    image.wholeHandle = whole;
    Cut(rt, image);
    images.push_back(std::move(image));
    it = images.end() - 1;
  }
  picture.previousCells = std::move(picture.cells);
  picture.cells = it->cells;
  picture.wholeHandle = it->wholeHandle;
  picture.previousCellWidth = picture.cellWidth, picture.previousCellHeight = picture.cellHeight;
  picture.cellWidth = it->cellWidth, picture.cellHeight = it->cellHeight;
  picture.splitAcross = across, picture.splitDown = down;
  return true;
}

void ReleasePictureImage(Runtime& rt, std::string_view name, const Picture* except) {
  if (name.empty()) return;
  for (const Picture& p : rt.pictures.list) {
    if (&p != except && !p.removed && p.lastImageName == name) return;
  }
  auto& images = rt.pictures.images;
  for (PictureImage& image : images) {
    if (image.name == name) DeleteHandles(rt, image);
  }
  std::erase_if(images, [&](const PictureImage& e) { return e.name == name; });
}

// Attaches the picture's own image again (a window picture keeps its frame
// size, which the attach would overwrite).
static bool Reattach(Runtime& rt, Picture& p) {
  const int32_t width = p.splitAcross, height = p.splitDown;
  const bool ok = p.isWindow ? PictureControl(rt, p, p.imageName, 3, 3)
                             : PictureControl(rt, p, p.imageName, p.splitAcross, p.splitDown);
  if (p.isWindow) p.splitAcross = width, p.splitDown = height;
  return ok;
}

bool RePictureControl(Runtime& rt) {
  for (PictureImage& image : rt.pictures.images) {
    if (!rt.files.Read("Data\\" + image.name)) {
      ReportMissing(rt, LANTERN_SJIS("■RePictureControl error:ファイル %s が見つかりません\n"), image.name);
      return false;
    }
    DeleteHandles(rt, image);
    image.wholeHandle = ReadImage(rt, image.name);
    Cut(rt, image);
  }
  for (Picture& p : rt.pictures.list) {
    if (!p.imageName.empty()) Reattach(rt, p);
  }
  return true;
}

void ReattachPicture(Runtime& rt, Picture& p) {
  if (p.isText) {
    const TextPictureSize size = StartPictureText(rt, p.textBlock, p.text);
    p.cellWidth = size.width, p.cellHeight = size.height;
  } else if (!p.imageName.empty()) {
    if (!Reattach(rt, p)) p.removed = true;
    p.lastImageName = p.imageName;
  }
  p.previousCellWidth = p.cellWidth, p.previousCellHeight = p.cellHeight;
  p.previousAnchor = p.anchor;
  p.hidden = false;
}

void ClearPictures(Runtime& rt) {
  for (PictureImage& image : rt.pictures.images) DeleteHandles(rt, image);
  rt.pictures = Pictures{};
}

}  // namespace lantern
