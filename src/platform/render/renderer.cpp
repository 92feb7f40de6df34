/*
 * Manages the Renderer's graphics table: creating, deriving, composing and deleting graphics under
 * a byte budget, choosing the draw target, and holding the blend and brightness state that
 * MakeBlend turns into a RowBlend for drawing. Each graphic is a rectangle (x, y, w, h) into a
 * shared RenderImage, and derived graphics share their parent's image. An image's deleter returns
 * its bytes to the shared liveBytes counter, so each image is counted once however many handles
 * use it. The 640×480 back buffer is recycled between renderers through a process-wide spare
 * guarded by a mutex.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/render/images.h"
#include "platform/render/renderer_state.h"

namespace lantern {

// `opaque` is -1 for unknown, 0 or 1, and the scan runs only while it is unknown. A pixel spoils
// opacity if its alpha is below 255 or its RGB equals the colour key whatever its alpha, so
// 0xFFFE00FF does.
bool IsOpaque(RenderImage& image) {
  if (image.opaque < 0) {
    bool opaque = true;
    for (uint32_t p : image.surface.pixels) {
      if ((p >> 24) != 255 || (p & 0x00FFFFFFu) == kColourKey) {
        opaque = false;
        break;
      }
    }
    image.opaque = opaque ? 1 : 0;
  }
  return image.opaque == 1;
}

int Renderer::State::AddGraphic(RenderGraphic g) {
  // Handles are not reused soon, so a stale handle kept by mistake finds
  // nothing instead of someone else's image.
  for (;;) {
    const int h = nextHandle;
    // After INT_MAX the counter wraps to 1, not to 0 or a negative value, so kScreenTarget and -1
    // are never issued once it wraps.
    nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    if (!graphics.count(h)) {
      graphics.emplace(h, std::move(g));
      return h;
    }
  }
}

render_detail::RowBlend Renderer::State::MakeBlend(bool transparent, RenderImage& source) const {
  render_detail::RowBlend b;
  b.mode = mode;
  b.param = param;
  std::copy(bright, bright + 3, b.bright);
  // Skips the per-channel multiply when every channel is at full 255.
  b.useBright = bright[0] != 255 || bright[1] != 255 || bright[2] != 255;
  // An opaque image drawn with transparency needs no per-pixel alpha, so it can take the plain
  // copy path.
  b.perPixelAlpha = transparent && !IsOpaque(source);
  render_detail::PrepareKernels(b, false);
  return b;
}

Renderer::Renderer() : state_(std::make_unique<State>()) {
  // The back buffer's pixels come with its first use: a runtime that never
  // draws (tools, most tests, the interpreter's fuzzing) never fills them.
  state_->screen = std::make_shared<RenderImage>();
}

Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

int Renderer::CreateGraphic(Surface image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return -1;
  const int64_t bytes = static_cast<int64_t>(image.pixels.size() * sizeof(uint32_t));
  // The check is written as a subtraction so that the addition cannot overflow. With the limit 1
  // GiB and 1023 MiB live, a 512×512 image (exactly 1 MiB) fits, but one more pixel is refused.
  if (bytes > state_->byteLimit - *state_->liveBytes) return -1;
  *state_->liveBytes += bytes;
  // The deleter holds its own reference to the counter, so the bytes are returned whenever the
  // image's last owner goes, including after the State that made it.
  std::shared_ptr<RenderImage> img(new RenderImage, [live = state_->liveBytes, bytes](RenderImage* i) {
    *live -= bytes;
    delete i;
  });
  img->surface = std::move(image);
  RenderGraphic g;
  g.w = img->surface.width;
  g.h = img->surface.height;
  g.image = std::move(img);
  return state_->AddGraphic(std::move(g));
}

int Renderer::LoadGraphic(std::span<const uint8_t> bytes, std::string* error) {
  Surface s;
  std::string why;
  if (!DecodeImage(bytes, s, why)) {
    if (error) *error = why;
    return -1;
  }
  const int handle = CreateGraphic(std::move(s));
  if (handle < 0 && error) {
    *error = "graphics already hold " + std::to_string(*state_->liveBytes >> 20) + " MiB, the most allowed";
  }
  return handle;
}

int Renderer::DeriveGraphic(int x, int y, int w, int h, int parent) {
  const RenderGraphic* p = state_->Find(parent);
  // The test uses x > p->w - w so that x + w is never computed and cannot overflow. With a parent
  // 100 wide, x 90 and w 10 are accepted, while w 11 is refused.
  if (!p || w <= 0 || h <= 0 || x < 0 || y < 0 || x > p->w - w || y > p->h - h) return -1;
  RenderGraphic g;
  g.image = p->image;
  // The offsets are added to the parent's own, so nested derivations address the shared image
  // directly.
  g.x = p->x + x;
  g.y = p->y + y;
  g.w = w;
  g.h = h;
  return state_->AddGraphic(std::move(g));
}

int Renderer::ComposeGraphic(int w, int h, std::span<const GraphicPiece> pieces) {
  if (w <= 0 || h <= 0 || w > kMaxImageDimension || h > kMaxImageDimension ||
      int64_t{w} * h > kMaxImagePixels)
    return -1;
  // The colour key has alpha 0 here, so uncovered pixels stay invisible.
  Surface out(w, h, kColourKey);
  for (const GraphicPiece& piece : pieces) {
    const RenderGraphic* g = state_->Find(piece.handle);
    if (!g) continue;
    const Surface& s = g->image->surface;
    const int64_t x0 = std::max<int64_t>(piece.x, 0), x1 = std::min<int64_t>(int64_t{piece.x} + g->w, w);
    // Clipping is done in 64 bits because piece.x + g->w can overflow an int. With piece.x -5,
    // g->w 20 and w 10, columns 0–9 are filled, starting at source column g->x + 5.
    const int64_t y0 = std::max<int64_t>(piece.y, 0), y1 = std::min<int64_t>(int64_t{piece.y} + g->h, h);
    if (x1 <= x0) continue;
    for (int64_t y = y0; y < y1; ++y) {
      const uint32_t* from = s.Row(static_cast<int>(g->y + y - piece.y)) + g->x + (x0 - piece.x);
      std::copy_n(from, x1 - x0, out.Row(static_cast<int>(y)) + x0);
    }
  }
  return CreateGraphic(std::move(out));
}

int Renderer::MakeScreen(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxImageDimension || h > kMaxImageDimension ||
      int64_t{w} * h > kMaxImagePixels)
    return -1;
  const int handle = CreateGraphic(Surface(w, h, 0xFF000000u));
  // CreateGraphic signals failure with -1, so only real handles are marked as draw targets.
  if (handle > 0) state_->graphics[handle].drawable = true;
  return handle;
}

int Renderer::CaptureScreen(int x1, int y1, int x2, int y2) {
  const Surface& t = state_->TargetImage().surface;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, t.width);
  y2 = std::min(y2, t.height);
  if (x2 <= x1 || y2 <= y1) return -1;
  Surface copy(x2 - x1, y2 - y1, 0);
  for (int y = y1; y < y2; ++y) std::copy(t.Row(y) + x1, t.Row(y) + x2, copy.Row(y - y1));
  return CreateGraphic(std::move(copy));
}

bool Renderer::DeleteGraphic(int handle) {
  // This removes only this handle's reference. The pixels live on while any derived graphic still
  // shares the image.
  if (!state_->graphics.erase(handle)) return false;
  if (state_->target == handle) state_->target = kScreenTarget;
  return true;
}

void Renderer::DeleteAllGraphics() {
  // The bytes return to the counter through each image's deleter as its last reference drops.
  state_->graphics.clear();
  state_->target = kScreenTarget;
}

GraphicSize Renderer::SizeOf(int handle) const {
  const RenderGraphic* g = state_->Find(handle);
  return g ? GraphicSize{g->w, g->h} : GraphicSize{};
}

bool Renderer::IsGraphic(int handle) const { return state_->Find(handle) != nullptr; }

int Renderer::GraphicCount() const { return static_cast<int>(state_->graphics.size()); }

int64_t Renderer::GraphicBytes() const { return *state_->liveBytes; }

// A limit below the current total refuses every new graphic until enough are deleted; nothing
// existing is freed.
void Renderer::SetGraphicMemoryLimit(int64_t bytes) { state_->byteLimit = bytes; }

bool Renderer::SetDrawTarget(int handle) {
  if (handle != kScreenTarget) {
    const RenderGraphic* g = state_->Find(handle);
    if (!g || !g->drawable) return false;
  }
  state_->target = handle;
  return true;
}

int Renderer::DrawTarget() const { return state_->target; }

Surface& Renderer::Target() {
  RenderImage& img = state_->TargetImage();
  img.opaque = -1;  // the caller may draw anything into it
  return img.surface;
}

const Surface& Renderer::Screen() const { return state_->ScreenImage().surface; }

void Renderer::SetBlendMode(BlendMode mode, int param) {
  state_->mode = mode;
  state_->param = std::clamp(param, 0, 255);
}

BlendMode Renderer::CurrentBlendMode() const { return state_->mode; }

int Renderer::BlendParam() const { return state_->param; }

void Renderer::SetDrawBright(int r, int g, int b) {
  state_->bright[0] = std::clamp(r, 0, 255);
  state_->bright[1] = std::clamp(g, 0, 255);
  state_->bright[2] = std::clamp(b, 0, 255);
}

namespace {

// Fills one stretch, then copies it in doubling blocks, which memcpy moves
// many pixels an instruction (and which sanitizer builds check once a block,
// not once a pixel).
void FillPixels(std::vector<uint32_t>& px, uint32_t colour) {
  const size_t n = px.size();
  size_t filled = std::min<size_t>(n, 256);
  std::fill(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(filled), colour);
  while (filled < n) {
    // Each block copies from the already-filled prefix and is at most its length, so source and
    // destination never overlap. For n = 1000: 256 are filled, then 256 are copied (512), then 488
    // (1000).
    const size_t block = std::min(filled, n - filled);
    std::memcpy(px.data() + filled, px.data(), block * sizeof(uint32_t));
    filled += block;
  }
}

// 307 200 pixels, 1 228 800 bytes.
constexpr size_t kScreenPixels = static_cast<size_t>(Renderer::kScreenWidth) * Renderer::kScreenHeight;

// The back buffer of the last renderer to go. The next renderer of the
// process takes it instead of mapping and faulting in 1.2 MB again: tests and
// the fuzz targets make a renderer a run, and under the sanitizers a fresh
// screen was a fifth of a whole game's run. Never freed, so renderers that
// outlive static destruction still find it.
struct SpareScreen {
  std::mutex mutex;
  std::vector<uint32_t> pixels;
};
SpareScreen& Spare() {
  static SpareScreen* spare = new SpareScreen;
  return *spare;
}

}  // namespace

Renderer::State::~State() {
  // The buffer is donated only if this State is the sole owner of the screen and its pixels have
  // full screen size. Otherwise someone else still reads them, or the screen never got pixels.
  if (!screen || screen.use_count() != 1 || screen->surface.pixels.size() != kScreenPixels) return;
  SpareScreen& spare = Spare();
  std::lock_guard lock(spare.mutex);
  // Any spare already parked is replaced and freed.
  spare.pixels = std::move(screen->surface.pixels);
}

void Renderer::State::MakeScreen() {
  Surface& s = screen->surface;
  s.width = kScreenWidth;
  s.height = kScreenHeight;
  {
    SpareScreen& spare = Spare();
    std::lock_guard lock(spare.mutex);
    s.pixels = std::move(spare.pixels);
    // Resetting the spare makes sure the moved-from vector is empty, so the next renderer cannot
    // receive stale storage twice.
    spare.pixels = {};
  }
  // Without a spare this allocates. With one it changes nothing, and either way the fill below
  // overwrites every pixel.
  s.pixels.resize(kScreenPixels);
  FillPixels(s.pixels, 0xFF000000u);
}

void Renderer::SetScreenDiscarded(bool discarded) { state_->discardScreen = discarded; }

void Renderer::Clear(uint32_t colour) {
  if (state_->Discarding()) return;
  RenderImage& img = state_->TargetImage();
  // The scene clears the screen every frame.
  FillPixels(img.surface.pixels, colour | 0xFF000000u);
  img.opaque = -1;
}

}  // namespace lantern
