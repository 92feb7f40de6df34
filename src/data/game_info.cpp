// Reading and writing Game.dat: setting bytes, strings, and the archive key
// string that is assembled from bytes picked out of the file by two index
// tables.
#include "data/game_info.h"

#include <algorithm>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "data/game_info_io.h"
#include "data/game_text_format.h"
#include "data/scramble.h"
#include "platform/files.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {

namespace {

// Indexed by GameSetting. The frames-per-second byte is 0 here, which FramesPerSecond reads as 60.
constexpr int8_t kDefaultSettings[15] = {32, 8, 8, 0, 0, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0};

}  // namespace

GameInfo::GameInfo() {
  settingBytes.assign(std::begin(kDefaultSettings), std::end(kDefaultSettings));
  // Eight strings, so every GameString index up to kStringPlayerImage exists even when the file
  // supplies fewer.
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
  // The setting byte is signed, so a negative value gives 1. Examples: 30 gives 2, 60 gives 1, and
  // 120 gives max(1, 0) = 1.
  return fps > 0 ? std::max(1, 60 / fps) : 1;
}

bool ReadGameInfoFile(std::span<uint8_t> bytes, GameInfoFile& out) {
  for (size_t i = 0; i < out.header.size() && i < bytes.size(); ++i) out.header[i] = bytes[i];
  auto seeds = out.Seeds();
  uint8_t unusedChecksum = 0;
  // Game.dat stores no checksum, so the body from byte 10 on is only unscrambled in place.
  ScrambleBlock({}, bytes, 10, bytes.size(), seeds, ChecksumMode::None, unusedChecksum, nullptr);

  ByteReader in(bytes, 0);
  if (!in.Seek(10)) return false;
  // Each setting takes at least one byte, so the count is weighed against the bytes that remain.
  int32_t settingCount = in.Count(INT32_MAX, 1);
  if (in.Failed()) return false;
  out.settingBytes.resize(static_cast<size_t>(settingCount));
  for (int8_t& b : out.settingBytes) b = in.I8();

  int32_t stringCount = in.Count(INT32_MAX, 4);
  if (in.Failed()) return false;
  out.strings.clear();
  for (int32_t i = 0; i < stringCount; ++i) {
    std::string s;
    if (!in.StringInto(kGameInfoMaxString, s)) return false;
    out.strings.push_back(std::move(s));
  }

  // markerPos is an absolute file offset, read here but used only after the key is built.
  int32_t markerPos = in.I32();
  int32_t keyLength = in.I32();
  int32_t numberCount = in.Count(INT32_MAX, 2);
  if (in.Failed()) return false;
  out.numbers.resize(static_cast<size_t>(numberCount));
  for (int16_t& v : out.numbers) v = in.I16();
  int32_t firstTable = in.I32();
  int32_t secondTable = in.I32();
  if (in.Failed() || keyLength < 0 || firstTable < 0 || secondTable < 0) return false;

  // Both tables and every byte they pick must lie inside the file.
  auto tableFits = [&](int32_t offset) {
    // The offset is checked before the subtraction so that it cannot wrap. Example: a 100-byte
    // file with a table at 90 fits a key of 5 but not 6.
    return static_cast<size_t>(offset) <= bytes.size() &&
           static_cast<size_t>(keyLength) <= (bytes.size() - static_cast<size_t>(offset)) / 2;
  };
  if (!tableFits(firstTable) || !tableFits(secondTable)) return false;
  ByteReader first(bytes, static_cast<size_t>(firstTable));
  ByteReader second(bytes, static_cast<size_t>(secondTable));
  out.archiveKey.assign(static_cast<size_t>(keyLength), '\0');
  for (int32_t n = 0; n < keyLength; ++n) {
    // Each key byte's position is the sum of the two tables' 16-bit entries modulo 65536. For
    // example, 100 and 200 pick byte 300, so only the first 64 KiB can be addressed.
    size_t at = (static_cast<uint32_t>(first.U16()) + second.U16()) % 65536u;
    if (at >= bytes.size()) return false;
    out.archiveKey[n] = static_cast<char>(bytes[at]);
  }
  // Set only once the whole key is built, so LoadGameInfo still uses the key when the marker check
  // below fails.
  out.keyRead = true;

  if (markerPos < 0 || static_cast<size_t>(markerPos) >= bytes.size()) return false;
  out.marker = bytes[markerPos];
  return true;
}

std::vector<uint8_t> WriteGameInfoFile(const GameInfoFile& file, std::string* error) {
  ByteWriter out;
  out.Raw(file.header);
  out.I32(static_cast<int32_t>(file.settingBytes.size()));
  for (int8_t b : file.settingBytes) out.I8(b);
  out.I32(static_cast<int32_t>(file.strings.size()));
  for (const auto& s : file.strings) out.String(s);
  // The marker position and the two table offsets are written as zeros, then patched once the
  // layout after the numbers is known.
  size_t markerSlot = out.Size();
  out.I32(0);
  int32_t keyLength = static_cast<int32_t>(file.archiveKey.size());
  out.I32(keyLength);
  out.I32(static_cast<int32_t>(file.numbers.size()));
  for (int16_t v : file.numbers) out.I16(v);
  size_t tableSlots = out.Size();
  out.I32(0);
  out.I32(0);
  size_t firstTable = out.Size();
  // The first table comes after the numbers, then the second table, the marker byte and the key.
  // Example: with the first table at 60 and a 4-byte key, the second table is at 68, the marker at
  // 76 and the key at 77..80.
  size_t secondTable = firstTable + 2 * file.archiveKey.size();
  size_t markerAt = secondTable + 2 * file.archiveKey.size();
  size_t keyAt = markerAt + 1;
  if (keyAt + file.archiveKey.size() > 65536) {
    if (error) *error = "Game.dat: the archive key would lie beyond the first 64 KiB of the file (strings too long)";
    return {};
  }
  // Each key byte at keyAt + i is addressed as first[i] + second[i].
  for (size_t i = 0; i < file.archiveKey.size(); ++i) out.U16(static_cast<uint16_t>((keyAt + i) / 3));
  for (size_t i = 0; i < file.archiveKey.size(); ++i) out.U16(static_cast<uint16_t>(keyAt + i - (keyAt + i) / 3));
  out.U8(file.marker);
  out.Raw(file.archiveKey);
  out.I32(0);
  out.PatchI32(markerSlot, static_cast<int32_t>(markerAt));
  out.PatchI32(tableSlots, static_cast<int32_t>(firstTable));
  out.PatchI32(tableSlots + 4, static_cast<int32_t>(secondTable));
  std::vector<uint8_t> bytes = out.Take();
  uint8_t unused = 0;
  // Scrambles from byte 10, matching the reader; this changes nothing when all seeds are zero.
  ScrambleBlock({}, bytes, 10, bytes.size(), file.Seeds(), ChecksumMode::None, unused, nullptr);
  return bytes;
}

LoadResult LoadGameInfo(GameInfo& info, std::string_view fileName, const FileLayer& files, Reporter& reporter) {
  std::optional<std::vector<uint8_t>> data = files.Read(fileName);
  if (!data) {
    reporter.MessageBox(LANTERN_SJIS("読み込みエラー"),
                        FormatGameText(LANTERN_SJIS("基本情報データ %s がありません"), std::string(fileName).c_str()));
    return LoadResult::FatalExit(0);
  }
  GameInfoFile file;
  // A false result still leaves in `file` whatever was read before the failure, and that part is
  // merged below.
  bool complete = ReadGameInfoFile(*data, file);

  // What the file supplies replaces the defaults; the lists only grow.
  if (file.settingBytes.size() > info.settingBytes.size()) info.settingBytes.resize(file.settingBytes.size());
  // Only the leading entries are overwritten. With a file of 5 setting bytes, bytes 5..14 keep
  // their defaults.
  std::copy(file.settingBytes.begin(), file.settingBytes.end(), info.settingBytes.begin());
  if (file.strings.size() > info.strings.size()) info.strings.resize(file.strings.size());
  std::copy(file.strings.begin(), file.strings.end(), info.strings.begin());
  if (file.numbers.size() > info.numbers.size()) info.numbers.resize(file.numbers.size());
  std::copy(file.numbers.begin(), file.numbers.end(), info.numbers.begin());
  if (file.keyRead) info.strings[kStringArchiveKey] = file.archiveKey;

  // Damage or a wrong marker only shows a notice; loading still reports success with what was
  // merged.
  if (!complete || file.marker != kGameInfoMarker)
    reporter.ErrorNotice(LANTERN_SJIS("基本情報データ Game.dat が破損しています"), {});
  return LoadResult::Success();
}

}  // namespace lantern
