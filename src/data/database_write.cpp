// Writing the `.dat` and `.project` files and the save file's
// changeable-database block: the exact inverse of the readers.
#include <algorithm>

#include "data/byte_writer.h"
#include "data/database_io.h"
#include "data/scramble.h"

namespace lantern {

// Mirrors ReadTypeSection: head, field codes, entry count, then each entry's numbers followed by
// its texts. The reader recounts numberSlots and textSlots from the 1xxx and 2xxx field codes, so
// those counts must agree with fieldCodes or the bytes will not read back.
void WriteTypeSection(ByteWriter& out, const TypeData& type) {
  int32_t fields = static_cast<int32_t>(type.fieldCodes.size());
  switch (type.head) {
    // The reader takes a non-negative head as the field count itself.
    case DatHead::FieldCount: out.I32(fields); break;
    case DatHead::MinusOne:
      out.I32(-1);
      out.I32(fields);
      break;
    case DatHead::WithMode:
      // The reader maps any head of -2 or less to WithMode, so a layoutMarker of -1 or 0 is
      // written as -2 to keep the same head form on reading.
      out.I32(std::min(type.layoutMarker, -2));
      out.I32(type.entryNameMode);
      out.I32(fields);
      break;
  }
  for (int32_t code : type.fieldCodes) out.I32(code);
  out.I32(type.entryCount);
  for (int32_t e = 0; e < type.entryCount; ++e) {
    // Cells are stored flat by entry: slot i of entry e is at e × slots + i, the layout
    // ReadTypeSection fills.
    for (int32_t i = 0; i < type.numberSlots; ++i) out.I32(type.numbers[static_cast<size_t>(e) * type.numberSlots + i]);
    for (int32_t i = 0; i < type.textSlots; ++i) out.String(type.texts[static_cast<size_t>(e) * type.textSlots + i]);
  }
}

// Layout: the 10 header bytes, the version marker at offset 10, and the type count at 11, where
// ReadDatabaseDat starts its reader.
std::vector<uint8_t> WriteDatabaseDat(const Database& db, const DatFileInfo& info) {
  ByteWriter out;
  out.Raw(info.header);
  out.U8(info.versionMarker);
  out.I32(static_cast<int32_t>(db.types.size()));
  for (const TypeData& type : db.types) WriteTypeSection(out, type);
  out.U8(info.endMarker);
  std::vector<uint8_t> bytes = out.Take();
  auto seeds = info.Seeds();
  // With all three seeds zero the body stays plain and header byte 2 keeps its value; the reader
  // skips the checksum check in that case too.
  if (seeds[0] || seeds[1] || seeds[2]) {
    // The checksum covers the plain bytes from the version marker through the
    // end marker; the scrambling covers everything after the header.
    bytes[2] = ByteSum(std::span(bytes).subspan(10));
    uint8_t unused = 0;
    // ChecksumMode::None neither stores nor compares a sum, so `unused` only fills the parameter.
    ScrambleBlock({}, bytes, 10, bytes.size(), seeds, ChecksumMode::None, unused, nullptr);
  }
  return bytes;
}

namespace {

void WriteStrings(ByteWriter& out, const std::vector<std::string>& list) {
  out.I32(static_cast<int32_t>(list.size()));
  for (const auto& s : list) out.String(s);
}

// How many leading elements of an extended list are written: what was read,
// or every field (setting bytes: at most 100) for a definition made in code.
int32_t ExtendedCount(const TypeDefinition& def, int which, size_t available) {
  int32_t fields = static_cast<int32_t>(def.fieldNames.size());
  // A negative count means the definition was not read from a file. Example: five field names,
  // count -1 and only three text lists gives 3, so indexing never goes past the vector.
  int32_t n = def.extendedCounts[which] >= 0 ? def.extendedCounts[which] : fields;
  if (which == 0) n = std::min(n, kMaxSettingBytes);
  return std::min(n, static_cast<int32_t>(available));
}

void WriteDefinition(ByteWriter& out, const TypeDefinition& def, uint8_t projectLayout) {
  out.String(def.name);
  WriteStrings(out, def.fieldNames);
  WriteStrings(out, def.entryNames);
  out.String(def.memo);
  // 0xC1 is the newer layout marker; only that layout carries the extended per-field lists.
  if (projectLayout != 0xC1) return;
  int32_t n = ExtendedCount(def, 0, def.fieldSettingBytes.size());
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) out.U8(def.fieldSettingBytes[i]);
  n = ExtendedCount(def, 1, def.fieldSettingTexts.size());
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) out.String(def.fieldSettingTexts[i]);
  n = ExtendedCount(def, 2, def.fieldTextLists.size());
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) WriteStrings(out, def.fieldTextLists[i]);
  n = ExtendedCount(def, 3, def.fieldNumberLists.size());
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) {
    // Each number list carries its own length, which the reader reads before the values.
    out.I32(static_cast<int32_t>(def.fieldNumberLists[i].size()));
    for (int32_t v : def.fieldNumberLists[i]) out.I32(v);
  }
  n = ExtendedCount(def, 4, def.fieldInitialValues.size());
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) out.I32(def.fieldInitialValues[i]);
}

}  // namespace

std::vector<uint8_t> WriteDatabaseProject(const Database& db, uint8_t projectLayout) {
  ByteWriter out;
  out.I32(static_cast<int32_t>(db.definitions.size()));
  for (const TypeDefinition& def : db.definitions) WriteDefinition(out, def, projectLayout);
  return out.Take();
}

// Uses the same section encoding as the .dat body, behind a lead byte, with no header, end marker,
// checksum or scrambling.
void WriteChangeableBlock(ByteWriter& out, const Database& db, uint8_t leadByte) {
  out.U8(leadByte);
  out.I32(static_cast<int32_t>(db.types.size()));
  for (const TypeData& type : db.types) WriteTypeSection(out, type);
}

}  // namespace lantern
