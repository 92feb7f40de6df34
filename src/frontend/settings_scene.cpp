/*
 * Runs the in-game settings menu, drawn over a dimmed copy of the game's screen.
 * UpdateSettingsScene is called each frame: it reads both the raw input and the player-mapped
 * input, opens the scene when one is requested, and passes the frame to a SettingsScene. A
 * SettingsScene is only a view over the SettingsSceneState kept in the player layer, so nothing
 * outlives it between frames. Each frame rebuilds the current page's rows from the edited copy of
 * the settings, turns input into a menu command, then captures a press, closes, or acts on the
 * selected row. Closing with save writes the common file or the game's file and applies the edited
 * settings.
 */
#include "frontend/settings_scene.h"

#include <algorithm>
#include <filesystem>

#include "data/game_info.h"
#include "frontend/apply_settings.h"
#include "frontend/layer_frame.h"
#include "frontend/player_input.h"
#include "frontend/player_layer.h"
#include "platform/fonts/font_system.h"
#include "platform/keys.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

using Device = PhysicalInput::Device;

std::string Tr(const Runtime& rt, const char* text) { return TranslatedText(rt.translator, text); }

// Main page rows in the order Build adds them; Act and Back address rows by these numbers, so the
// enum and Build must change together.
enum MainRow {
  kMusicRow, kEffectsRow, kScaleRow, kFullscreenRow, kFrameSkipRow, kLanguageRow, kSpeedRow,
  kLayerKeysRow, kKeyboardRow, kPadRow, kScopeRow, kSaveRow, kDiscardRow,
};
// Rows of the layer key page; the first five are also the slot numbers LayerKeySlot and
// captureSlot use.
enum LayerKeyRow { kSettingsKeyRow, kHoldKeyRow, kToggleKeyRow, kScreenshotKeyRow, kPadSettingsRow, kLayerBackRow };
enum AskRow { kAskSaveRow, kAskDiscardRow, kAskBackRow };

constexpr ScaleMode kScaleModes[] = {ScaleMode::Integer, ScaleMode::Aspect, ScaleMode::Stretch,
                                     ScaleMode::SharpBilinear};
constexpr int kSpeeds[] = {2, 4, 8, kFastForwardUnlimited};
// The empty name stands for following the environment; CycleLanguage adds a language not listed
// here as an extra choice.
const char* const kLanguages[] = {"", "ja", "en"};
constexpr int kVolumeStep = 10;

// The game inputs in the order the choice page lists them; the row after
// them takes the binding away.
constexpr GameInput kChoosableInputs[] = {
    GameInput::Up, GameInput::Down, GameInput::Left, GameInput::Right, GameInput::Confirm,
    GameInput::Cancel, GameInput::Sub, GameInput::F4, GameInput::F5, GameInput::F8,
    GameInput::F9, GameInput::F12, GameInput::Swallow};
constexpr int kChoosableCount = static_cast<int>(std::size(kChoosableInputs));

std::string InputLabel(const Runtime& rt, GameInput input) {
  switch (input) {
    case GameInput::Up: return Tr(rt, "上");
    case GameInput::Down: return Tr(rt, "下");
    case GameInput::Left: return Tr(rt, "左");
    case GameInput::Right: return Tr(rt, "右");
    case GameInput::Confirm: return Tr(rt, "決定");
    case GameInput::Cancel: return Tr(rt, "キャンセル");
    case GameInput::Sub: return Tr(rt, "サブ");
    case GameInput::Swallow: return Tr(rt, "何もしない");
    // Only F4, F5, F8, F9 and F12 reach here; their file names are lower case, so the first letter
    // is raised ("f8" becomes "F8").
    default: {
      std::string name(GameInputName(input));  // "f4" ... "f12"
      name[0] = 'F';
      return name;
    }
  }
}

std::string ScaleLabel(const Runtime& rt, ScaleMode mode) {
  switch (mode) {
    case ScaleMode::Integer: return Tr(rt, "整数倍");
    case ScaleMode::Aspect: return Tr(rt, "縦横比を保つ");
    case ScaleMode::Stretch: return Tr(rt, "引き伸ばす");
    case ScaleMode::SharpBilinear: return Tr(rt, "シャープな補間");
  }
  return {};
}

std::string LanguageLabel(const Runtime& rt, const std::string& language) {
  if (language.empty()) return Tr(rt, "環境に従う");
  if (language == "ja") return "日本語";
  if (language == "en") return "English";
  // Any other language name is shown exactly as the settings hold it.
  return language;
}

std::string SpeedLabel(const Runtime& rt, int speed) {
  return speed == kFastForwardUnlimited ? Tr(rt, "無制限") : std::to_string(speed) + "x";
}

std::string KeyLabel(const Runtime& rt, uint32_t code, Device device) {
  // A code of 0 is a layer key switched off, so it gets a label instead of an input name.
  return code == 0 ? Tr(rt, "使わない") : PhysicalInputName({device, code});
}

// The next (or, with `step` −1, previous) entry of `values` after `current`.
template <typename T, size_t N>
T Cycle(const T (&values)[N], const T& current, int step) {
  // An unknown current value yields the first entry, so a fast-forward speed of 3 steps to 2.
  // Otherwise the index wraps: with kSpeeds and current 8 (index 2), step +1 gives (2+4+1)%4 = 3,
  // unlimited; from 2, step −1 gives (0+4−1)%4 = 3 as well.
  size_t i = 0;
  while (i < N && !(values[i] == current)) ++i;
  if (i == N) return values[0];
  return values[(i + N + step) % N];
}

std::string CycleLanguage(const std::string& current, int step) {
  std::vector<std::string> choices(std::begin(kLanguages), std::end(kLanguages));
  // A language not among the fixed choices is appended so it can still be shown and stepped from;
  // once the player steps away from it, it is no longer offered. With current "en_GB" (index 3 of
  // 4), step +1 gives (3+4+1)%4 = 0, the environment choice.
  if (std::find(choices.begin(), choices.end(), current) == choices.end()) choices.push_back(current);
  auto it = std::find(choices.begin(), choices.end(), current);
  const int n = static_cast<int>(choices.size());
  return choices[(static_cast<int>(it - choices.begin()) + n + step) % n];
}

int StepVolume(int volume, int step, bool wrap) {
  const int next = volume + step * kVolumeStep;
  // With `wrap` (Confirm), stepping past 100 goes back to 0, so one button reaches every value;
  // Left and Right stop at the ends. 100 gives 110, which becomes 0 with wrap and 100 without; 0
  // stepped down stays 0 either way.
  if (wrap && next > 100) return 0;
  return std::clamp(next, 0, 100);
}

InputMapping& MappingOf(PlayerSettings& s, Device device) {
  return device == Device::Pad ? s.pad : s.keyboard;
}

// At most one of the two slots is set: the pad row returns the 32-bit pad slot, and the keyboard
// rows write the 8-bit key slot through `byteSlot`. Both stay null for the back row.
uint32_t* LayerKeySlot(PlayerSettings& s, int slot, uint8_t** byteSlot) {
  *byteSlot = nullptr;
  switch (slot) {
    case kSettingsKeyRow: *byteSlot = &s.keys.settings; break;
    case kHoldKeyRow: *byteSlot = &s.keys.fastForwardHold; break;
    case kToggleKeyRow: *byteSlot = &s.keys.fastForwardToggle; break;
    case kScreenshotKeyRow: *byteSlot = &s.keys.screenshot; break;
    case kPadSettingsRow: return &s.keys.padSettings;
    default: break;
  }
  return nullptr;
}

bool SettingsFilesInUse(const PlayerLayer& layer) {
  // The settings files are read and written only when the runtime allows it, a configuration
  // folder is known and the game has an id.
  return layer.options.readSettingsFiles && !layer.dirs.configHome.empty() && !layer.gameId.empty();
}

// The player's input of the frame: the devices as they are and as the
// player's mapping turns them, so that both the usual keys and the
// player's own steer the menu.
MenuInput ReadMenuInput(Runtime& rt, MenuInput& physical) {
  // Each key is the OR of its mapped and raw state, and so is the pad. `physical` keeps the raw
  // state for capturing presses. Without player input only the mouse is read.
  MenuInput in;
  physical = MenuInput{};
  if (PlayerInput* input = rt.playerLayer.input.get()) {
    physical.keys = input->PhysicalKeys();
    physical.pad = input->PhysicalPad();
    in.keys = input->Mapped().keys;
    for (size_t i = 0; i < in.keys.size(); ++i) in.keys[i] |= physical.keys[i];
    in.pad = input->Mapped().pad | physical.pad;
  }
  if (rt.kit.input) in.mouse = physical.mouse = rt.kit.input->ReadMouse();
  return in;
}

class SettingsScene {
 public:
  // Holds references only; every value lives in the player layer, so a new scene object built each
  // frame carries on where the last one stopped.
  explicit SettingsScene(Runtime& rt) : rt_(rt), layer_(rt.playerLayer), s_(rt.playerLayer.settingsScene) {}

  void Open(const MenuInput& in, const MenuInput& physical) {
    // The state is reset fully, so a refusal, page or capture left from an earlier opening is
    // gone. `forThisGame` starts on when the game already has its own file.
    s_ = SettingsSceneState{};
    s_.open = true;
    s_.original = s_.edited = layer_.settings;
    std::error_code ec;
    s_.forThisGame = SettingsFilesInUse(layer_) &&
                     std::filesystem::exists(GameSettingsPath(layer_.dirs, layer_.gameId), ec);
    // The background is dimmed once here; every drawn frame starts from this copy.
    DimFrame(rt_.renderer.Screen(), s_.background);
    // The pointer shows over the scene even where the game hides it.
    if (rt_.kit.input) rt_.kit.input->SetMouseVisible(true);
    s_.controls.Reset(in);
    // Inputs already held at opening, such as the key that opened the scene, are not counted as
    // new presses by Capture.
    s_.physicalBefore = physical;
  }

  // One frame; false once the scene has closed.
  bool Frame(const MenuInput& in, const MenuInput& physical, bool settingsKey) {
    // Build runs before the controls update so the menu's row count matches the page. It runs
    // again afterwards because acting may change the page or its values.
    Build();
    const MenuCommand command = s_.controls.Update(in, s_.menu);
    // While a press is awaited, neither the settings key nor menu commands act; only the capture
    // does.
    if (s_.capture != SettingsCapture::None) {
      Capture(physical);
    } else if (settingsKey) {
      Close(true);
    } else if (!MoveInMenu(s_.menu, command) && command != MenuCommand::None) {
      Act(command);
    }
    // Updated even on the frame that closes, so the next press comparison starts from this frame.
    s_.physicalBefore = physical;
    if (!s_.open) return false;
    Build();
    Draw();
    return true;
  }

 private:
  void Refuse(std::string why) { s_.refusal = std::move(why); }

  // Takes `trial` when its keys can be used, else says why not.
  bool TryKeys(const PlayerSettings& trial) {
    // On refusal the edited settings stay as they were, and Build shows the reason as a warning
    // hint.
    std::string why = CheckSettings(trial);
    if (!why.empty()) {
      Refuse(why);
      return false;
    }
    s_.edited = trial;
    s_.refusal.clear();
    return true;
  }

  void ShowPage(SettingsPage page, int row = 0) {
    // The main page's row is remembered when leaving it, so backing out of AskToSave returns to
    // the row the player left.
    if (s_.page == SettingsPage::Main) s_.mainRow = s_.menu.selected;
    s_.page = page;
    s_.menu.top = 0;
    // Build first so the new page's rows exist before the row is selected.
    Build();
    s_.menu.Select(row);
  }

  void Capture(const MenuInput& physical) {
    // Only a press that was not down on the previous frame counts.
    const std::optional<PhysicalInput> press = FirstNewPress(physical, s_.physicalBefore);
    if (!press) return;
    const SettingsCapture capture = s_.capture;
    // The capture ends before anything else. The branches below that wait for the right device set
    // it again.
    s_.capture = SettingsCapture::None;
    const bool escape = press->device == Device::Keyboard && press->code == dik::kEscape;
    // Escape cancels any capture, so it can never be captured itself.
    if (escape) return;
    if (capture == SettingsCapture::LayerKey) {
      PlayerSettings trial = s_.edited;
      uint8_t* key = nullptr;
      uint32_t* pad = LayerKeySlot(trial, s_.captureSlot, &key);
      // Delete switches a layer key off on either slot, keyboard or pad.
      const bool off = press->device == Device::Keyboard && press->code == dik::kDelete;
      const Device wanted = pad ? Device::Pad : Device::Keyboard;
      if (!off && press->device != wanted) {
        s_.capture = capture;  // a key for a pad button's place, or the reverse: wait on
        return;
      }
      // Keyboard scan codes are stored in a byte, as LayerKeys holds them.
      if (key) *key = off ? 0 : static_cast<uint8_t>(press->code);
      if (pad) *pad = off ? 0 : press->code;
      TryKeys(trial);
      return;
    }
    const Device wanted = capture == SettingsCapture::PadButton ? Device::Pad : Device::Keyboard;
    if (press->device != wanted) {
      s_.capture = capture;
      return;
    }
    s_.choosing = *press;
    s_.choosingFrom = s_.page;
    const auto bound = MappingOf(s_.edited, press->device).Find(*press);
    // The choice page opens on the input the key is bound to now, or on the first row when it is
    // unbound.
    const auto* it = bound ? std::find(std::begin(kChoosableInputs), std::end(kChoosableInputs), *bound)
                           : std::begin(kChoosableInputs);
    ShowPage(SettingsPage::ChooseInput, static_cast<int>(it - std::begin(kChoosableInputs)));
  }

  void Act(MenuCommand command) {
    const int step = command == MenuCommand::Left ? -1 : 1;
    const bool confirm = command == MenuCommand::Confirm;
    const bool change = command == MenuCommand::Left || command == MenuCommand::Right || confirm;
    const int row = s_.menu.selected;
    PlayerSettings& e = s_.edited;
    // Cancel goes back on every page, before any row is looked at.
    if (command == MenuCommand::Cancel) return Back();
    if (command == MenuCommand::Confirm || command == MenuCommand::Left || command == MenuCommand::Right)
      s_.refusal.clear();
    switch (s_.page) {
      case SettingsPage::Main:
        // On the main page Left, Right and Confirm all change the value, and Confirm steps
        // forward.
        if (!change) return;
        switch (row) {
          case kMusicRow: e.musicVolume = StepVolume(e.musicVolume, step, confirm); break;
          case kEffectsRow: e.effectVolume = StepVolume(e.effectVolume, step, confirm); break;
          case kScaleRow: e.scale = Cycle(kScaleModes, e.scale, step); break;
          case kFullscreenRow: e.fullscreen = !e.fullscreen; break;
          // Frame skip wraps within 0..5: 0 stepped down gives (0−1+6)%6 = 5.
          case kFrameSkipRow: e.frameSkip = (e.frameSkip + step + 6) % 6; break;
          case kLanguageRow: e.language = CycleLanguage(e.language, step); break;
          case kSpeedRow: e.fastForwardSpeed = Cycle(kSpeeds, e.fastForwardSpeed, step); break;
          case kScopeRow: s_.forThisGame = !s_.forThisGame; break;
          case kLayerKeysRow: if (confirm) ShowPage(SettingsPage::LayerKeys); break;
          case kKeyboardRow: if (confirm) ShowPage(SettingsPage::Keyboard); break;
          case kPadRow: if (confirm) ShowPage(SettingsPage::Pad); break;
          case kSaveRow: if (confirm) Close(true); break;
          case kDiscardRow: if (confirm) Close(false); break;
          default: break;
        }
        return;
      case SettingsPage::LayerKeys:
        if (!confirm) return;
        if (row == kLayerBackRow) return Back();
        s_.capture = SettingsCapture::LayerKey;
        s_.captureSlot = row;
        return;
      case SettingsPage::Keyboard:
      case SettingsPage::Pad: {
        if (!confirm) return;
        const Device device = s_.page == SettingsPage::Pad ? Device::Pad : Device::Keyboard;
        const std::vector<Binding>& bindings = MappingOf(e, device).bindings;
        const int count = static_cast<int>(bindings.size());
        // Row 0 adds a binding, rows 1..count are the bindings in stored order, count+1 clears
        // them all and the last row goes back. With two bindings, rows 1 and 2 are bindings, 3
        // clears and 4 goes back.
        if (row == 0) {
          s_.capture = device == Device::Pad ? SettingsCapture::PadButton : SettingsCapture::KeyboardKey;
        } else if (row <= count) {
          s_.choosing = bindings[row - 1].from;
          s_.choosingFrom = s_.page;
          const auto* it = std::find(std::begin(kChoosableInputs), std::end(kChoosableInputs), bindings[row - 1].to);
          ShowPage(SettingsPage::ChooseInput, static_cast<int>(it - std::begin(kChoosableInputs)));
        } else if (row == count + 1) {
          PlayerSettings trial = e;
          MappingOf(trial, device).bindings.clear();
          // Clearing goes through CheckSettings too, since the bindings removed may be the ones
          // the checks rely on.
          TryKeys(trial);
        } else {
          Back();
        }
        return;
      }
      case SettingsPage::ChooseInput: {
        if (!confirm) return;
        PlayerSettings trial = e;
        InputMapping& mapping = MappingOf(trial, s_.choosing.device);
        // Rows 0..12 bind the listed input, Swallow included. The row after them removes the
        // binding.
        if (row < kChoosableCount) mapping.Set(s_.choosing, kChoosableInputs[row]);
        else mapping.Clear(s_.choosing);
        if (!TryKeys(trial)) return;
        const std::vector<Binding>& bindings = mapping.bindings;
        auto it = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.from == s_.choosing; });
        // Back on the page it came from, the binding's row is selected, offset by one for the add
        // row; a removed binding selects row 0.
        ShowPage(s_.choosingFrom, it == bindings.end() ? 0 : static_cast<int>(it - bindings.begin()) + 1);
        return;
      }
      case SettingsPage::AskToSave:
        if (!confirm) return;
        if (row == kAskSaveRow) Close(true);
        else if (row == kAskDiscardRow) Close(false);
        else Back();
        return;
    }
  }

  void Back() {
    s_.refusal.clear();
    switch (s_.page) {
      case SettingsPage::Main:
        // Only edits to the settings themselves count here. A changed save scope on its own closes
        // without asking and without saving.
        if (s_.edited == s_.original) Close(false);
        else ShowPage(SettingsPage::AskToSave);
        return;
      case SettingsPage::ChooseInput:
        ShowPage(s_.choosingFrom);
        return;
      case SettingsPage::LayerKeys: ReturnToMain(kLayerKeysRow); return;
      case SettingsPage::Keyboard: ReturnToMain(kKeyboardRow); return;
      case SettingsPage::Pad: ReturnToMain(kPadRow); return;
      case SettingsPage::AskToSave: ReturnToMain(s_.mainRow); return;
    }
  }

  void ReturnToMain(int row) {
    s_.page = SettingsPage::Main;
    s_.menu.top = 0;
    // The row is chosen directly, so mainRow keeps the row saved when the main page was left.
    Build();
    s_.menu.Select(row);
  }

  void Close(bool save) {
    if (save) Commit();
    s_.open = false;
    s_.capture = SettingsCapture::None;
    // Asks the player input to hold keys back until released, and gives back the mouse visibility
    // the game itself uses.
    if (layer_.input) layer_.input->HoldBackUntilReleased();
    if (rt_.kit.input) rt_.kit.input->SetMouseVisible(rt_.engine.mouseVisible);
    PresentWithPlayerLayer(rt_, rt_.renderer.Screen());
  }

  void Commit() {
    const PlayerSettings before = layer_.settings;
    // Switching the scope also counts as a change, because it adds or removes the game's file.
    const bool changed = !(s_.edited == s_.original) || s_.forThisGame != GameFileExists();
    if (SettingsFilesInUse(layer_) && changed) {
      const std::filesystem::path commonFile = CommonSettingsPath(layer_.dirs);
      const std::filesystem::path gameFile = GameSettingsPath(layer_.dirs, layer_.gameId);
      // The files are read again, so values kept there that the session's settings overrode are
      // not lost.
      const LoadedSettings files = LoadPlayerSettings(commonFile, gameFile);
      std::string error;
      bool saved;
      if (s_.forThisGame) {
        const PlayerSettings toSave = SettingsToSave(layer_, s_.edited, s_.original, files.game);
        saved = SaveGameSettings(gameFile, toSave, files.common, &error);
        layer_.common = files.common;
      } else {
        const PlayerSettings toSave = SettingsToSave(layer_, s_.edited, s_.original, files.common);
        // The game file is saved with itself as the base, so nothing differs and the game file is
        // removed. Because of &&, it is not touched when writing the common file fails.
        saved = SaveCommonSettings(commonFile, toSave, &error) && SaveGameSettings(gameFile, toSave, toSave, &error);
        // The remembered common settings are updated even when saving failed.
        layer_.common = toSave;
      }
      if (!saved)
        ShowLayerNotice(layer_.notice, Tr(rt_, "設定を保存できませんでした：") + error,
                        rt_.kit.clock ? rt_.kit.clock->Millis() : 0, 3000);
    }
    // The edited settings are applied whether or not they could be saved, and also when files are
    // not in use.
    ApplyPlayerSettings(rt_, s_.edited);
    // The running fast-forward speed is replaced only when the player changed the setting.
    if (s_.edited.fastForwardSpeed != before.fastForwardSpeed) layer_.fastForward.speed = s_.edited.fastForwardSpeed;
  }

  bool GameFileExists() const {
    std::error_code ec;
    return std::filesystem::exists(GameSettingsPath(layer_.dirs, layer_.gameId), ec);
  }

  // The rows of the page as the settings stand.
  void Build() {
    LayerMenu& m = s_.menu;
    const PlayerSettings& e = s_.edited;
    m.rows.clear();
    auto row = [&m](std::string label, std::string value = {}) { m.rows.push_back({std::move(label), std::move(value)}); };
    // The default hint; the layer key and binding pages replace it, and the choice page clears it.
    std::string hint = Tr(rt_, "上下で選び、左右で変えます。決定で切り替え、キャンセルで戻ります。");
    switch (s_.page) {
      case SettingsPage::Main: {
        m.title = Tr(rt_, "設定");
        row(Tr(rt_, "音楽の音量"), std::to_string(e.musicVolume) + "%");
        row(Tr(rt_, "効果音の音量"), std::to_string(e.effectVolume) + "%");
        row(Tr(rt_, "画面の拡大"), ScaleLabel(rt_, e.scale));
        row(Tr(rt_, "フルスクリーン"), e.fullscreen ? Tr(rt_, "オン") : Tr(rt_, "オフ"));
        row(Tr(rt_, "フレームスキップ"), std::to_string(e.frameSkip));
        row(Tr(rt_, "表示する言語"), LanguageLabel(rt_, e.language));
        row(Tr(rt_, "早送りの速さ"), SpeedLabel(rt_, e.fastForwardSpeed));
        row(Tr(rt_, "設定・早送り・スクリーンショットのキー"), ">");
        row(Tr(rt_, "キーボードの割り当て"), ">");
        row(Tr(rt_, "パッドの割り当て"), ">");
        row(Tr(rt_, "保存先"), s_.forThisGame ? Tr(rt_, "このゲームだけ") : Tr(rt_, "すべてのゲーム"));
        row(Tr(rt_, "保存して閉じる"));
        row(Tr(rt_, "変更を捨てて閉じる"));
        break;
      }
      case SettingsPage::LayerKeys:
        m.title = Tr(rt_, "設定・早送り・スクリーンショットのキー");
        row(Tr(rt_, "設定を開く"), KeyLabel(rt_, e.keys.settings, Device::Keyboard));
        row(Tr(rt_, "早送り（押している間）"), KeyLabel(rt_, e.keys.fastForwardHold, Device::Keyboard));
        row(Tr(rt_, "早送り（切り替え）"), KeyLabel(rt_, e.keys.fastForwardToggle, Device::Keyboard));
        row(Tr(rt_, "スクリーンショット"), KeyLabel(rt_, e.keys.screenshot, Device::Keyboard));
        row(Tr(rt_, "設定を開くパッドのボタン"), KeyLabel(rt_, e.keys.padSettings, Device::Pad));
        row(Tr(rt_, "戻る"));
        hint = Tr(rt_, "決定のあと、使うキーを押してください。");
        break;
      case SettingsPage::Keyboard:
      case SettingsPage::Pad: {
        const bool pad = s_.page == SettingsPage::Pad;
        m.title = pad ? Tr(rt_, "パッドの割り当て") : Tr(rt_, "キーボードの割り当て");
        row(pad ? Tr(rt_, "ボタンを割り当てる") : Tr(rt_, "キーを割り当てる"), "+");
        // One row per binding in stored order, matching the row − 1 index Act uses.
        for (const Binding& b : (pad ? e.pad : e.keyboard).bindings)
          row(PhysicalInputName(b.from), InputLabel(rt_, b.to));
        row(Tr(rt_, "割り当てをすべて外す"));
        row(Tr(rt_, "戻る"));
        hint = Tr(rt_, "割り当てのないキーとボタンは、そのままゲームに届きます。");
        break;
      }
      case SettingsPage::ChooseInput:
        m.title = PhysicalInputName(s_.choosing) + " : " + Tr(rt_, "ゲームに届く入力");
        for (GameInput input : kChoosableInputs) row(InputLabel(rt_, input));
        row(Tr(rt_, "割り当てを外す"));
        hint.clear();
        break;
      case SettingsPage::AskToSave:
        m.title = Tr(rt_, "変更を保存しますか？");
        row(Tr(rt_, "保存して閉じる"));
        row(Tr(rt_, "保存せずに閉じる"));
        row(Tr(rt_, "設定に戻る"));
        break;
    }
    m.hintIsWarning = false;
    // A pending capture's prompt takes the hint's place first, then a refusal; only a refusal is
    // shown as a warning.
    if (s_.capture == SettingsCapture::LayerKey) {
      hint = s_.captureSlot == kPadSettingsRow ? Tr(rt_, "パッドのボタンを押してください（Escape：やめる、Delete：使わない）")
                                              : Tr(rt_, "キーを押してください（Escape：やめる、Delete：使わない）");
    } else if (s_.capture == SettingsCapture::KeyboardKey) {
      hint = Tr(rt_, "割り当てるキーを押してください（Escape：やめる）");
    } else if (s_.capture == SettingsCapture::PadButton) {
      hint = Tr(rt_, "割り当てるボタンを押してください（Escape：やめる）");
    } else if (!s_.refusal.empty()) {
      hint = Tr(rt_, "受け付けません：") + s_.refusal;
      m.hintIsWarning = true;
    }
    m.hint = std::move(hint);
    // The current selection is set again against the rebuilt rows, since their number may have
    // changed.
    m.Select(m.selected);
  }

  void Draw() {
    // The font is created on first use and again whenever its handle is no longer a valid font.
    if (s_.font < 0 || !rt_.fonts.IsFont(s_.font))
      s_.font = rt_.fonts.CreateFont(rt_.gameInfo.strings[kStringFont1], kMenuFontSize, 5, true);
    // Each frame starts from the dimmed background, so earlier menu drawings never pile up.
    s_.frame = s_.background;
    DrawLayerMenu(s_.frame, rt_.fonts, s_.font, s_.menu);
    if (rt_.kit.window) rt_.kit.window->Present(s_.frame);
  }

  Runtime& rt_;
  PlayerLayer& layer_;
  SettingsSceneState& s_;
};

}  // namespace

bool SettingsSceneOpen(const Runtime& rt) { return rt.playerLayer.settingsScene.open; }

bool UpdateSettingsScene(Runtime& rt) {
  PlayerLayer& layer = rt.playerLayer;
  SettingsSceneState& state = layer.settingsScene;
  // Returns false without reading input when the scene is neither open nor requested, so the
  // caller runs the game as usual.
  if (!state.open && !layer.settingsRequested) return false;
  MenuInput physical;
  const MenuInput in = ReadMenuInput(rt, physical);
  SettingsScene scene(rt);
  bool settingsKey = layer.input && layer.input->Events().settingsPressed;
  if (!state.open) {
    layer.settingsRequested = false;
    scene.Open(in, physical);
    // The press that asked for the scene must not close it in the same frame.
    settingsKey = false;
  }
  scene.Frame(in, physical, settingsKey);
  // True also on the frame the scene closes, so that frame is not handed to the game.
  return true;
}

PlayerSettings SettingsToSave(const PlayerLayer& layer, const PlayerSettings& edited, const PlayerSettings& original,
                              const PlayerSettings& fromFiles) {
  PlayerSettings out = edited;
  const PlayerOptions& o = layer.options;
  // Where a player option overrides a setting and the player left it unchanged, the file's value
  // is kept, so the override is never written into the file.
  if (o.fullscreen && edited.fullscreen == original.fullscreen) out.fullscreen = fromFiles.fullscreen;
  if (o.scale && edited.scale == original.scale) out.scale = fromFiles.scale;
  if (!o.language.empty() && edited.language == original.language) out.language = fromFiles.language;
  if (!o.soundFont.empty() && edited.soundFont == original.soundFont) out.soundFont = fromFiles.soundFont;
  // Game folders are not edited in this scene, so they are always taken from the files.
  out.gameFolders = fromFiles.gameFolders;
  return out;
}

}  // namespace lantern
