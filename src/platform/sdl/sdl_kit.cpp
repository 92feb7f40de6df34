/*
 * Runs the SDL backend's window. It starts video, events and, when possible, controllers, and
 * routes every event to the text-entry, input and window handlers. Each finished game frame is
 * kept in lastFrame_, uploaded to a streaming texture and drawn by Redraw into the rectangle
 * FitScreen gives. Sharp bilinear first draws through an upscaled render target. Fit,
 * WindowToOutput and OutputToWindow are shared with the mouse code, so points map through the same
 * rectangle as the picture. CreateSdlKit hands out a kit only when Init succeeded.
 */
#include "platform/sdl/sdl_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/headless/headless_kit.h"
#include "platform/sdl/sdl_kit_impl.h"

namespace lantern {

using sdl_detail::SdlKitImpl;

std::unique_ptr<SdlKit> CreateSdlKit(const SdlKitOptions& options, std::string& error) {
  auto kit = std::make_unique<SdlKitImpl>();
  if (!kit->Init(options, error)) return nullptr;
  return kit;
}

namespace sdl_detail {
namespace {

constexpr int kScreenW = 640, kScreenH = 480;

// v · num / den, or v itself when den is 0.
int ScaleBy(int v, int num, int den) {
  // With den 0 (a size not yet known) the value passes through unchanged. The product is taken in
  // 64 bits before dividing.
  return den > 0 ? static_cast<int>(static_cast<long long>(v) * num / den) : v;
}

// Whether an "accelerated" renderer is OpenGL drawn by a software
// rasterizer (Mesa's llvmpipe or softpipe, e.g. under Xvfb or without a GPU
// driver). Its threads cost several times SDL's own software path, which
// only copies our finished frame to the window. A renderer the user chose
// (SDL_RENDER_DRIVER) is kept.
bool RasterizesOnTheProcessor(SDL_Renderer* renderer) {
  // A renderer hint set by the user means the renderer was chosen deliberately, so it is kept.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // glGetString is looked up at run time through SDL. It answers for the context the renderer just
  // created.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  // A plain substring match anywhere in the renderer string.
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(text, soft)) return true;
  return false;
}

}  // namespace

bool SdlKitImpl::Init(const SdlKitOptions& options, std::string& error) {
  // Sharp pixels when scaling; keep running (and shown) without focus.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The platform's input-method window is shown during text entry.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // If Init fails, CreateSdlKit drops the kit, and the destructor undoes only what videoStarted_
  // and controllersStarted_ say was started.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  // Game controllers are welcome, not required.
  controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  // A factor of 0.25 to 8 gives windows from 160×120 to 5120×3840. The minimum size set below is
  // the same quarter size.
  double factor = std::clamp(options.sizeFactor, 0.25, 8.0);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(kScreenW * factor), static_cast<int>(kScreenH * factor), flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  fullscreen_ = options.fullscreen;
  SDL_SetWindowMinimumSize(window_, kScreenW / 4, kScreenH / 4);
  // An accelerated renderer is tried first, with the software renderer as the fallback.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ && RasterizesOnTheProcessor(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The software renderer's window surface would otherwise be a texture of
    // that same OpenGL; X11 takes the frame directly.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Reached when no accelerated renderer could be made, or the one made rasterized on the
  // processor and was dropped.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // SDL starts with text input on; it belongs to the text-entry field only.
  SDL_StopTextInput();
  // The layout and the pads are read before the first Redraw. That Redraw clears the new window to
  // black, since no texture exists yet.
  CheckKeyboardLayout();
  if (controllersStarted_) StartPads();
  Redraw();
  return true;
}

SdlKitImpl::~SdlKitImpl() {
  // Textures go before their renderer and the renderer before its window; the subsystems are shut
  // last, each only if it was started.
  entryFonts_.reset();
  ClosePad();
  if (upscaled_) SDL_DestroyTexture(upscaled_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Kit SdlKitImpl::Interfaces() {
  // This object serves five of the kit's interfaces itself; audio goes to the separate device
  // member.
  Kit kit{this, this, this, this, this, /*headless=*/false};
  kit.audio = &audio_;
  return kit;
}

void SdlKitImpl::Wait(int ms) {
  const Uint32 start = SDL_GetTicks();
  // Events are drained first, so a zero or negative wait still handles pending input.
  PollEvents();
  // Sleeps until the time is up, waking only for an event, which is handled
  // at once so that the window keeps answering.
  for (;;) {
    // Unsigned subtraction keeps elapsed correct even across the 32-bit tick counter wrapping.
    const Uint32 elapsed = SDL_GetTicks() - start;
    if (ms <= 0 || elapsed >= static_cast<Uint32>(ms)) return;
    SDL_Event e;
    // The timeout is whatever remains: ms 16 with 10 elapsed waits at most 6. An event wakes it
    // early, and after handling it the loop checks the time again.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(static_cast<Uint32>(ms) - elapsed))) {
      HandleEvent(e);
      PollEvents();
    }
  }
}

void SdlKitImpl::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void SdlKitImpl::HandleEvent(const SDL_Event& e) {
  // Text entry sees each event first, then the input handler. Only events that neither takes reach
  // the switch below.
  if (HandleEntryEvent(e)) return;
  if (HandleInputEvent(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Exposure and resize redraw the kept texture at the new fit, and the input rectangle
        // follows.
        Redraw();
        UpdateInputRect();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture may be gone; upload the kept frame again.
      if (texture_) SDL_DestroyTexture(texture_);
      if (upscaled_) SDL_DestroyTexture(upscaled_);
      texture_ = upscaled_ = nullptr;
      if (lastFrame_.width > 0) Present(Surface(lastFrame_));
      if (e.type == SDL_RENDER_DEVICE_RESET) DisplayRestored();
      break;
    default:
      break;
  }
}

bool SdlKitImpl::PumpMessages() {
  PollEvents();
  // True once the window was asked to close. The flag stays set from then on.
  return closed_;
}

ScreenRect SdlKitImpl::Fit() const {
  int outW = 0, outH = 0;
  // Without a renderer the output size stays 0, and FitScreen returns an empty rectangle.
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  int frameW = lastFrame_.width > 0 ? lastFrame_.width : kScreenW;
  int frameH = lastFrame_.height > 0 ? lastFrame_.height : kScreenH;
  return FitScreen(outW, outH, frameW, frameH, scale_);
}

void SdlKitImpl::WindowToOutput(int wx, int wy, int& ox, int& oy) const {
  // Window and output sizes differ on high-DPI displays: an 800×600 window with a 1600×1200 output
  // doubles each coordinate.
  WindowSizes z = Sizes();
  ox = ScaleBy(wx, z.outW, z.winW);
  oy = ScaleBy(wy, z.outH, z.winH);
}

void SdlKitImpl::OutputToWindow(int ox, int oy, int& wx, int& wy) const {
  WindowSizes z = Sizes();
  wx = ScaleBy(ox, z.winW, z.outW);
  wy = ScaleBy(oy, z.winH, z.outH);
}

SdlKitImpl::WindowSizes SdlKitImpl::Sizes() const {
  WindowSizes z;
  SDL_GetWindowSize(window_, &z.winW, &z.winH);
  SDL_GetRendererOutputSize(renderer_, &z.outW, &z.outH);
  return z;
}

void SdlKitImpl::Present(const Surface& frame) {
  // A frame with no size or too few pixels is ignored, so the picture already shown stays.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height)
    return;
  // An unchanged frame (a game standing still) is on the screen already.
  const bool sameSize = texture_ && textureW_ == frame.width && textureH_ == frame.height;
  if (&frame != &lastFrame_) {
    // Comparing the whole pixel vector costs one pass over the frame, but it spares the upload and
    // redraw. When lastFrame_ itself is passed in, the comparison and copy are skipped and it is
    // uploaded again.
    if (sameSize && lastFrame_.pixels == frame.pixels) return;
    lastFrame_ = frame;
  }
  if (!sameSize) {
    if (texture_) SDL_DestroyTexture(texture_);
    // ARGB8888 with a row pitch of width·4 matches the frame's 32-bit pixels. Blending is turned
    // off so the texture's alpha is ignored, and nearest scaling keeps pixels sharp.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                 frame.height);
    textureW_ = frame.width;
    textureH_ = frame.height;
    // The sizes are recorded even on failure, but texture_ stays null. sameSize is then false next
    // time, so creation is retried.
    if (!texture_) return;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
  Redraw();
}

void SdlKitImpl::Redraw() {
  if (!renderer_) return;
  // Clears to black, so the bars around the fit rectangle are black.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    ScreenRect r = Fit();
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_Texture* up = Upscaled(r);
    // The upscaled copy is drawn when Upscaled made one; otherwise the frame texture is scaled
    // directly.
    SDL_RenderCopy(renderer_, up ? up : texture_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlKitImpl::Upscaled(const ScreenRect& dst) {
  // Only for sharp bilinear. Example: a 1000×750 fit of a 640×480 frame gives factor 2. The frame
  // is copied nearest into a 1280×960 target, which the linear filter then shrinks to 1000×750.
  if (scale_ != ScreenScale::SharpBilinear || textureW_ <= 0 || textureH_ <= 0) return nullptr;
  const int factor = SharpPrescale(dst, textureW_, textureH_);
  if (factor <= 1 || !SDL_RenderTargetSupported(renderer_)) return nullptr;
  int w = textureW_ * factor, h = textureH_ * factor;
  // The target texture is remade only when the factor or the frame size changes.
  if (!upscaled_ || upscaledW_ != w || upscaledH_ != h) {
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    upscaledW_ = w;
    upscaledH_ = h;
    if (!upscaled_) return nullptr;
    SDL_SetTextureBlendMode(upscaled_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
  }
  // The copy is redone on every Redraw, because the frame texture may have changed. The render
  // target is set back to the window before returning.
  if (SDL_SetRenderTarget(renderer_, upscaled_) != 0) return nullptr;
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return upscaled_;
}

void SdlKitImpl::SetTitle(std::string_view utf8) { SDL_SetWindowTitle(window_, std::string(utf8).c_str()); }

void SdlKitImpl::SetSizeFactor(double factor) {
  // Ignored in full screen, and for a factor that is zero, negative or NaN; the negated comparison
  // also catches NaN.
  if (fullscreen_ || !(factor > 0)) return;
  factor = std::clamp(factor, 0.25, 8.0);
  SDL_SetWindowSize(window_, static_cast<int>(kScreenW * factor), static_cast<int>(kScreenH * factor));
}

void SdlKitImpl::SetFullscreen(bool fullscreen) {
  // fullscreen_ changes only when SDL accepted the switch, so a failed toggle keeps the old state.
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = fullscreen;
  Redraw();
}

void SdlKitImpl::SetScaling(ScreenScale scale) {
  if (scale == scale_) return;
  scale_ = scale;
  Redraw();
  UpdateInputRect();
}

namespace {

void ShowBox(std::string_view captionUtf8, std::string_view textUtf8, SDL_Window* owner) {
  std::string caption(captionUtf8), text(textUtf8);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), owner) != 0) {
    // No way to show it: at least say it.
    std::string line = DiagnosticLine("msgbox", caption, text);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void SdlKitImpl::MessageBox(std::string_view captionUtf8, std::string_view textUtf8) {
  ShowBox(captionUtf8, textUtf8, window_);
  // Whatever was pressed to close the box is not the game's.
  ClearLatches();
}

void SdlKitImpl::WaitForKey() {
  while (!closed_) {
    SDL_Event e;
    // Waits in 100 ms slices so a closed window ends the loop. Every event is still handled, so
    // resizes redraw, and key presses land in the latches that ClearLatches then empties.
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    HandleEvent(e);
    // A fresh key press (not auto-repeat), a controller or joystick button, or a mouse click ends
    // the wait. Releases and motion do not.
    bool pressed = (e.type == SDL_KEYDOWN && !e.key.repeat) || e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_JOYBUTTONDOWN ||
                   e.type == SDL_MOUSEBUTTONDOWN;
    if (pressed) break;
  }
  ClearLatches();
}

}  // namespace sdl_detail

void ShowSdlMessageBox(std::string_view captionUtf8, std::string_view textUtf8) {
  // The same box with no owner window, and without clearing any latches.
  sdl_detail::ShowBox(captionUtf8, textUtf8, nullptr);
}

}  // namespace lantern
