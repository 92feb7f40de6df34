// The three databases (user, changeable, system): their in-memory records,
// loading from the `.dat`/`.project` files, restoring the changeable one from
// a save, and the cell operations every other subsystem uses.
//
// Vocabulary: a database holds numbered types; a type holds numbered entries
// (データ番号) and numbered fields (内容番号). A field code is kind × 1000 +
// slot: kind 1 is a number field, kind 2 a text field, any other kind has no
// storage. Texts are Shift-JIS.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_status.h"
#include "data/text_cells.h"

namespace lantern {

class ByteReader;
class FileLayer;
class Reporter;

// How a type's section starts in the `.dat` file (kept so that a written file
// matches the one that was read).
enum class DatHead : int8_t {
  FieldCount,  // head ≥ 0 is the field count itself
  MinusOne,    // −1, then the field count
  WithMode,    // a marker ≤ −2, the naming mode, then the field count
};

// The values of one type. Entries are stored flat: entry e's number slots are
// numbers[e * numberSlots ...], its text slots texts[e * textSlots ...].
// Use the access functions below rather than indexing by hand.
struct TypeData {
  std::vector<int32_t> fieldCodes;  // one per field; its length is the field count
  int32_t numberSlots = 0;          // count of kind-1 codes
  int32_t textSlots = 0;            // count of kind-2 codes
  int32_t entryCount = 0;
  std::vector<int32_t> numbers;     // entryCount × numberSlots
  TextCells texts;                  // entryCount × textSlots
  int32_t layoutMarker = -2;        // the negative head read from the file
  int32_t entryNameMode = 0;        // see EntryName
  DatHead head = DatHead::WithMode;

  // Recounts numberSlots/textSlots from fieldCodes and resizes the slot
  // storage of every entry, keeping existing values.
  void ReshapeSlots();
};

// The definition of one type (from the `.project` file).
struct TypeDefinition {
  std::string name;
  std::string memo;
  std::vector<std::string> entryNames;
  std::vector<std::string> fieldNames;
  std::vector<uint8_t> fieldSettingBytes = std::vector<uint8_t>(100, 0);  // fixed room of 100
  std::vector<std::string> fieldSettingTexts;
  std::vector<std::vector<std::string>> fieldTextLists;
  std::vector<std::vector<int32_t>> fieldNumberLists;
  std::vector<int32_t> fieldInitialValues;
  // How many leading elements of the extended lists the file supplied
  // (setting bytes, setting texts, text lists, number lists, initial
  // values); −1 when the definition had no extended section.
  std::array<int32_t, 5> extendedCounts = {-1, -1, -1, -1, -1};
};

struct Database {
  // A fresh database holds exactly one type: one text field (code 2000), one
  // entry with one empty text, one empty entry name and field name.
  Database();

  bool keepEntryNamesInStep = true;   // SetEntryCount keeps entryNames in step
  std::vector<TypeData> types;        // its length is the type count
  std::vector<TypeDefinition> definitions;  // matched to `types` by index
  // Databases that naming modes 10000–39999 borrow names from; none by default.
  std::array<const Database*, 3> links = {nullptr, nullptr, nullptr};
};

// Where the access operations report: the error notice and the shared
// database read-error flag that the interpreter inspects after a command.
struct DbErrors {
  Reporter* reporter = nullptr;  // nullptr: notices are dropped
  int readError = 0;             // 0 or 1
};

// The three databases with the state they share.
struct DatabaseSet {
  Database user;
  Database changeable;
  Database system;
  // Which `.project` layout is read: 0xC1 reads the extended per-field
  // section, 0xC0 does not. Set by resetting a database (0xC1) and by
  // LoadDatabase (the version marker of the `.dat` file it reads).
  uint8_t projectLayout = 0xC1;
  DbErrors errors;
};

// Game paths of the three databases' stems.
inline constexpr std::string_view kUserDatabaseStem = "BasicData\\DataBase";
inline constexpr std::string_view kChangeableDatabaseStem = "BasicData\\CDataBase";
inline constexpr std::string_view kSystemDatabaseStem = "BasicData\\SysDataBase";

// ---- loading ---------------------------------------------------------------

// Replaces `db` by a fresh database and sets the project layout to 0xC1.
void ResetDatabase(DatabaseSet& set, Database& db);

// Reads `Data\<stem>.dat` and then `Data\<stem>.project` into `db` (which was
// just reset). Ok when both were read to the end; Refused when the `.dat`
// file was refused (bad version marker: silently; bad end marker or a damaged
// file: with the damaged-database message box); Fatal with exit status 1 when
// a file is missing or the checksum fails (the message was shown).
LoadResult LoadDatabase(DatabaseSet& set, Database& db, std::string_view stem, const FileLayer& files,
                        Reporter& reporter);

// Fills the changeable database from a save file's block at `cursor`
// (1 byte, the type count, the type sections), then re-reads
// `Data\BasicData\CDataBase.project`. A read past the end of the block raises
// the cursor's error flag; the caller inspects it. Fatal when the `.project`
// file is missing.
LoadResult RestoreChangeableDatabase(DatabaseSet& set, ByteReader& cursor, const FileLayer& files,
                                     Reporter& reporter);

// ---- runtime access --------------------------------------------------------
// Numbers are signed 32-bit. Reads of missing parts show the error notice,
// raise `errors.readError` and return a fallback; they never fail.

int32_t TypeCount(const Database& db);
// Entries of the type; −1 when the type does not exist or has no entries.
int32_t EntryCount(const Database& db, int32_t type);
// Fields of the type; −1 when the type does not exist.
int32_t FieldCount(const Database& db, int32_t type);

int32_t GetNumber(const Database& db, int32_t type, int32_t entry, int32_t field, DbErrors& errors);
std::string GetText(const Database& db, int32_t type, int32_t entry, int32_t field, DbErrors& errors);

// True when stored; false (nothing changed) when the cell is not a number
// (text) field or does not exist.
bool SetNumber(Database& db, int32_t type, int32_t entry, int32_t field, int32_t value);
bool SetText(Database& db, int32_t type, int32_t entry, int32_t field, std::string_view text);

// Bounds on what a database file (or a script) may ask for; a file beyond
// them is damaged (docs/limits.md). Entries without fields take no bytes in
// a file, so the file size alone does not bound them.
inline constexpr int32_t kMaxDatabaseTypes = 10000;
inline constexpr int32_t kMaxDatabaseFields = 10000;
inline constexpr int32_t kMaxDatabaseEntries = 100000;
/// Entries of all the types of one database together.
inline constexpr int64_t kMaxDatabaseEntriesTotal = 1000000;

// Grows or cuts the type to `count` entries (at most kMaxDatabaseEntries); new entries get the initial
// values of their number fields and empty texts. `locationLine` is the
// second line of the notice for a missing type (the interpreter's position).
void SetEntryCount(Database& db, int32_t type, int32_t count, DbErrors& errors, std::string_view locationLine = {});
// Returns the entry to its initial values.
void InitEntry(Database& db, int32_t type, int32_t entry, DbErrors& errors);
// The entry's display name by the type's naming mode.
std::string EntryName(const Database& db, int32_t type, int32_t entry);

}  // namespace lantern
