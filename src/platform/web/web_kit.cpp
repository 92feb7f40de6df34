// The browser backend (web_kit.h). The page's events arrive through html5.h
// callbacks while the program yields to the browser (the frame loop's waits
// sleep through emscripten_sleep); keys and mouse buttons go through the
// latches of the native backend, so a tap between two frames still counts.
#include "platform/web/web_kit.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/button_latch.h"
#include "platform/dom_keys.h"
#include "platform/headless/headless_kit.h"
#include "platform/keys.h"
#include "platform/pad_devices.h"
#include "platform/text_entry_limit.h"
#include "platform/web/web_audio.h"

namespace lantern {
namespace {

// Selectors for the html5 callbacks. kCanvas is the drawing surface, and kScreen is the element
// that full screen is requested for.
constexpr const char* kCanvas = "#canvas";
constexpr const char* kScreen = "#screen";  // the canvas's frame, what goes full screen
// The logical screen size. It scales the entry field's placement and is the mouse mapping's
// fallback when no frame size is known.
constexpr int kScreenW = 640, kScreenH = 480;

// Init checks this before it registers any callback. A page without the element gets no kit.
EM_JS(int, lantern_page_has_canvas, (), {
  return (typeof document !== "undefined" && document.getElementById("canvas")) ? 1 : 0;
});

// Under node neither global exists, so this gives 0 and the headless kit is chosen instead.
EM_JS(int, lantern_in_page, (), { return (typeof window !== "undefined" && typeof document !== "undefined") ? 1 : 0; });

// Copies `w`×`h` RGBA bytes to the canvas, 1:1; the page scales the canvas.
EM_JS(void, lantern_page_present, (const unsigned char* rgba, int w, int h), {
  var canvas = document.getElementById("canvas");
  if (!canvas) return;
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  var state = Module.lanternScreen || (Module.lanternScreen = {});
  if (!state.context || state.canvas !== canvas) {
    // The context is kept in Module.lanternScreen between frames. It is fetched again only when
    // the canvas element has been replaced, and the cached ImageData is then dropped so that it is
    // rebuilt for the new context.
    state.canvas = canvas;
    // Asks for an opaque canvas. Present writes 0xFF alpha into every pixel anyway.
    state.context = canvas.getContext("2d", {alpha: false});
    state.image = null;
  }
  if (!state.image || state.image.width !== w || state.image.height !== h) state.image = state.context.createImageData(w, h);
  state.image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
  state.context.putImageData(state.image, 0, 0);
});

EM_JS(void, lantern_page_title, (const char* utf8), { document.title = UTF8ToString(utf8); });

// Caption and text are joined with a blank line, because a page dialog has no separate title.
EM_JS(void, lantern_page_alert, (const char* caption, const char* text), {
  window.alert(UTF8ToString(caption) + "\n\n" + UTF8ToString(text));
});

EM_JS(void, lantern_page_cursor, (int visible), {
  var canvas = document.getElementById("canvas");
  if (canvas) canvas.style.cursor = visible ? "" : "none";
});

// The canvas's size on the page in CSS pixels.
EM_JS(void, lantern_page_canvas_box, (double* box), {
  var canvas = document.getElementById("canvas");
  var r = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
  HEAPF64[(box >> 3) + 0] = r.left;
  HEAPF64[(box >> 3) + 1] = r.top;
  HEAPF64[(box >> 3) + 2] = r.width;
  HEAPF64[(box >> 3) + 3] = r.height;
});

// The text-entry field: an input element laid over the canvas at the
// field's place, so that the browser's IME composes in it.
EM_JS(void, lantern_entry_open, (int x, int y, int w, int h, int fg, int bg, int cancelAllowed), {
  var e = Module.lanternEntry;
  if (!e) {
    // The input is built only once. Later opens reuse it from Module.lanternEntry, and close only
    // hides it.
    var input = document.createElement("input");
    input.type = "text";
    input.autocomplete = "off";
    input.spellcheck = false;
    input.style.position = "absolute";
    input.style.border = "none";
    input.style.outline = "none";
    input.style.padding = "0 2px";
    input.style.margin = "0";
    input.style.zIndex = "10";
    input.style.fontFamily = "monospace";
    document.body.appendChild(input);
    // state is 0 while typing, 1 when confirmed and 2 when cancelled, as lantern_entry_read
    // reports it. composing is true between compositionstart and compositionend.
    e = Module.lanternEntry = {input: input, state: 0, composing: false, cancelAllowed: false};
    input.addEventListener("compositionstart", function() { e.composing = true; });
    input.addEventListener("compositionend", function() { e.composing = false; });
    input.addEventListener("keydown", function(ev) {
      // A key that belongs to an IME composition is left to the IME, so the Enter that commits a
      // candidate does not confirm the field.
      if (ev.isComposing || e.composing || ev.keyCode === 229) return;
      // Repeats are ignored, so an Enter that was already held down and auto-repeating does not
      // confirm a freshly opened field.
      if (ev.key === "Enter" && !ev.repeat) { e.state = 1; ev.preventDefault(); }
      else if (ev.key === "Escape" && !ev.repeat) { if (e.cancelAllowed) e.state = 2; ev.preventDefault(); }
      // Keeps the field's keystrokes from travelling further up the page. Key() also ignores
      // key-downs while the field is active.
      ev.stopPropagation();
    });
    input.addEventListener("keyup", function(ev) { ev.stopPropagation(); });
  }
  var colour = function(c) { return "rgb(" + ((c >> 16) & 255) + "," + ((c >> 8) & 255) + "," + (c & 255) + ")"; };
  var s = e.input.style;
  s.left = (window.scrollX + x) + "px";
  s.top = (window.scrollY + y) + "px";
  s.width = Math.max(8, w) + "px";
  s.height = Math.max(8, h) + "px";
  s.fontSize = Math.max(8, Math.round(h * 0.85)) + "px";
  s.color = colour(fg);
  s.caretColor = colour(fg);
  s.background = colour(bg);
  s.display = "block";
  if (cancelAllowed >= 0) {
    e.input.value = "";
    e.state = 0;
    e.composing = false;
    e.cancelAllowed = cancelAllowed !== 0;
    e.input.focus();
  }
});

// 0 typing, 1 confirmed, 2 cancelled; the text so far goes to `out`.
EM_JS(int, lantern_entry_read, (char* out, int capacity), {
  var e = Module.lanternEntry;
  if (!e) return 2;
  stringToUTF8(e.input.value, out, capacity);
  return e.state;
});

// Writes back the trimmed text that Active computed.
EM_JS(void, lantern_entry_set, (const char* utf8), {
  var e = Module.lanternEntry;
  if (e) e.input.value = UTF8ToString(utf8);
});

// Focus goes back to the canvas so that the next keys reach the game's handlers again.
EM_JS(void, lantern_entry_close, (), {
  var e = Module.lanternEntry;
  if (!e) return;
  e.input.blur();
  e.input.style.display = "none";
  var canvas = document.getElementById("canvas");
  if (canvas && canvas.focus) canvas.focus();
});

// Control characters never enter the field.
std::string WithoutControls(std::string_view utf8) {
  // The test is on unsigned bytes, so the UTF-8 lead and trail bytes (0x80 and up) survive. For
  // example, "a\tb" becomes "ab".
  std::string out;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

// Maps an index of the browser's buttons array to one bit of the pad word.
struct PadButton {
  int index;  // in the standard gamepad layout
  uint32_t bit;
};
// In the standard mapping, indices 12–15 are the d-pad and become the four directions. Indices 0–5
// and 8–11 become Buttons 1–10, and 6 and 7 become Buttons 11 and 12.
constexpr PadButton kStandardButtons[] = {
    {13, padbits::kDown},       {14, padbits::kLeft},       {15, padbits::kRight},      {12, padbits::kUp},
    {0, padbits::Button(1)},    {1, padbits::Button(2)},    {2, padbits::Button(3)},    {3, padbits::Button(4)},
    {4, padbits::Button(5)},    {5, padbits::Button(6)},    {8, padbits::Button(7)},    {9, padbits::Button(8)},
    {10, padbits::Button(9)},   {11, padbits::Button(10)},  {6, padbits::Button(11)},   {7, padbits::Button(12)},
};

// One object serves every interface. Interfaces hands out `this` for each of them, and the
// callbacks registered in Init reach the same object through their user-data pointer.
class WebKitImpl final : public WebKit,
                         public Clock,
                         public InputDevices,
                         public Window,
                         public Dialogs,
                         public TextEntry {
 public:
  bool Init(std::string& error);
  ~WebKitImpl() override;
  // The returned pointers, audio_ included, point into this object and stay valid only while it
  // lives.
  Kit Interfaces() override {
    Kit kit{this, this, this, this, this, /*headless=*/false};
    kit.audio = &audio_;
    return kit;
  }

  // Clock
  uint32_t Millis() override { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }
  void Wait(int ms) override;

  // InputDevices
  void ReadKeyboard(std::array<uint8_t, 256>& keys) override;
  uint32_t ReadPad() override;
  MouseState ReadMouse() override;
  void SetMouseVisible(bool visible) override { lantern_page_cursor(visible ? 1 : 0); }

  // Window
  void SetTitle(std::string_view utf8) override { lantern_page_title(std::string(utf8).c_str()); }
  void Present(const Surface& frame) override;
  bool PumpMessages() override;
  void SetFullscreen(bool fullscreen) override;

  // Dialogs
  void MessageBox(std::string_view captionUtf8, std::string_view textUtf8) override;
  void WaitForKey() override;

  // TextEntry
  void Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) override;
  void SetStyle(const TextEntryStyle& style) override;
  bool Active() override;
  std::string Text() override { return entryText_; }
  bool Cancelled() override { return entryCancelled_; }
  void End() override;

 private:
  // These are static trampolines: html5 passes back the `this` given at registration as `self`.
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnMouseMove(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
  bool Key(int type, const EmscriptenKeyboardEvent& e);
  void Yield(int ms);
  uint32_t SamplePad();
  void ClearLatches();
  void PlaceEntry(bool open);

  web_detail::WebAudioDevice audio_;
  bool yielded_ = false;  // the browser has had a turn since the last pump
  bool fullscreen_ = false;
  bool anyPress_ = false;  // a key, button or click since WaitForKey began

  // A copy of the last frame drawn. It is used to skip identical frames and to scale mouse
  // coordinates to frame pixels.
  Surface lastFrame_;
  // The RGBA conversion buffer, reused across frames. It stays empty until the first real draw.
  std::vector<unsigned char> rgba_;

  // The keyboard layout last revealed by a key. DOM codes are mapped using it.
  bool japaneseLayout_ = false;
  ButtonLatch<256> keyLatch_;
  // The current down state, indexed by DIK code. Only changes of it are fed to keyLatch_.
  std::array<uint8_t, 256> keysDown_{};
  bool swallowEnter_ = false;  // the Enter of Alt+Enter

  ButtonLatch<32> padLatch_;
  // The pad bits as they were at the last PumpMessages.
  uint32_t padLive_ = 0;
  uint32_t stickHeld_ = 0;  // the directions the stick stood for at the last read

  ButtonLatch<3> mouseLatch_;
  // One bit per button index in our order: 0 left, 1 right, 2 middle.
  int mouseButtons_ = 0;
  double mouseX_ = 0, mouseY_ = 0;  // CSS pixels in the canvas
  // Wheel notches summed since the last ReadMouse, kept within ±1,000,000.
  int wheel_ = 0;

  bool entryActive_ = false;
  bool entryCancelled_ = false;
  bool cancelAllowed_ = false;
  int entryMaxBytes_ = 0;
  TextEntryStyle entryStyle_;
  std::string entryText_;
};

// Fails before registering anything when the canvas is missing. Every callback is registered with
// capture so that it runs ahead of the page's own handlers.
bool WebKitImpl::Init(std::string& error) {
  if (!lantern_page_has_canvas()) {
    error = "the page has no canvas with the id 'canvas'";
    return false;
  }
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, this, true, &OnKey);
  emscripten_set_keyup_callback(window, this, true, &OnKey);
  // Clicks and wheel are taken only over the canvas, so a click on the entry field or elsewhere on
  // the page is not the game's; releases and moves are taken on the whole window, so a button
  // released or a drag ending outside the canvas is still seen.
  emscripten_set_mousedown_callback(kCanvas, this, true, &OnMouseButton);
  emscripten_set_mouseup_callback(window, this, true, &OnMouseButton);
  emscripten_set_mousemove_callback(window, this, true, &OnMouseMove);
  emscripten_set_wheel_callback(kCanvas, this, true, &OnWheel);
  // Gives the mouse mapping a frame size before the first Present. rgba_ still being empty makes
  // that first Present draw even if its pixels match this blank frame.
  lastFrame_ = Surface(kScreenW, kScreenH);
  return true;
}

// Null callbacks unregister the handlers, so no event reaches a destroyed object. The entry field
// is hidden as well.
WebKitImpl::~WebKitImpl() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, true, nullptr);
  emscripten_set_keyup_callback(window, nullptr, true, nullptr);
  emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_mouseup_callback(window, nullptr, true, nullptr);
  emscripten_set_mousemove_callback(window, nullptr, true, nullptr);
  emscripten_set_wheel_callback(kCanvas, nullptr, true, nullptr);
  lantern_entry_close();
}

// The browser runs its events, timers and drawing only while the program
// sleeps: every wait and every frame gives it a turn.
void WebKitImpl::Yield(int ms) {
  // A negative wait becomes 0, which still gives the browser a turn. After each turn, audio_.TopUp
  // is called.
  emscripten_sleep(static_cast<unsigned int>(std::max(ms, 0)));
  yielded_ = true;
  audio_.TopUp();
}

void WebKitImpl::Wait(int ms) {
  // Zero or negative waits do not yield here. PumpMessages then yields once for the frame.
  if (ms > 0) Yield(ms);
}

bool WebKitImpl::PumpMessages() {
  // A frame that had no wait (a late frame) still lets the page draw.
  if (!yielded_) Yield(0);
  yielded_ = false;
  // The pad is sampled once per frame. Only bits that differ from padLive_ are passed to
  // padLatch_.Change, so a held button is not reported again.
  const uint32_t live = SamplePad();
  for (size_t i = 0; i < 32; ++i) {
    const bool down = (live >> i) & 1;
    if (down != (((padLive_ >> i) & 1) != 0)) padLatch_.Change(i, down);
  }
  padLive_ = live;
  return false;  // a page is never closed from inside
}

EM_BOOL WebKitImpl::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  // Returning EM_TRUE makes html5 suppress the browser's default action for the key.
  return static_cast<WebKitImpl*>(self)->Key(type, *e) ? EM_TRUE : EM_FALSE;
}

// true: the page's own use of the key (scrolling, reloading) is held back.
bool WebKitImpl::Key(int type, const EmscriptenKeyboardEvent& e) {
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  // Only some keys reveal the layout (an empty optional otherwise). The last known answer stays
  // until another one does.
  if (auto japanese = JapaneseLayoutFromKey(e.code, e.key)) japaneseLayout_ = *japanese;
  const uint8_t dik = DikFromDomCode(e.code, japaneseLayout_);
  // Alt+Enter toggles full screen once, not on auto-repeat. From then until Enter is released, the
  // game's keyboard shows Enter as up.
  if (down && (dik == dik::kEnter || dik == dik::kNumpadEnter) && e.altKey) {
    if (!e.repeat) SetFullscreen(!fullscreen_);
    swallowEnter_ = true;
    return true;
  }
  if (!down && (dik == dik::kEnter || dik == dik::kNumpadEnter)) swallowEnter_ = false;
  // This is set before the unmapped and entry checks, so any fresh key press ends WaitForKey.
  if (down && !e.repeat) anyPress_ = true;
  // What is typed into the field is not the game's.
  if (dik == 0 || (entryActive_ && down)) return false;
  // Auto-repeat key-downs of a held key change nothing here and are not fed to the latch again.
  if (down != (keysDown_[dik] != 0)) {
    keysDown_[dik] = down ? 1 : 0;
    keyLatch_.Change(dik, down);
  }
  // The browser's own shortcuts with Ctrl or Meta stay the browser's.
  return !(e.ctrlKey || e.metaKey);
}

EM_BOOL WebKitImpl::OnMouseButton(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* kit = static_cast<WebKitImpl*>(self);
  // DOM buttons: 0 left, 1 middle, 2 right; ours: 0 left, 1 right, 2 middle.
  static constexpr int kIndex[3] = {0, 2, 1};
  // Buttons beyond the middle one are ignored.
  if (e->button > 2) return EM_FALSE;
  const int b = kIndex[e->button];
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  // Events that match the recorded state are dropped. An example is a mouseup on the window for a
  // press that began off the canvas.
  if (down == ((kit->mouseButtons_ >> b) & 1)) return EM_FALSE;
  kit->mouseButtons_ = down ? (kit->mouseButtons_ | 1 << b) : (kit->mouseButtons_ & ~(1 << b));
  kit->mouseLatch_.Change(static_cast<size_t>(b), down);
  if (down) kit->anyPress_ = true;
  // Only the press is held back from the page. The release is left to it.
  return down ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebKitImpl::OnMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
  auto* kit = static_cast<WebKitImpl*>(self);
  // The box is read again on every move, so scrolling and layout changes are followed. The result
  // can be negative or beyond the canvas; ReadMouse clamps it.
  std::array<double, 4> box{};
  lantern_page_canvas_box(box.data());
  kit->mouseX_ = e->clientX - box[0];
  kit->mouseY_ = e->clientY - box[1];
  return EM_FALSE;
}

EM_BOOL WebKitImpl::OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
  auto* kit = static_cast<WebKitImpl*>(self);
  // One notch away from the user is positive, as natively.
  if (e->deltaY < 0) kit->wheel_ = std::min(kit->wheel_ + 1, 1000000);
  if (e->deltaY > 0) kit->wheel_ = std::max(kit->wheel_ - 1, -1000000);
  return EM_TRUE;
}

void WebKitImpl::ReadKeyboard(std::array<uint8_t, 256>& keys) {
  // Each key goes through its latch together with its current state, so the game also sees a press
  // that was released before this read.
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = keyLatch_.Read(i, keysDown_[i] != 0) ? 1 : 0;
  if (swallowEnter_) keys[dik::kEnter] = 0;
}

// The first pad the browser knows: the standard layout when it has it,
// otherwise its first two axes and its buttons 1 to 12.
uint32_t WebKitImpl::SamplePad() {
  // Only the first connected pad is read, and the others are ignored. Without a pad, or when
  // sampling fails, the result is 0.
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return 0;
  const int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent pad{};
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
    uint32_t bits = 0;
    if (pad.numAxes >= 2) {
      // The browser's axes run from -1 to 1; the dead zone is the native one.
      auto axis = [](double v) { return static_cast<int>(std::clamp(v, -1.0, 1.0) * 32767.0); };
      // An axis value of 0.5 becomes 16383. The previous stickHeld_ is passed in, so the
      // directions reported can depend on those already held.
      stickHeld_ = StickDirections(axis(pad.axis[0]), axis(pad.axis[1]), stickHeld_);
      bits |= stickHeld_;
    }
    if (std::string_view(pad.mapping) == "standard") {
      for (const PadButton& b : kStandardButtons)
        if (b.index < pad.numButtons && (pad.digitalButton[b.index] || pad.analogButton[b.index] > 0.5)) bits |= b.bit;
    } else {
      // Without the standard mapping, only the first two axes give directions and buttons 0–11
      // become Buttons 1–12.
      for (int b = 0; b < std::min(pad.numButtons, 12); ++b)
        if (pad.digitalButton[b]) bits |= padbits::Button(b + 1);
    }
    return bits;
  }
  return 0;
}

uint32_t WebKitImpl::ReadPad() {
  uint32_t bits = 0;
  for (size_t i = 0; i < 32; ++i)
    if (padLatch_.Read(i, (padLive_ >> i) & 1)) bits |= 1u << i;
  return bits;
}

MouseState WebKitImpl::ReadMouse() {
  std::array<double, 4> box{};
  lantern_page_canvas_box(box.data());
  MouseState m;
  const int w = lastFrame_.width > 0 ? lastFrame_.width : kScreenW;
  const int h = lastFrame_.height > 0 ? lastFrame_.height : kScreenH;
  if (box[2] > 0 && box[3] > 0) {
    // CSS pixels are scaled to frame pixels. With a canvas 1280 CSS pixels wide and a 640-pixel
    // frame, mouseX_ 641 gives x 320. The result is clamped to 0…w−1. A canvas of zero size leaves
    // the MouseState defaults.
    m.x = std::clamp(static_cast<int>(mouseX_ * w / box[2]), 0, w - 1);
    m.y = std::clamp(static_cast<int>(mouseY_ * h / box[3]), 0, h - 1);
  }
  for (size_t b = 0; b < 3; ++b)
    if (mouseLatch_.Read(b, (mouseButtons_ >> b) & 1)) m.buttons |= 1 << b;
  m.wheel = wheel_;
  // The wheel total is consumed by this read.
  wheel_ = 0;
  return m;
}

void WebKitImpl::Present(const Surface& frame) {
  // std::max keeps a negative height from producing a huge count before the size check rejects it.
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(std::max(frame.height, 0));
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) return;
  // An unchanged frame (a game standing still) is on the canvas already.
  if (&frame != &lastFrame_) {
    if (lastFrame_.width == frame.width && lastFrame_.height == frame.height && lastFrame_.pixels == frame.pixels &&
        !rgba_.empty())
      return;
    lastFrame_ = frame;
  }
  rgba_.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = frame.pixels[i];
    // Pixels hold red in bits 16–23, green in 8–15 and blue in 0–7, and alpha is forced opaque.
    // For example, 0x00FF8000 becomes 255, 128, 0, 255.
    rgba_[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
    rgba_[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
    rgba_[i * 4 + 2] = static_cast<unsigned char>(p);
    rgba_[i * 4 + 3] = 0xFF;
  }
  lantern_page_present(rgba_.data(), frame.width, frame.height);
}

void WebKitImpl::SetFullscreen(bool fullscreen) {
  // A page may change to full screen only while it handles the player's
  // input; a request from elsewhere waits for the next key or click.
  if (fullscreen)
    emscripten_request_fullscreen(kScreen, EM_TRUE);
  else
    emscripten_exit_fullscreen();
  // This records what was requested, not whether the browser granted it. The next Alt+Enter
  // toggles from this value.
  fullscreen_ = fullscreen;
}

void WebKitImpl::ClearLatches() {
  keyLatch_.Clear();
  mouseLatch_.Clear();
  padLatch_.Clear();
}

void WebKitImpl::MessageBox(std::string_view captionUtf8, std::string_view textUtf8) {
  lantern_page_alert(std::string(captionUtf8).c_str(), std::string(textUtf8).c_str());
  // Whatever was pressed to close the box is not the game's.
  ClearLatches();
}

void WebKitImpl::WaitForKey() {
  anyPress_ = false;
  uint32_t pad = SamplePad();
  // Polls every 50 ms. A key, button or click seen during a yield sets anyPress_. A pad button
  // counts only when newly down compared with the previous sample: pad 0b01 at the start and 0b11
  // now ends the wait, but a button held from the start does not.
  while (!anyPress_) {
    Yield(50);
    const uint32_t now = SamplePad();
    if (now & ~pad) break;
    pad = now;
  }
  ClearLatches();
}

void WebKitImpl::PlaceEntry(bool open) {
  std::array<double, 4> box{};
  lantern_page_canvas_box(box.data());
  // Maps the 640×480 screen coordinates to CSS pixels. A canvas 1280 CSS pixels wide gives sx = 2.
  const double sx = box[2] > 0 ? box[2] / kScreenW : 1, sy = box[3] > 0 ? box[3] / kScreenH : 1;
  const int limit = entryMaxBytes_ > 0 ? std::min(entryMaxBytes_, 80) : 16;
  // The field is 8 screen pixels per byte plus 4, and it never passes the right edge. With
  // maxBytes 20 and x 600, the width is 164 clamped to 40. A limit of 0 or less counts as 16
  // bytes, and anything above 80 counts as 80.
  const int width = std::clamp(limit * 8 + 4, 8, kScreenW - std::clamp(entryStyle_.x, 0, kScreenW - 8));
  lantern_entry_open(static_cast<int>(box[0] + entryStyle_.x * sx), static_cast<int>(box[1] + entryStyle_.y * sy),
                     static_cast<int>(width * sx), static_cast<int>(18 * sy), static_cast<int>(entryStyle_.text & 0xFFFFFF),
                     static_cast<int>(entryStyle_.background & 0xFFFFFF), open ? (cancelAllowed_ ? 1 : 0) : -1);
}

void WebKitImpl::Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) {
  entryActive_ = true;
  entryCancelled_ = false;
  cancelAllowed_ = cancelAllowed;
  entryMaxBytes_ = maxBytes;
  entryStyle_ = style;
  entryText_.clear();
  // Opens a fresh field: the text is cleared and focus moves to the field.
  PlaceEntry(true);
}

void WebKitImpl::SetStyle(const TextEntryStyle& style) {
  entryStyle_ = style;
  // While the field is open, a restyle only moves and recolours it and keeps what has been typed.
  if (entryActive_) PlaceEntry(false);
}

bool WebKitImpl::Active() {
  if (!entryActive_) return false;
  std::array<char, 1024> typed{};
  // At most 1023 bytes of the field are read, plus the terminator.
  const int state = lantern_entry_read(typed.data(), static_cast<int>(typed.size()));
  const std::string clean = WithoutControls(typed.data());
  entryText_ = LimitEntryText(clean, entryMaxBytes_);
  // The field is rewritten only when control removal or the byte limit changed the text.
  if (entryText_ != clean) lantern_entry_set(entryText_.c_str());
  if (state != 0) {
    entryCancelled_ = state == 2;
    // The call that sees the field confirmed or cancelled returns false. Text() and Cancelled()
    // then keep the outcome.
    End();
  }
  return entryActive_;
}

// entryText_ keeps the last polled text, so Text() still answers after End.
void WebKitImpl::End() {
  entryActive_ = false;
  lantern_entry_close();
}

}  // namespace

bool InBrowserPage() { return lantern_in_page() != 0; }

// On failure the error is set and nothing is returned.
std::unique_ptr<WebKit> CreateWebKit(std::string& error) {
  auto kit = std::make_unique<WebKitImpl>();
  if (!kit->Init(error)) return nullptr;
  return kit;
}

void ShowPageMessageBox(std::string_view captionUtf8, std::string_view textUtf8) {
  if (InBrowserPage()) {
    lantern_page_alert(std::string(captionUtf8).c_str(), std::string(textUtf8).c_str());
  } else {
    // Under node there is no dialog, so the box becomes a diagnostic line on stderr.
    std::fprintf(stderr, "%s\n", DiagnosticLine("msgbox", captionUtf8, textUtf8).c_str());
  }
}

}  // namespace lantern
