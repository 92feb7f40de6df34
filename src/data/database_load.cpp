// Loading the databases at start-up and restoring the changeable one from a
// save, with the messages and outcomes the game expects.
#include <string>

#include "data/byte_reader.h"
#include "data/database_io.h"
#include "data/game_text_format.h"
#include "platform/files.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {

namespace {

// Shows the missing-file message box with the path, then asks for exit status 1.
LoadResult MissingFile(Reporter& reporter, const std::string& path) {
  reporter.MessageBox(
      LANTERN_SJIS("読み込みエラー"),
      FormatGameText(LANTERN_SJIS("データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください"),
                     path.c_str()));
  return LoadResult::FatalExit(1);
}

// Shows the damaged-database box and refuses the load without exiting.
LoadResult DamagedFile(Reporter& reporter, std::string_view stem) {
  reporter.MessageBox("MsgBox", FormatGameText(LANTERN_SJIS("データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。"),
                                               std::string(stem).c_str()));
  return LoadResult::Refusal();
}

// Reads `Data\<stem>.project` into the definitions.
LoadResult LoadProject(DatabaseSet& set, Database& db, std::string_view stem, const FileLayer& files,
                       Reporter& reporter) {
  std::string path = "Data\\" + std::string(stem) + ".project";
  std::optional<std::vector<uint8_t>> bytes = files.Read(path);
  if (!bytes) return MissingFile(reporter, path);
  // Uses set.projectLayout, which the `.dat` read has just set, so the `.dat` must be read before
  // the `.project`.
  if (!ReadDatabaseProject(*bytes, db, set.projectLayout)) return DamagedFile(reporter, stem);
  return LoadResult::Success();
}

}  // namespace

void ResetDatabase(DatabaseSet& set, Database& db) {
  db = Database{};
  set.projectLayout = 0xC1;
}

LoadResult LoadDatabase(DatabaseSet& set, Database& db, std::string_view stem, const FileLayer& files,
                        Reporter& reporter) {
  std::string path = "Data\\" + std::string(stem) + ".dat";
  std::optional<std::vector<uint8_t>> bytes = files.Read(path);
  if (!bytes) return MissingFile(reporter, path);
  // No DatFileInfo is passed, so the header and markers are not kept.
  switch (ReadDatabaseDat(*bytes, db, set.projectLayout, nullptr, path, &reporter)) {
    case DatStatus::Ok: break;
    case DatStatus::BadVersion: return LoadResult::Refusal();
    case DatStatus::BadEndMarker:
    case DatStatus::Damaged: return DamagedFile(reporter, stem);
    // The reader has already shown the checksum notice, so only the exit is returned here.
    case DatStatus::ChecksumFailed: return LoadResult::FatalExit(1);
  }
  // Frees the `.dat` buffer before the `.project` is read.
  bytes.reset();
  return LoadProject(set, db, stem, files, reporter);
}

LoadResult RestoreChangeableDatabase(DatabaseSet& set, ByteReader& cursor, const FileLayer& files,
                                     Reporter& reporter) {
  Database& db = set.changeable;
  // The lead byte is skipped.
  cursor.U8();
  // Each type section is taken to need at least 8 bytes, which bounds the count by the data left.
  int32_t count = cursor.Count(kMaxDatabaseTypes, 8);
  // Every type is replaced, so nothing from the previous changeable database remains.
  db.types.assign(static_cast<size_t>(count), TypeData{});
  int64_t entries = 0;
  for (TypeData& type : db.types) {
    // A failed section leaves its mark in the cursor's flag, which the caller inspects.
    ReadTypeSection(cursor, type, kDatMaxString);
    entries += type.entryCount;
    // A running total across all types: the type that pushes the total past
    // kMaxDatabaseEntriesTotal is emptied.
    if (entries > kMaxDatabaseEntriesTotal) {
      // Too many entries for a real game: drop them and mark the block short.
      type = TypeData{};
      cursor.Fail();
    }
  }
  // Definitions are read again from the changeable database's `.project` using the current project
  // layout.
  return LoadProject(set, db, kChangeableDatabaseStem, files, reporter);
}

}  // namespace lantern
