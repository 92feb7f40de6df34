// The byte layouts of the database files, for the loader, the writers used by
// tools and tests, and the save file's changeable-database block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/database.h"

namespace lantern {

class ByteReader;
class ByteWriter;
class Reporter;

// What a `.dat` file holds besides the types.
struct DatFileInfo {
  // Header bytes: seeds at 0, 3 and 9, checksum byte at 2, the rest kept as
  // they are. All seeds 0: the body is plain and no checksum is used.
  std::array<uint8_t, 10> header = {};
  uint8_t versionMarker = 0xC1;
  uint8_t endMarker = 0xC1;

  std::array<uint8_t, 3> Seeds() const { return {header[0], header[3], header[9]}; }
};

inline constexpr int32_t kDatMaxString = 2000;
inline constexpr int32_t kProjectMaxString = 2048;
inline constexpr int32_t kMaxSettingBytes = 100;

enum class DatStatus {
  Ok,
  BadVersion,      // the version marker is not 0xC0/0xC1: nothing was read
  BadEndMarker,    // the types were read, the end marker is wrong
  Damaged,         // the file ends early or a count/length is out of range
  ChecksumFailed,  // the notice was shown
};

// Reads a whole `.dat` file into `db.types`; `bytes` is unscrambled in place.
// `projectLayout` receives the version marker (0xC0 when it is wrong).
// Types fully read before damage or a bad end marker stay.
DatStatus ReadDatabaseDat(std::span<uint8_t> bytes, Database& db, uint8_t& projectLayout, DatFileInfo* info,
                          std::string_view displayName, Reporter* reporter);

// Reads a whole `.project` file into `db.definitions`; false when it is
// damaged (definitions fully read before stay).
bool ReadDatabaseProject(std::span<const uint8_t> bytes, Database& db, uint8_t projectLayout);

// One type's section, as in the `.dat` file and the save file; false (and
// the reader's error flag) when it does not fit.
bool ReadTypeSection(ByteReader& in, TypeData& type, int32_t maxString);
void WriteTypeSection(ByteWriter& out, const TypeData& type);

// The `.dat` file of `db`: scrambled when a seed is non-zero, with its
// checksum byte.
std::vector<uint8_t> WriteDatabaseDat(const Database& db, const DatFileInfo& info);
// The `.project` file of `db`, with the extended per-field section when
// `projectLayout` is 0xC1.
std::vector<uint8_t> WriteDatabaseProject(const Database& db, uint8_t projectLayout);

// The changeable database's block of a save file: one lead byte, the type
// count, the type sections (RestoreChangeableDatabase reads it).
void WriteChangeableBlock(ByteWriter& out, const Database& db, uint8_t leadByte = 0);

}  // namespace lantern
