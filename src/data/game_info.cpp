// Reading Game.dat: setting bytes, strings, and the archive key string that is
// assembled from bytes picked out of the file by two index tables.
#include "data/game_info.h"

#include <algorithm>

#include "data/byte_reader.h"
#include "data/game_text_format.h"
#include "data/scramble.h"
#include "platform/files.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {

namespace {

constexpr int8_t kDefaultSettings[15] = {32, 8, 8, 0, 0, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0};
constexpr uint8_t kFormatMarker = 194;
// The reader's string room: longer strings mark the file as damaged.
constexpr int32_t kMaxStringLength = 512;

}  // namespace

GameInfo::GameInfo() {
  settingBytes.assign(std::begin(kDefaultSettings), std::end(kDefaultSettings));
  strings.resize(8);
  strings[kStringTitle] = LANTERN_SJIS("新規ゲーム名");
  strings[kStringIdentifier] = "0000-0000";
}

int GameInfo::FramesPerSecond() const {
  int fps = Setting(kSettingFramesPerSecond);
  return fps == 0 ? 60 : fps;
}

int GameInfo::FrameDivider() const {
  int fps = FramesPerSecond();
  return fps > 0 ? std::max(1, 60 / fps) : 1;
}

namespace {

// Reads the body; false as soon as something lies outside the file.
bool ReadBody(GameInfo& info, std::span<const uint8_t> file, bool& markerOk) {
  ByteReader in(file, 0);
  if (!in.Seek(10)) return false;

  int32_t settingCount = in.Count(INT32_MAX, 1);
  if (in.Failed()) return false;
  if (static_cast<size_t>(settingCount) > info.settingBytes.size()) info.settingBytes.resize(settingCount);
  for (int32_t i = 0; i < settingCount; ++i) info.settingBytes[i] = in.I8();

  int32_t stringCount = in.Count(INT32_MAX, 4);
  if (in.Failed()) return false;
  if (static_cast<size_t>(stringCount) > info.strings.size()) info.strings.resize(stringCount);
  for (int32_t i = 0; i < stringCount; ++i) {
    if (!in.StringInto(kMaxStringLength, info.strings[i])) return false;
  }

  int32_t markerPos = in.I32();
  int32_t keyLength = in.I32();
  int32_t numberCount = in.Count(INT32_MAX, 2);
  if (in.Failed()) return false;
  if (static_cast<size_t>(numberCount) > info.numbers.size()) info.numbers.resize(numberCount);
  for (int32_t i = 0; i < numberCount; ++i) info.numbers[i] = in.I16();
  int32_t firstTable = in.I32();
  int32_t secondTable = in.I32();
  if (in.Failed() || keyLength < 0 || firstTable < 0 || secondTable < 0) return false;

  // The tables must fit in the file; every picked byte too.
  auto tableFits = [&](int32_t offset) {
    return static_cast<size_t>(offset) <= file.size() && static_cast<size_t>(keyLength) <= (file.size() - offset) / 2;
  };
  if (!tableFits(firstTable) || !tableFits(secondTable)) return false;
  ByteReader first(file, static_cast<size_t>(firstTable));
  ByteReader second(file, static_cast<size_t>(secondTable));
  std::string key(static_cast<size_t>(keyLength), '\0');
  for (int32_t n = 0; n < keyLength; ++n) {
    size_t at = (static_cast<uint32_t>(first.U16()) + second.U16()) % 65536u;
    if (at >= file.size()) return false;
    key[n] = static_cast<char>(file[at]);
  }
  info.strings[kStringArchiveKey] = std::move(key);

  if (markerPos < 0 || static_cast<size_t>(markerPos) >= file.size()) return false;
  markerOk = file[markerPos] == kFormatMarker;
  return true;
}

}  // namespace

LoadResult LoadGameInfo(GameInfo& info, std::string_view fileName, const FileLayer& files, Reporter& reporter) {
  std::optional<std::vector<uint8_t>> data = files.Read(fileName);
  if (!data) {
    reporter.MessageBox(LANTERN_SJIS("読み込みエラー"),
                        FormatGameText(LANTERN_SJIS("基本情報データ %s がありません"), std::string(fileName).c_str()));
    return LoadResult::FatalExit(0);
  }
  std::vector<uint8_t>& file = *data;
  auto header = [&](size_t i) -> uint8_t { return i < file.size() ? file[i] : 0; };
  const uint8_t seeds[3] = {header(0), header(8), header(6)};
  uint8_t unusedChecksum = 0;
  ScrambleBlock(fileName, file, 10, file.size(), seeds, ChecksumMode::None, unusedChecksum, &reporter);

  bool markerOk = false;
  bool read = ReadBody(info, file, markerOk);
  if (!read || !markerOk) reporter.ErrorNotice(LANTERN_SJIS("基本情報データ Game.dat が破損しています"), {});
  return LoadResult::Success();
}

}  // namespace lantern
