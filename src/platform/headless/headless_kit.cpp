/*
 * Implements the headless backend over plain in-memory state. A parsed script sits in script_;
 * BeginFrame applies every event due by the given frame to the key, pad and mouse state, and the
 * Read methods return that state. Time moves only through OnLogicFrame. Text-entry fields take
 * their answers from the script's text and cancel events, consumed through their own cursor by
 * Active, which compares against the frame set by the last BeginFrame. Dialogs write one
 * DiagnosticLine to the sink and return at once.
 */
#include "platform/headless/headless_kit.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/text_entry_limit.h"

namespace lantern {
namespace {

// A script is a few lines per input event; anything this large is a mistake.
constexpr uintmax_t kMaxScriptBytes = 64u << 20;

// Flushes after every line so each record is written even if the process stops right after.
void PrintToStderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// CR, LF and CRLF each become one escape, so "a\r\nb" gives the four characters a, \, n, b.
void AppendOneLine(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string DiagnosticLine(std::string_view kind, std::string_view aUtf8, std::string_view bUtf8) {
  std::string line(kind);
  line += ": ";
  AppendOneLine(line, aUtf8);
  line += " | ";
  AppendOneLine(line, bUtf8);
  return line;
}

HeadlessKit::HeadlessKit() : sink_(PrintToStderr) {}

Kit HeadlessKit::Interfaces() {
  Kit kit{this, this, this, this, this, /*headless=*/true};
  kit.audio = &audio_;
  return kit;
}

bool HeadlessKit::LoadInputScript(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  // The size is checked before reading so an oversized file is never loaded; if file_size fails,
  // the check is skipped and the read reports the error.
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxScriptBytes) {
    error = "input script " + path.string() + " is too large";
    return false;
  }
  auto bytes = ReadWholeFile(path);
  if (!bytes) {
    error = "cannot read the input script " + path.string();
    return false;
  }
  return LoadInputScriptText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

bool HeadlessKit::LoadInputScriptText(std::string_view text, std::string& error) {
  std::vector<ScriptEvent> events;
  // Parsing into a local vector keeps the old script on failure; on success both cursors restart
  // so the new script plays from its first event.
  if (!ParseInputScript(text, events, error)) return false;
  script_ = std::move(events);
  nextEvent_ = 0;
  nextEntryAnswer_ = 0;
  return true;
}

void HeadlessKit::OnLogicFrame(int nominalMs) {
  // Non-positive steps are ignored so time never goes back; now_ wraps after 2^32 ms while
  // elapsedMs_ keeps counting.
  if (nominalMs <= 0) return;
  now_ += static_cast<uint32_t>(nominalMs);
  elapsedMs_ += static_cast<uint64_t>(nominalMs);
}

// Applies every event with a frame up to `frame`, including those of skipped frames; the script is
// sorted, so the loop stops at the first later event.
void HeadlessKit::BeginFrame(int64_t frame) {
  frame_ = frame;
  while (nextEvent_ < script_.size() && script_[nextEvent_].frame <= frame) Apply(script_[nextEvent_++]);
}

void HeadlessKit::Apply(const ScriptEvent& e) {
  using Action = ScriptEvent::Action;
  using Device = ScriptKey::Device;
  switch (e.action) {
    case Action::Down:
    case Action::Up: {
      bool down = e.action == Action::Down;
      if (e.key.device == Device::Keyboard) {
        // The code is masked so it always indexes keys_ inside its 256 entries.
        keys_[e.key.code & 0xFF] = down ? 1 : 0;
      } else if (e.key.device == Device::Pad) {
        // Pad codes are bit masks: a press sets its bits, a release clears only those bits.
        pad_ = down ? (pad_ | e.key.code) : (pad_ & ~e.key.code);
      } else {
        mouse_.buttons = down ? (mouse_.buttons | static_cast<int>(e.key.code))
                              : (mouse_.buttons & ~static_cast<int>(e.key.code));
      }
      break;
    }
    case Action::Mouse:
      mouse_.x = e.x;
      mouse_.y = e.y;
      break;
    case Action::Wheel:
      // Wheel turns add up until ReadMouse hands them out.
      mouse_.wheel += e.x;
      break;
    case Action::Close:
      closed_ = true;
      break;
    case Action::Text:
    case Action::Cancel:
      break;  // answered when a text-entry field asks (Active)
  }
}

// The wheel is reported once and then reset; position and buttons persist.
MouseState HeadlessKit::ReadMouse() {
  MouseState state = mouse_;
  mouse_.wheel = 0;
  return state;
}

void HeadlessKit::WarpMouse(int x, int y) {
  mouse_.x = x;
  mouse_.y = y;
}

void HeadlessKit::MessageBox(std::string_view captionUtf8, std::string_view textUtf8) {
  sink_(DiagnosticLine("msgbox", captionUtf8, textUtf8));
}

void HeadlessKit::Begin(int maxBytes, bool cancelAllowed, const TextEntryStyle& style) {
  entryActive_ = true;
  entryMaxBytes_ = maxBytes;
  entryCancelAllowed_ = cancelAllowed;
  entryText_.clear();
  entryCancelled_ = false;
}

const ScriptEvent* HeadlessKit::NextEntryAnswer() const {
  for (size_t i = nextEntryAnswer_; i < script_.size(); ++i) {
    auto a = script_[i].action;
    if (a == ScriptEvent::Action::Text || a == ScriptEvent::Action::Cancel) return &script_[i];
  }
  return nullptr;
}

// The value stands only until the field's scripted answer arrives, when Active replaces it.
void HeadlessKit::SetText(std::string_view utf8) { entryText_ = LimitEntryText(std::string(utf8), entryMaxBytes_); }

// Polled while a field is open. Example: a field begun at frame 10 whose next answer is "12 text
// hi" returns true at frames 10 and 11; at frame 12 it takes "hi", moves the cursor past that
// event and returns false.
bool HeadlessKit::Active() {
  if (!entryActive_) return false;
  const ScriptEvent* answer = NextEntryAnswer();
  if (answer == nullptr) {
    // Nothing scripted for this field: it is confirmed at once, empty.
    entryActive_ = false;
    return false;
  }
  if (answer->frame > frame_) return true;  // the player is still typing
  // The pointer difference gives the answer's index, so the next field starts after it.
  nextEntryAnswer_ = static_cast<size_t>(answer - script_.data()) + 1;
  entryActive_ = false;
  if (answer->action == ScriptEvent::Action::Cancel) {
    // Escape does nothing in a field that cannot be cancelled; the script
    // then confirms it empty rather than leaving it open for ever.
    entryCancelled_ = entryCancelAllowed_;
  } else {
    entryText_ = LimitEntryText(answer->text, entryMaxBytes_);
  }
  return false;
}

void HeadlessKit::End() {
  entryActive_ = false;
}

}  // namespace lantern
