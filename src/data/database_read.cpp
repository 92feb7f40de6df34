// Reading the `.dat` and `.project` files and the save file's
// changeable-database block. Every count and length is checked against the
// rest of the buffer, so a damaged file is refused instead of trusted.
#include <algorithm>
#include <climits>

#include "data/byte_reader.h"
#include "data/database_io.h"
#include "data/scramble.h"

namespace lantern {

namespace {

constexpr uint8_t kMarkerOld = 0xC0;
constexpr uint8_t kMarkerNew = 0xC1;

bool IsMarker(uint8_t b) { return b == kMarkerOld || b == kMarkerNew; }

bool ReadStrings(ByteReader& in, std::vector<std::string>& out, int32_t count, int32_t maxString) {
  out.clear();
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (!in.StringAppend(maxString, out)) return false;
  return true;
}

bool ReadDefinition(ByteReader& in, TypeDefinition& def, uint8_t projectLayout) {
  constexpr int32_t kMax = kProjectMaxString;
  if (!in.StringInto(kMax, def.name)) return false;
  int32_t fields = in.Count(kMaxDatabaseFields, 4);
  if (in.Failed() || !ReadStrings(in, def.fieldNames, fields, kMax)) return false;
  int32_t entries = in.Count(kMaxDatabaseEntries, 4);
  if (in.Failed() || !ReadStrings(in, def.entryNames, entries, kMax)) return false;
  if (!in.StringInto(kMax, def.memo)) return false;

  def.fieldSettingTexts.resize(fields);
  def.fieldTextLists.resize(fields);
  def.fieldNumberLists.resize(fields);
  def.fieldInitialValues.resize(fields);
  if (projectLayout != kMarkerNew) return true;

  auto& counts = def.extendedCounts;
  counts[0] = in.Count(kMaxSettingBytes, 1);
  for (int32_t i = 0; i < counts[0]; ++i) def.fieldSettingBytes[i] = in.U8();
  counts[1] = in.Count(fields, 4);
  for (int32_t i = 0; i < counts[1]; ++i)
    if (!in.StringInto(kMax, def.fieldSettingTexts[i])) return false;
  counts[2] = in.Count(fields, 4);
  for (int32_t i = 0; i < counts[2]; ++i) {
    int32_t k = in.Count(INT32_MAX, 4);
    if (in.Failed() || !ReadStrings(in, def.fieldTextLists[i], k, kMax)) return false;
  }
  counts[3] = in.Count(fields, 4);
  for (int32_t i = 0; i < counts[3]; ++i) {
    int32_t k = in.Count(INT32_MAX, 4);
    auto& list = def.fieldNumberLists[i];
    list.resize(static_cast<size_t>(k));
    for (auto& v : list) v = in.I32();
  }
  counts[4] = in.Count(fields, 4);
  for (int32_t i = 0; i < counts[4]; ++i) def.fieldInitialValues[i] = in.I32();
  return in.Good();
}

}  // namespace

bool ReadTypeSection(ByteReader& in, TypeData& type, int32_t maxString) {
  int32_t head = in.I32();
  int32_t fields = head;
  if (head <= -2) {
    type.head = DatHead::WithMode;
    type.entryNameMode = in.I32();
  } else if (head == -1) {
    type.head = DatHead::MinusOne;
  } else {
    type.head = DatHead::FieldCount;
  }
  if (head < 0) {
    type.layoutMarker = head;
    fields = in.Count(kMaxDatabaseFields, 4);
  } else if (head > kMaxDatabaseFields || static_cast<size_t>(head) > in.Remaining() / 4) {
    in.Fail();
  }
  if (in.Failed()) return false;

  type.fieldCodes.resize(static_cast<size_t>(fields));
  type.numberSlots = type.textSlots = 0;
  for (int32_t& code : type.fieldCodes) {
    code = in.I32();
    if (code / 1000 == 1) ++type.numberSlots;
    else if (code / 1000 == 2) ++type.textSlots;
  }
  // Each entry takes at least 4 bytes per slot; entries without slots take none.
  size_t entryBytes = 4 * (static_cast<size_t>(type.numberSlots) + type.textSlots);
  int32_t entries = in.Count(kMaxDatabaseEntries, entryBytes);
  if (in.Failed()) return false;
  type.entryCount = entries;
  type.numbers.resize(static_cast<size_t>(entries) * type.numberSlots);
  type.texts.clear();
  if (entryBytes == 0) return true;  // entries without slots hold nothing to read
  // The hot loop of loading a database: a million cells are common. The
  // position and the text run live in locals rather than in the reader and
  // the cells, whose fields the compiler would reload after every copy.
  const uint8_t* const begin = in.Bytes().data();
  const uint8_t* const end = begin + in.Size();
  const uint8_t* p = begin + in.Position();
  // Texts take at least their 4-byte length each; most are short.
  const size_t cells = static_cast<size_t>(entries) * type.textSlots;
  TextCells::Run run = type.texts.StartRun(cells, std::min(in.Remaining(), 12 * cells));
  int32_t* number = type.numbers.data();
  const size_t numberBytes = 4 * static_cast<size_t>(type.numberSlots);
  bool ok = true;
  for (int32_t e = 0; ok && e < entries; ++e) {
    // An entry's numbers lie together: one bounds check for all of them.
    if (numberBytes > static_cast<size_t>(end - p)) {
      ok = false;
      break;
    }
    for (int32_t i = 0; i < type.numberSlots; ++i, p += 4) *number++ = static_cast<int32_t>(LoadLe32(p));
    for (int32_t i = 0; i < type.textSlots; ++i) {
      std::string_view text;
      if (!ParseStoredString(p, end, maxString, text)) {
        ok = false;
        break;
      }
      if (!run.Add(text)) {
        run = type.texts.ContinueRun(run, text.size());
        if (!run.Add(text)) {  // past 4 GiB of text
          ok = false;
          break;
        }
      }
    }
  }
  type.texts.EndRun(run);
  in.Seek(static_cast<size_t>(p - begin));
  if (!ok) {
    in.Fail();
    // Keep the slot storage whole so that the type stays safe to use.
    type.texts.resize(cells);
  }
  return in.Good();
}

DatStatus ReadDatabaseDat(std::span<uint8_t> bytes, Database& db, uint8_t& projectLayout, DatFileInfo* info,
                          std::string_view displayName, Reporter* reporter) {
  DatFileInfo header;
  for (size_t i = 0; i < header.header.size() && i < bytes.size(); ++i) header.header[i] = bytes[i];
  auto seeds = header.Seeds();
  // The sum of the plain block comes from the same sweep that unscrambles it.
  const uint8_t plainSum = UnscrambleBlockSummed(bytes, 10, bytes.size(), seeds);

  projectLayout = kMarkerOld;
  if (bytes.size() <= 10) return DatStatus::Damaged;
  header.versionMarker = bytes[10];
  if (!IsMarker(header.versionMarker)) return DatStatus::BadVersion;
  projectLayout = header.versionMarker;

  ByteReader in(bytes, 11);
  int32_t count = in.Count(kMaxDatabaseTypes, 8);  // a section is at least a head and an entry count
  if (in.Failed()) return DatStatus::Damaged;
  db.types.assign(static_cast<size_t>(count), TypeData{});
  int64_t entries = 0;
  for (TypeData& type : db.types) {
    TypeData read;
    if (!ReadTypeSection(in, read, kDatMaxString)) return DatStatus::Damaged;
    entries += read.entryCount;
    if (entries > kMaxDatabaseEntriesTotal) return DatStatus::Damaged;
    type = std::move(read);
  }
  header.endMarker = in.U8();
  if (in.Failed()) return DatStatus::Damaged;
  if (info) *info = header;
  if (!IsMarker(header.endMarker)) return DatStatus::BadEndMarker;

  // The checksum covers the block up to the end marker; bytes after it
  // (rarely any) are taken back out of the sum.
  if ((seeds[0] || seeds[1] || seeds[2]) &&
      static_cast<uint8_t>(plainSum - ByteSum(std::span<const uint8_t>(bytes).subspan(in.Position()))) !=
          header.header[2]) {
    ReportDamagedBlock(displayName, reporter);
    return DatStatus::ChecksumFailed;
  }
  return DatStatus::Ok;
}

bool ReadDatabaseProject(std::span<const uint8_t> bytes, Database& db, uint8_t projectLayout) {
  ByteReader in(bytes);
  int32_t count = in.Count(kMaxDatabaseTypes, 16);  // name, two counts and memo take at least 16 bytes
  if (in.Failed()) return false;
  db.definitions.assign(static_cast<size_t>(count), TypeDefinition{});
  for (TypeDefinition& def : db.definitions) {
    TypeDefinition read;
    if (!ReadDefinition(in, read, projectLayout)) return false;
    def = std::move(read);
  }
  return true;
}

}  // namespace lantern
