// Reading and writing single database cells, entry counts, initial values
// and entry display names.
#include <algorithm>

#include "data/database.h"
#include "data/game_text_format.h"
#include "platform/reporter.h"
#include "platform/text.h"

namespace lantern {

namespace {

constexpr int kNumberKind = 1;
constexpr int kTextKind = 2;

// Code 2003 gives kind 2 (text) and slot 3; code 1000 gives kind 1, slot 0.
int Kind(int32_t code) { return code / 1000; }
int Slot(int32_t code) { return code % 1000; }

void Notice(DbErrors& errors, const std::string& line1, std::string_view line2 = {}) {
  if (errors.reporter) errors.reporter->ErrorNotice(line1, line2);
}

// A function-local static, so every caller gets a reference to the same string.
const std::string& ErrorText() {
  static const std::string kError = "<<ERROR>>";
  return kError;
}

bool HasType(const Database& db, int32_t type) { return type >= 0 && static_cast<size_t>(type) < db.types.size(); }

// A negative type turns into a huge size_t and so also fails the size test; a field past the
// stored initial values yields 0.
int32_t InitialValue(const Database& db, int32_t type, int32_t field) {
  if (field < 0 || static_cast<size_t>(type) >= db.definitions.size()) return 0;
  const auto& initial = db.definitions[type].fieldInitialValues;
  return static_cast<size_t>(field) < initial.size() ? initial[field] : 0;
}

std::string EntryNameAt(const Database& db, int32_t type, int32_t entry, int depth);

}  // namespace

// Only rebuilds storage whose slot count changed, and it keeps slots by position, not by field
// code. Example: 2 entries going from 2 to 3 number slots turns [a,b,c,d] into [a,b,0,c,d,0];
// going down to 1 slot keeps [a,c].
void TypeData::ReshapeSlots() {
  int32_t newNumbers = 0, newTexts = 0;
  for (int32_t code : fieldCodes) {
    if (Kind(code) == kNumberKind) ++newNumbers;
    else if (Kind(code) == kTextKind) ++newTexts;
  }
  if (newNumbers != numberSlots) {
    std::vector<int32_t> next(static_cast<size_t>(entryCount) * newNumbers, 0);
    int32_t keep = std::min(numberSlots, newNumbers);
    for (int32_t e = 0; e < entryCount; ++e)
      std::copy_n(numbers.begin() + static_cast<size_t>(e) * numberSlots, keep,
                  next.begin() + static_cast<size_t>(e) * newNumbers);
    numbers = std::move(next);
    numberSlots = newNumbers;
  }
  if (newTexts != textSlots) {
    TextCells next;
    next.reserve(static_cast<size_t>(entryCount) * newTexts);
    int32_t keep = std::min(textSlots, newTexts);
    for (int32_t e = 0; e < entryCount; ++e)
      for (int32_t s = 0; s < newTexts; ++s)
        next.push_back(s < keep ? texts[static_cast<size_t>(e) * textSlots + s] : std::string_view());
    texts = std::move(next);
    textSlots = newTexts;
  }
}

// Types and definitions each get one element, so index 0 of both refer to the same type.
Database::Database() {
  TypeData data;
  data.fieldCodes = {2000};
  data.textSlots = 1;
  data.entryCount = 1;
  data.texts = {std::string_view()};
  types.push_back(std::move(data));

  TypeDefinition def;
  def.entryNames = {std::string()};
  def.fieldNames = {std::string()};
  def.fieldSettingTexts = {std::string()};
  def.fieldTextLists = {{}};
  def.fieldNumberLists = {{}};
  def.fieldInitialValues = {0};
  definitions.push_back(std::move(def));
}

int32_t TypeCount(const Database& db) { return static_cast<int32_t>(db.types.size()); }

// A type with zero entries reports −1, the same as a type that does not exist.
int32_t EntryCount(const Database& db, int32_t type) {
  if (!HasType(db, type)) return -1;
  int32_t n = db.types[type].entryCount;
  return n > 0 ? n : -1;
}

int32_t FieldCount(const Database& db, int32_t type) {
  if (!HasType(db, type)) return -1;
  return static_cast<int32_t>(db.types[type].fieldCodes.size());
}

// Checks go in order: missing type gives 0, missing entry gives the field's initial value (both
// with the notice and readError), then the silent cases below.
int32_t GetNumber(const Database& db, int32_t type, int32_t entry, int32_t field, DbErrors& errors) {
  if (!HasType(db, type)) [[unlikely]] {
    Notice(errors, FormatGameText(LANTERN_SJIS("エラー：存在しないタイプ番号 %d を読みに行っています"), type));
    errors.readError = 1;
    return 0;
  }
  const TypeData& t = db.types[type];
  if (entry < 0 || entry >= t.entryCount) [[unlikely]] {
    Notice(errors,
           FormatGameText(LANTERN_SJIS("エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"), type, entry));
    errors.readError = 1;
    return InitialValue(db, type, field);
  }
  // An out-of-range field returns −1 with no notice and no readError.
  if (field < 0 || static_cast<size_t>(field) >= t.fieldCodes.size()) return -1;
  int32_t code = t.fieldCodes[field];
  // A text field or a field with no storage reads as 0.
  if (Kind(code) != kNumberKind) return 0;
  int32_t slot = Slot(code);
  // Example: code 1005 when the type has only 3 number slots.
  if (slot >= t.numberSlots) [[unlikely]] return -1;  // a slot the entries do not have: as a missing field
  return t.numbers[static_cast<size_t>(entry) * t.numberSlots + slot];
}

// Unlike GetNumber, every failure here returns "<<ERROR>>"; only a missing type, entry or field
// raises readError.
std::string GetText(const Database& db, int32_t type, int32_t entry, int32_t field, DbErrors& errors) {
  if (!HasType(db, type)) {
    Notice(errors, LANTERN_SJIS("エラー：存在しないタイプ番号を読みに行っています"));
    errors.readError = 1;
    return ErrorText();
  }
  const TypeData& t = db.types[type];
  if (entry < 0 || entry >= t.entryCount) {
    Notice(errors, LANTERN_SJIS("エラー：存在しないデータ番号を読みに行っています"));
    errors.readError = 1;
    return ErrorText();
  }
  int32_t fieldCount = static_cast<int32_t>(t.fieldCodes.size());
  // The second line of the notice names the type, entry, field and the field count as Max.
  auto missingField = [&] {
    Notice(errors, LANTERN_SJIS("エラー：存在しない内容番号を読みに行っています"),
           FormatGameText(LANTERN_SJIS("Type%d ﾃﾞｰﾀ番号%d 内容%d(Max%d)"), type, entry, field, fieldCount));
    errors.readError = 1;
    return ErrorText();
  };
  if (field >= fieldCount) return missingField();
  // A negative field or a non-text field returns the error text silently.
  if (field < 0 || Kind(t.fieldCodes[field]) != kTextKind) return ErrorText();
  int32_t slot = Slot(t.fieldCodes[field]);
  if (slot >= t.textSlots) return missingField();  // a slot the entries do not have
  return std::string(t.texts[static_cast<size_t>(entry) * t.textSlots + slot]);
}

namespace {

// The slot of a cell of kind `kind`, or −1 when there is none.
int32_t CellSlot(const Database& db, int32_t type, int32_t entry, int32_t field, int kind, int32_t slots) {
  // Checks the type, entry, field, kind and slot range, so callers can index storage directly when
  // the result is 0 or more.
  if (!HasType(db, type)) return -1;
  const TypeData& t = db.types[type];
  if (entry < 0 || entry >= t.entryCount || field < 0 || static_cast<size_t>(field) >= t.fieldCodes.size()) return -1;
  int32_t code = t.fieldCodes[field];
  if (Kind(code) != kind || Slot(code) >= slots) return -1;
  return Slot(code);
}

}  // namespace

bool SetNumber(Database& db, int32_t type, int32_t entry, int32_t field, int32_t value) {
  // The type is checked first because `t` must refer to a valid element before its slot count is
  // passed to CellSlot.
  if (!HasType(db, type)) return false;
  TypeData& t = db.types[type];
  int32_t slot = CellSlot(db, type, entry, field, kNumberKind, t.numberSlots);
  if (slot < 0) return false;
  t.numbers[static_cast<size_t>(entry) * t.numberSlots + slot] = value;
  return true;
}

bool SetText(Database& db, int32_t type, int32_t entry, int32_t field, std::string_view text) {
  if (!HasType(db, type)) return false;
  TypeData& t = db.types[type];
  int32_t slot = CellSlot(db, type, entry, field, kTextKind, t.textSlots);
  if (slot < 0) return false;
  // The result is whatever TextCells::Set reports.
  return t.texts.Set(static_cast<size_t>(entry) * t.textSlots + slot, text);
}

namespace {

// Sets every number field of the entry to its initial value (0 when the
// definition has none), over all fields of the type.
void ApplyInitialValues(Database& db, int32_t type, int32_t entry) {
  // Goes through SetNumber, so fields whose slot lies past numberSlots are skipped without a
  // notice.
  const TypeData& t = db.types[type];
  for (size_t k = 0; k < t.fieldCodes.size(); ++k) {
    if (Kind(t.fieldCodes[k]) == kNumberKind)
      SetNumber(db, type, entry, static_cast<int32_t>(k), InitialValue(db, type, static_cast<int32_t>(k)));
  }
}

}  // namespace

void SetEntryCount(Database& db, int32_t type, int32_t count, DbErrors& errors, std::string_view locationLine) {
  if (!HasType(db, type)) {
    Notice(errors,
           FormatGameText(LANTERN_SJIS("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), type),
           locationLine);
    return;
  }
  // A negative count becomes 0; larger counts are capped at kMaxDatabaseEntries.
  count = std::clamp(count, 0, kMaxDatabaseEntries);
  TypeData& t = db.types[type];
  int32_t old = t.entryCount;
  // Resizing keeps the existing entries' values; new slots start at 0 and empty.
  t.numbers.resize(static_cast<size_t>(count) * t.numberSlots, 0);
  t.texts.resize(static_cast<size_t>(count) * t.textSlots);
  t.entryCount = count;
  if (db.keepEntryNamesInStep && static_cast<size_t>(type) < db.definitions.size()) {
    auto& names = db.definitions[type].entryNames;
    // The names grow by the number of added entries, not up to `count`. Example: old 3, new 5, 3
    // names → 5 names. When shrinking, the names are cut to at most `count`.
    if (count > old) names.resize(names.size() + static_cast<size_t>(count - old));
    else names.resize(std::min(names.size(), static_cast<size_t>(count)));
  }
  // Only the added entries get initial values; when shrinking, this loop does not run.
  for (int32_t e = old; e < count; ++e) ApplyInitialValues(db, type, e);
}

void InitEntry(Database& db, int32_t type, int32_t entry, DbErrors& errors) {
  if (!HasType(db, type)) {
    Notice(errors, FormatGameText(LANTERN_SJIS("DB初期化:初期化しようとしたタイプ番号%dがありません"), type));
    return;
  }
  TypeData& t = db.types[type];
  // An entry that does not exist is ignored without a notice.
  if (entry < 0 || entry >= t.entryCount) return;
  // Slots are cleared first, then ApplyInitialValues sets the fields that have initial values.
  std::fill_n(t.numbers.begin() + static_cast<size_t>(entry) * t.numberSlots, t.numberSlots, 0);
  for (int32_t s = 0; s < t.textSlots; ++s) t.texts.Set(static_cast<size_t>(entry) * t.textSlots + s, {});
  ApplyInitialValues(db, type, entry);
}

namespace {

// Each link hop adds one to the depth, so a chain of links that names itself gives ×NoData after 8
// hops.
constexpr int kMaxLinkDepth = 8;  // links may name each other; stop a cycle

const std::string& NoData() { return LANTERN_SJIS("×NoData"); }

bool HasEntryName(const Database& db, int32_t type, int32_t entry) {
  return type >= 0 && static_cast<size_t>(type) < db.definitions.size() && entry >= 0 &&
         static_cast<size_t>(entry) < db.definitions[type].entryNames.size();
}

int32_t ModeOf(const Database& db, int32_t type) { return HasType(db, type) ? db.types[type].entryNameMode : 0; }

// The entry must have a definition name in every mode, even in modes that take the name from
// elsewhere.
std::string EntryNameAt(const Database& db, int32_t type, int32_t entry, int depth) {
  if (!HasEntryName(db, type, entry)) return NoData();
  int32_t mode = ModeOf(db, type);
  // Mode 0 uses the name from the definition.
  if (mode == 0) return db.definitions[type].entryNames[entry];
  if (mode == 1) {
    const TypeData& t = db.types[type];
    // Mode 1 uses the entry's first text slot; the entryCount check is needed because the name
    // list can be longer than the entries.
    if (entry < t.entryCount && t.textSlots > 0) return std::string(t.texts[static_cast<size_t>(entry) * t.textSlots]);
    return {};
  }
  if (mode == 2) {
    // Mode 2 walks back past earlier mode-2 types. Example: if type 5 and type 4 are mode 2 and
    // type 3 is mode 0, then k becomes 2 and type 3's name for the same entry is used.
    int32_t k = 1;
    while (type - k >= 0 && ModeOf(db, type - k) == 2) ++k;
    if (type - k < 0 || !HasEntryName(db, type - k, entry)) return NoData();
    return EntryNameAt(db, type - k, entry, depth);
  }
  if (mode >= 10000 && mode <= 39999) {
    // Example: mode 21234 picks links[1] and type 1234.
    const Database* linked = db.links[mode / 10000 - 1];
    int32_t linkedType = mode % 10000;
    if (!linked || depth >= kMaxLinkDepth || !HasEntryName(*linked, linkedType, entry)) return NoData();
    return EntryNameAt(*linked, linkedType, entry, depth + 1);
  }
  // Any other mode gives an empty name.
  return {};
}

}  // namespace

std::string EntryName(const Database& db, int32_t type, int32_t entry) { return EntryNameAt(db, type, entry, 0); }

}  // namespace lantern
