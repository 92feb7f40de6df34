// The headless backend: no window and no devices. A virtual clock that moves
// only by whole logic frames, input from a script, a window that keeps the
// last presented frame, and dialogs that print one line and never wait. A
// run with the same script is the same every time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/null_audio.h"
#include "platform/headless/input_script.h"
#include "platform/kit.h"

namespace lantern {

// Formats `KIND: A | B` as one line: line breaks inside the texts become the
// two characters `\n`, so every record stays on one line.
std::string DiagnosticLine(std::string_view kind, std::string_view aUtf8, std::string_view bUtf8);

class HeadlessKit final : public Clock,
                          public InputDevices,
                          public Window,
                          public Dialogs,
                          public TextEntry {
 public:
  HeadlessKit();
  HeadlessKit(const HeadlessKit&) = delete;
  HeadlessKit& operator=(const HeadlessKit&) = delete;

  // The interfaces of this backend, for `Runtime::kit`.
  Kit Interfaces();

  // Loads the input script from a file (native path) or from text. false
  // with `error` set when it cannot be read; the previous script stays.
  bool LoadInputScript(const std::filesystem::path& path, std::string& error);
  bool LoadInputScriptText(std::string_view text, std::string& error);

  // Where printed lines go (each without its line break); standard error
  // by default.
  void SetLineSink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }

  // The frame last given to Present; empty (0×0) before the first.
  const Surface& LastFrame() const { return lastFrame_ ? *lastFrame_ : noFrame_; }
  const std::string& Title() const { return title_; }
  bool MouseVisible() const { return mouseVisible_; }

  // Clock
  uint32_t Millis() override { return now_; }
  void Wait(int ms) override {}
  void OnLogicFrame(int nominalMs) override;
  // 2001-01-01 00:00:00 plus the virtual time run so far.
  DateTime LocalDateTime() override { return AddSeconds(DateTime{}, static_cast<int64_t>(elapsedMs_ / 1000)); }

  // InputDevices
  void BeginFrame(int64_t frame) override;
  void ReadKeyboard(std::array<uint8_t, 256>& keys) override { keys = keys_; }
  uint32_t ReadPad() override { return pad_; }
  MouseState ReadMouse() override;
  void SetMouseVisible(bool visible) override { mouseVisible_ = visible; }
  void WarpMouse(int x, int y) override;

  // Window
  void SetTitle(std::string_view utf8) override { title_ = utf8; }
  // Keeps a reference, not a copy: the presenter's buffer outlives the kit's
  // use of it, and copying 1.2 MB a frame would dominate headless runs.
  void Present(const Surface& frame) override {
    lastFrame_ = &frame;
    ++presents_;
  }
  int64_t Presents() const { return presents_; }
  bool PumpMessages() override { return closed_; }
  // As if the display had been lost and rebuilt (tests of the restore path).
  void SimulateDisplayReset() { DisplayRestored(); }

  // Dialogs
  void MessageBox(std::string_view captionUtf8, std::string_view textUtf8) override;
  void WaitForKey() override {}

  // TextEntry
  void Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) override;
  bool Active() override;
  // The script's answer replaces it when the field's answer comes.
  void SetText(std::string_view utf8) override;
  std::string Text() override { return entryText_; }
  bool Cancelled() override { return entryCancelled_; }
  void End() override;

 private:
  void Apply(const ScriptEvent& e);
  // The next text or cancel event not yet given to a field, or null.
  const ScriptEvent* NextEntryAnswer() const;

  std::function<void(std::string_view)> sink_;
  NullAudioDevice audio_;
  uint32_t now_ = 0;
  uint64_t elapsedMs_ = 0;  // like now_, without the wrap
  int64_t frame_ = -1;

  std::vector<ScriptEvent> script_;
  size_t nextEvent_ = 0;        // first event not yet applied
  size_t nextEntryAnswer_ = 0;  // first text/cancel event not yet used

  std::array<uint8_t, 256> keys_{};
  uint32_t pad_ = 0;
  MouseState mouse_;
  bool mouseVisible_ = true;
  bool closed_ = false;

  std::string title_;
  const Surface* lastFrame_ = nullptr;
  int64_t presents_ = 0;
  Surface noFrame_;

  bool entryActive_ = false;
  int entryMaxBytes_ = 0;
  bool entryCancelAllowed_ = false;
  std::string entryText_;
  bool entryCancelled_ = false;
};

}  // namespace lantern
