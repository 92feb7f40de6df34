// Reading and writing `BasicData\CommonEvent.dat`.
#include "interpreter/common_events.h"

#include <algorithm>
#include <limits>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "data/scramble.h"
#include "data/command_codec.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// 0x8F opens and closes the file's section and ends each full record.
constexpr uint8_t kSectionMarker = 0x8F;
// A record whose layout byte is 0x8E ends right there, without the label, choice and default
// lists.
constexpr uint8_t kShortLayout = 0x8E;
// These limits are the int32 maximum, so only the reader's own checks bound lengths and counts.
constexpr int32_t kAnyLength = std::numeric_limits<int32_t>::max();
constexpr int32_t kAnyCount = std::numeric_limits<int32_t>::max();
// The first 10 bytes are a header kept as is. Bytes 0, 3 and 9 are the scramble seeds and byte 2
// is the checksum.
constexpr size_t kHeaderBytes = 10;
// marker, number, trigger, two int32 conditions, two extras, name length,
// command count, setting byte count, layout marker
constexpr size_t kMinRecordBytes = 1 + 4 + 1 + 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1;

// The warning does not stop the read, and a null reporter makes it silent.
void VersionWarning(Reporter* reporter) {
  if (!reporter) return;
  reporter->MessageBox(LANTERN_SJIS("読み込み失敗"),
                       LANTERN_SJIS("コモンイベントファイルの読み込みに失敗しました。\r\n"
                                    "データのバージョンが違う可能性があります、最新ツールでロードしてください。"));
}

// Reads `count` elements into a list that keeps its initial elements beyond
// what the file holds.
template <typename T, typename ReadOne>
bool ReadOverlay(ByteReader& in, std::vector<T>& list, int32_t& storedCount, size_t minElementBytes,
                 ReadOne readOne) {
  const int32_t count = in.Count(kAnyCount, minElementBytes);
  if (in.Failed()) return false;
  // The stored count lets WriteRecord write back exactly as many elements as were read, even when
  // the list holds more.
  storedCount = count;
  // The list grows but never shrinks. Elements past count keep the values the list started with.
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!readOne(list[static_cast<size_t>(i)])) return false;
  }
  return true;
}

bool ReadRecord(ByteReader& in, CommonEvent& ev, int32_t position, Reporter* reporter) {
  auto& shape = ev.shape;
  shape.recordMarker = in.U8();
  const int32_t fileNumber = in.I32();
  // The file's own number is kept only when it differs from the record's position, so writing
  // reproduces it. Otherwise the position is written.
  if (fileNumber != position) shape.fileNumber = fileNumber;
  // Events are numbered by their position in the file.
  ev.number = position;
  ev.trigger = in.U8();
  ev.conditionVariable = in.I32();
  ev.conditionValue = in.I32();
  ev.extra1 = in.U8();
  ev.extra2 = in.U8();
  if (!in.StringInto(kAnyLength, ev.name)) return false;
  CommandList commands;
  if (!ReadCommandList(in, commands)) return false;
  ev.commands = Script(std::move(commands));

  // Each reader returns the reader's state, so a short read stops ReadOverlay at that element.
  auto readByte = [&](uint8_t& b) { b = in.U8(); return in.Good(); };
  auto readInt = [&](int32_t& v) { v = in.I32(); return in.Good(); };
  auto readString = [&](std::string& s) { return in.StringInto(kAnyLength, s); };
  if (!ReadOverlay(in, ev.settingBytes, shape.settingByteCount, 1, readByte)) return false;
  // The note string is present only when there is at least one setting byte. WriteRecord keeps the
  // same rule.
  if (shape.settingByteCount > 0 && !in.StringInto(kAnyLength, ev.note)) return false;

  shape.layoutMarker = in.U8();
  if (in.Failed()) return false;
  // A short-layout record is complete here.
  if (shape.layoutMarker == kShortLayout) return true;
  // An unknown layout byte only warns, and the full-layout lists are still read after it.
  if (shape.layoutMarker != kSectionMarker) VersionWarning(reporter);

  if (!ReadOverlay(in, ev.labelTexts, shape.labelTextCount, 4, readString)) return false;
  if (!ReadOverlay(in, ev.labelBytes, shape.labelByteCount, 1, readByte)) return false;
  // Each choice-text element is itself a counted list of strings. Unlike the outer overlay, it is
  // replaced whole.
  auto readTextList = [&](std::vector<std::string>& list) {
    const int32_t n = in.Count(kAnyCount, 4);
    if (in.Failed()) return false;
    list.assign(static_cast<size_t>(n), {});
    for (auto& s : list) {
      if (!readString(s)) return false;
    }
    return true;
  };
  auto readNumberList = [&](std::vector<int32_t>& list) {
    const int32_t n = in.Count(kAnyCount, 4);
    if (in.Failed()) return false;
    list.assign(static_cast<size_t>(n), 0);
    for (auto& v : list) v = in.I32();
    return in.Good();
  };
  if (!ReadOverlay(in, ev.choiceTexts, shape.choiceTextCount, 4, readTextList)) return false;
  if (!ReadOverlay(in, ev.choiceNumbers, shape.choiceNumberCount, 4, readNumberList)) return false;
  if (!ReadOverlay(in, ev.defaultNumbers, shape.defaultNumberCount, 4, readInt)) return false;
  shape.endMarker = in.U8();
  if (in.Failed()) return false;
  // A wrong end byte only warns; the record still counts as read.
  if (shape.endMarker != kSectionMarker) VersionWarning(reporter);
  return true;
}

// Any non-zero seed means the file is scrambled and checksummed.
bool AnySeed(const std::array<uint8_t, 10>& header) { return header[0] || header[3] || header[9]; }

// Number of elements of a list written for a stored count.
size_t WrittenCount(int32_t storedCount, size_t size) {
  // A negative stored count, or one larger than the list, writes the whole list. For example,
  // stored 3 of 5 elements writes 3, and stored 7 of 5 writes 5.
  return storedCount >= 0 && static_cast<size_t>(storedCount) <= size ? static_cast<size_t>(storedCount) : size;
}

void WriteRecord(ByteWriter& w, const CommonEvent& ev, int32_t position) {
  const auto& shape = ev.shape;
  w.U8(shape.recordMarker);
  w.I32(shape.fileNumber.value_or(position));
  w.U8(ev.trigger);
  w.I32(ev.conditionVariable);
  w.I32(ev.conditionValue);
  w.U8(ev.extra1);
  w.U8(ev.extra2);
  w.String(ev.name);
  WriteCommandList(w, ev.commands.List());
  const size_t settingCount = WrittenCount(shape.settingByteCount, ev.settingBytes.size());
  w.I32(static_cast<int32_t>(settingCount));
  for (size_t i = 0; i < settingCount; ++i) w.U8(ev.settingBytes[i]);
  // The note is written only after at least one setting byte, mirroring ReadRecord.
  if (settingCount > 0) w.String(ev.note);
  w.U8(shape.layoutMarker);
  if (shape.layoutMarker == kShortLayout) return;

  const size_t labelTexts = WrittenCount(shape.labelTextCount, ev.labelTexts.size());
  w.I32(static_cast<int32_t>(labelTexts));
  for (size_t i = 0; i < labelTexts; ++i) w.String(ev.labelTexts[i]);
  const size_t labelBytes = WrittenCount(shape.labelByteCount, ev.labelBytes.size());
  w.I32(static_cast<int32_t>(labelBytes));
  for (size_t i = 0; i < labelBytes; ++i) w.U8(ev.labelBytes[i]);
  const size_t choiceTexts = WrittenCount(shape.choiceTextCount, ev.choiceTexts.size());
  w.I32(static_cast<int32_t>(choiceTexts));
  for (size_t i = 0; i < choiceTexts; ++i) {
    // Each element is written as its own count followed by its items, as readTextList and
    // readNumberList expect.
    w.I32(static_cast<int32_t>(ev.choiceTexts[i].size()));
    for (const auto& s : ev.choiceTexts[i]) w.String(s);
  }
  const size_t choiceNumbers = WrittenCount(shape.choiceNumberCount, ev.choiceNumbers.size());
  w.I32(static_cast<int32_t>(choiceNumbers));
  for (size_t i = 0; i < choiceNumbers; ++i) {
    w.I32(static_cast<int32_t>(ev.choiceNumbers[i].size()));
    for (int32_t v : ev.choiceNumbers[i]) w.I32(v);
  }
  const size_t defaults = WrittenCount(shape.defaultNumberCount, ev.defaultNumbers.size());
  w.I32(static_cast<int32_t>(defaults));
  for (size_t i = 0; i < defaults; ++i) w.I32(ev.defaultNumbers[i]);
  w.U8(shape.endMarker);
}

}  // namespace

CommonEventParse ParseCommonEvents(std::span<const uint8_t> file, CommonEventList& out, Reporter* reporter) {
  CommonEventParse result;
  // The file needs at least the header and the section marker byte.
  if (file.size() < kHeaderBytes + 1) {
    result.status = CommonEventStatus::Refused;
    result.damage = "the file is shorter than its header";
    return result;
  }
  // The bytes are copied because descrambling works in place.
  std::vector<uint8_t> buffer(file.begin(), file.end());
  std::array<uint8_t, 10> header{};
  std::copy_n(buffer.begin(), kHeaderBytes, header.begin());
  const uint8_t seeds[3] = {header[0], header[3], header[9]};
  uint8_t checksum = header[2];
  // Everything after the header is descrambled before parsing. The checksum is checked later, over
  // only the bytes the parse used.
  ScrambleBlock(kCommonEventPath, buffer, kHeaderBytes, buffer.size(), seeds, ChecksumMode::None, checksum, nullptr);

  ByteReader in(buffer, kHeaderBytes);
  // A wrong section marker is refused with an empty damage text, so LoadCommonEvents shows no box.
  // out is not touched.
  if (in.U8() != kSectionMarker) {
    result.status = CommonEventStatus::Refused;
    return result;
  }
  // The header is kept for WriteCommonEvents.
  out.header = header;
  const int32_t count = in.Count(kAnyCount, kMinRecordBytes);
  if (in.Failed()) {
    out.events.clear();
    result.status = CommonEventStatus::Refused;
    result.damage = "the common event count runs past the end of the file";
    return result;
  }
  // Every record starts from a default CommonEvent, so the overlay lists begin at their default
  // sizes.
  out.events.assign(static_cast<size_t>(count), CommonEvent{});
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadRecord(in, out.events[static_cast<size_t>(i)], i, reporter)) {
      // Keep the records read completely; the damaged one and the rest go.
      out.events.resize(static_cast<size_t>(i));
      result.status = CommonEventStatus::Refused;
      result.damage = "common event " + std::to_string(i) + " runs past the end of the file or has a bad count";
      return result;
    }
  }
  const uint8_t endMarker = in.U8();
  if (in.Failed()) {
    result.status = CommonEventStatus::Refused;
    result.damage = "the file ends before its end marker";
    return result;
  }
  // A wrong end marker is also refused without a damage text, keeping every record read.
  if (endMarker != kSectionMarker) {
    result.status = CommonEventStatus::Refused;
    return result;
  }
  // The check runs over the header-less span up to the end marker, so bytes after the marker are
  // not covered.
  if (AnySeed(header) && !ScrambleBlock(kCommonEventPath, buffer, kHeaderBytes, in.Position(), {},
                                        ChecksumMode::Verify, checksum, reporter)) {
    result.status = CommonEventStatus::Tampered;
  }
  return result;
}

CommonEventStatus LoadCommonEvents(Runtime& rt) {
  // The list is cleared first, so a missing file leaves an empty list. A refused parse leaves only
  // the records it completed.
  rt.commonEvents = CommonEventList{};
  auto file = rt.files.Read(kCommonEventPath);
  if (!file) {
    if (rt.reporter) {
      rt.reporter->MessageBox(LANTERN_SJIS("読み込みエラー"), LANTERN_SJIS("コモンイベントデータの読み込みに失敗しました"));
    }
    return CommonEventStatus::Refused;
  }
  CommonEventParse parse = ParseCommonEvents(*file, rt.commonEvents, rt.reporter);
  // Only damage raises this box. A wrong marker stays silent here.
  if (!parse.damage.empty() && rt.reporter) {
    // A damaged file gets the load-failure box; play goes on with the
    // records that were read completely.
    rt.reporter->MessageBox(LANTERN_SJIS("読み込みエラー"), LANTERN_SJIS("コモンイベントデータの読み込みに失敗しました"));
  }
  // Tampered is returned to the caller, which must end the process.
  return parse.status;
}

std::vector<uint8_t> WriteCommonEvents(const CommonEventList& list) {
  ByteWriter w;
  w.Raw(list.header);
  w.U8(kSectionMarker);
  // The record count is the list's own size, not a stored count.
  w.I32(list.Count());
  for (int32_t i = 0; i < list.Count(); ++i) WriteRecord(w, list.events[static_cast<size_t>(i)], i);
  w.U8(kSectionMarker);
  std::vector<uint8_t> bytes = w.Take();
  // Without seeds, the bytes stay plain and header byte 2 is written as stored.
  if (AnySeed(list.header)) {
    // The checksum byte is the sum of every byte after the header. It is taken on the plain bytes,
    // before scrambling.
    bytes[2] = ByteSum(std::span<const uint8_t>(bytes).subspan(kHeaderBytes));
    const uint8_t seeds[3] = {list.header[0], list.header[3], list.header[9]};
    uint8_t checksum = bytes[2];
    ScrambleBlock(kCommonEventPath, bytes, kHeaderBytes, bytes.size(), seeds, ChecksumMode::None, checksum, nullptr);
  }
  return bytes;
}

}  // namespace lantern
