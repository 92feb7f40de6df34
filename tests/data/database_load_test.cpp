/*
 * Tests loading a database stored as a .dat file of type data and a .project file of type
 * definitions. The DatabaseLoad fixture writes both files into a temporary game folder, resets the
 * user database and calls LoadDatabase, so each load starts from the reset content. Round trips
 * check that types with different head forms, scrambled headers and both layout markers (0xC0,
 * 0xC1) read back as written and rewrite to the same bytes. Other tests patch checksums, markers,
 * counts and lengths, or cut files short. They then check whether the load was refused or fatal
 * and which box or notice the recording reporter got. The changeable database is restored from a
 * save block through a ByteReader cursor, which must stop exactly at the block's end and raise its
 * flag on short input.
 */
#include <gtest/gtest.h>

#include "data/byte_reader.h"
#include "data/byte_writer.h"
#include "data/database.h"
#include "data/database_io.h"
#include "data/scramble.h"
#include "data_fixtures.h"
#include "platform/text.h"
#include "support/recording_reporter.h"

namespace lantern {
namespace {

using testing::AddType;
using testing::EmptyDatabase;
using testing::RecordingReporter;
using testing::TempGame;
using testing::WriteDatabase;

// The tests mix this stem with the literal Data\\BasicData\\DataBase paths, for example writing
// through the stem and then overwriting the .project by path, so both must name the same files.
constexpr std::string_view kStem = kUserDatabaseStem;
// The single message box every damaged-file refusal must show; it is compared whole, so its line
// breaks and backslash path are part of the expectation.
const char* const kDamaged = "データベースファイル\nBasicData\\DataBaseが\n破損しているか、バージョンが古い可能性があります。";

// Types in every head form, codes without storage, a code whose slot is not
// its position, texts with Shift-JIS, and extended per-field lists.
Database SampleDatabase() {
  Database db = EmptyDatabase();
  // The third field value is the initial value (5 for the empty type is read back later). Entry
  // values follow field order: the first entry gives code 1003 the value 40 though that code's
  // slot is 3, and codes 0 and 3005 have no storage and take 0.
  AddType(db, {{1003, "d", 4}, {1000, "a", 1}, {1001, "b"}, {1002, "c"}, {2000, "name"}, {0, "none"}, {3005, "odd"}},
          {{40, 10, 20, 30, LANTERN_SJIS("勇者"), 0, 0}, {41, 11, 21, 31, std::string("x"), 0, 0}}, "heroes");
  // AddType appends, so types[0] is the heroes type; its head form is switched only after the add.
  db.types[0].head = DatHead::FieldCount;
  // The checksum test looks for "long text" in the plain bytes to find a byte to flip.
  AddType(db, {{2000, "t"}, {2001, "u"}}, {{std::string(""), std::string("long text")}}, "minus one");
  db.types[1].head = DatHead::MinusOne;
  // A MinusOne head together with a layout marker of -1, both compared by ExpectSameTypes after
  // the round trip.
  db.types[1].layoutMarker = -1;
  // A type with no entries: reading entry 0 still gives its field's initial value 5 in the 0xC1
  // round trip.
  AddType(db, {{1000, "n", 5}}, {}, "empty");
  db.types[2].layoutMarker = -7;
  db.types[2].entryNameMode = 1;
  // The memo is carried by both .project layouts, but the setting bytes, setting texts and
  // per-field lists are only checked for 0xC1. With 0xC0 they come back empty or zero.
  TypeDefinition& def = db.definitions[0];
  def.memo = LANTERN_SJIS("メモ");
  def.fieldSettingBytes[0] = 3;
  def.fieldSettingBytes[6] = 200;
  def.fieldSettingTexts[4] = "setting";
  def.fieldTextLists[1] = {"a", "b"};
  def.fieldNumberLists[2] = {-1, 2, 3};
  return db;
}

// Compares only what comes from the .dat file; definitions come from the .project and are checked
// apart. The size ASSERT stops the loop from indexing past the shorter list.
void ExpectSameTypes(const Database& a, const Database& b) {
  ASSERT_EQ(a.types.size(), b.types.size());
  for (size_t t = 0; t < a.types.size(); ++t) {
    // Labels any failure with the type index it happened in.
    SCOPED_TRACE(t);
    const TypeData &x = a.types[t], &y = b.types[t];
    EXPECT_EQ(x.fieldCodes, y.fieldCodes);
    EXPECT_EQ(x.entryCount, y.entryCount);
    EXPECT_EQ(x.numberSlots, y.numberSlots);
    EXPECT_EQ(x.textSlots, y.textSlots);
    EXPECT_EQ(x.numbers, y.numbers);
    EXPECT_EQ(x.texts, y.texts);
    EXPECT_EQ(x.head, y.head);
    EXPECT_EQ(x.entryNameMode, y.entryNameMode);
    EXPECT_EQ(x.layoutMarker, y.layoutMarker);
  }
}

class DatabaseLoad : public ::testing::Test {
 protected:
  // Resetting first means a refused load leaves the reset content, which
  // WrongVersionMarkerIsRefusedSilently checks as one type.
  LoadResult Load() {
    ResetDatabase(set, set.user);
    return LoadDatabase(set, set.user, kStem, game.Files(), reporter);
  }
  // The load is refused with exactly one damaged-file message box.
  void ExpectRefusedAsDamaged() {
    // Cleared so the count of one covers only this load and not boxes from earlier steps of the
    // same test.
    reporter.boxes.clear();
    EXPECT_EQ(Load().status, LoadStatus::Refused);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].first, "MsgBox");
    EXPECT_EQ(reporter.boxes[0].second, kDamaged);
  }
  TempGame game;
  RecordingReporter reporter;
  DatabaseSet set;
};

// The three seeds go into header bytes 0, 3 and 9; version is written as both the version marker
// and the end marker.
struct FileCase {
  std::array<uint8_t, 3> seeds;
  uint8_t version;
};

class DatabaseRoundTrip : public DatabaseLoad, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DatabaseRoundTrip, LoadsWhatWasWritten) {
  Database db = SampleDatabase();
  DatFileInfo info;
  // A zero first byte writes a plain body, as in PlainFileNeverComparesItsChecksum; the other
  // cases scramble it.
  info.header = {GetParam().seeds[0], 0x11, 0, GetParam().seeds[1], 0x22, 0x33, 0, 0, 0, GetParam().seeds[2]};
  info.versionMarker = info.endMarker = GetParam().version;
  WriteDatabase(game, kStem, db, info);

  LoadResult r = Load();
  EXPECT_TRUE(r.Ok());
  EXPECT_TRUE(reporter.boxes.empty());
  EXPECT_TRUE(reporter.notices.empty());
  // The layout used for the .project is taken from the .dat's version marker.
  EXPECT_EQ(set.projectLayout, GetParam().version);
  ExpectSameTypes(set.user, db);
  ASSERT_EQ(set.user.definitions.size(), 3u);
  const TypeDefinition& def = set.user.definitions[0];
  EXPECT_EQ(def.name, "heroes");
  EXPECT_EQ(def.memo, db.definitions[0].memo);
  EXPECT_EQ(def.fieldNames, db.definitions[0].fieldNames);
  EXPECT_EQ(def.entryNames, db.definitions[0].entryNames);
  DbErrors errors;
  EXPECT_EQ(GetNumber(set.user, 0, 1, 0, errors), 41);  // code 1003: number slot 3
  EXPECT_EQ(GetText(set.user, 0, 0, 4, errors), LANTERN_SJIS("勇者"));
  // Only the 0xC1 layout carries the extended per-field section, so only then must it match.
  if (GetParam().version == 0xC1) {
    EXPECT_EQ(def.fieldSettingBytes, db.definitions[0].fieldSettingBytes);
    EXPECT_EQ(def.fieldSettingTexts, db.definitions[0].fieldSettingTexts);
    EXPECT_EQ(def.fieldTextLists, db.definitions[0].fieldTextLists);
    EXPECT_EQ(def.fieldNumberLists, db.definitions[0].fieldNumberLists);
    EXPECT_EQ(def.fieldInitialValues, db.definitions[0].fieldInitialValues);
    EXPECT_EQ(GetNumber(set.user, 2, 0, 0, errors), 5);  // initial value of a type without entries
  } else {
    // Without the extended section the lists are sized to the fields, empty.
    EXPECT_EQ(def.fieldInitialValues, std::vector<int32_t>(7, 0));
    EXPECT_EQ(def.fieldTextLists[1], std::vector<std::string>{});
    // The setting bytes come back as 100 zeros, a fixed size that does not follow the field count.
    EXPECT_EQ(def.fieldSettingBytes, std::vector<uint8_t>(100, 0));
  }
  // Writing what was read gives the same files.
  DatFileInfo again = info;
  // Both sides use the same header, so any difference comes from the loaded content, such as slots
  // or codes out of their order.
  EXPECT_EQ(WriteDatabaseDat(set.user, again), WriteDatabaseDat(db, info));
  EXPECT_EQ(WriteDatabaseProject(set.user, info.versionMarker), WriteDatabaseProject(db, info.versionMarker));
}

// Plain files under both markers, a scrambled file with only the first seed set, and scrambled
// files with all three seeds set.
INSTANTIATE_TEST_SUITE_P(Files, DatabaseRoundTrip,
                         ::testing::Values(FileCase{{0, 0, 0}, 0xC1}, FileCase{{0, 0, 0}, 0xC0},
                                           FileCase{{7, 0, 0}, 0xC1}, FileCase{{0x5A, 0xA5, 0xFF}, 0xC0},
                                           FileCase{{1, 2, 3}, 0xC1}));

TEST_F(DatabaseLoad, ScrambledBodyIsNotPlainAndCarriesItsChecksum) {
  Database db = SampleDatabase();
  DatFileInfo plain, scrambled;
  scrambled.header[0] = 9;
  scrambled.header[3] = 99;
  scrambled.header[9] = 199;
  // Same database written plain and scrambled, so any byte difference past the header comes from
  // scrambling alone.
  auto a = WriteDatabaseDat(db, plain), b = WriteDatabaseDat(db, scrambled);
  ASSERT_EQ(a.size(), b.size());
  size_t differing = 0;
  // Starts at 10 to skip the header, which differs on purpose.
  for (size_t i = 10; i < a.size(); ++i) differing += a[i] != b[i];
  // Scrambling must change more than half of the body bytes, not just a few.
  EXPECT_GT(differing, a.size() / 2);
  // Byte 2 of the scrambled header holds the byte sum of the plain body from offset 10.
  EXPECT_EQ(b[2], ByteSum(std::span(a).subspan(10)));
}

TEST_F(DatabaseLoad, ChecksumMismatchEndsTheLoad) {
  DatFileInfo info;
  info.header[0] = 3;
  auto bytes = WriteDatabaseDat(SampleDatabase(), info);
  // Change one letter of a text: the structure still reads, the sum does not match.
  auto plain = WriteDatabaseDat(SampleDatabase(), {});
  std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
  bytes[text.find("long text")] ^= 0x01;
  game.Write("Data\\BasicData\\DataBase.dat", bytes);
  game.Write("Data\\BasicData\\DataBase.project", WriteDatabaseProject(SampleDatabase(), 0xC1));
  LoadResult r = Load();
  // A checksum mismatch is fatal with exit status 1 and is reported as a notice, not a box.
  EXPECT_TRUE(r.IsFatal());
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_EQ(reporter.notices.size(), 1u);
  EXPECT_EQ(reporter.notices[0].first,
            "ファイル Data\\BasicData\\DataBase.dat が改竄されたか、破損している可能性があります。\nロードを中止します。");
}

// The checksum covers the block up to the end marker: bytes after it change
// nothing. A database larger than the unscrambler's wide cycle is covered too.
TEST_F(DatabaseLoad, ChecksumLeavesOutBytesAfterTheEndMarker) {
  Database db = SampleDatabase();
  // Appends 40 copies of the heroes type and its definition: 43 types in all.
  for (int copy = 0; copy < 40; ++copy) db.types.push_back(db.types[0]), db.definitions.push_back(db.definitions[0]);
  DatFileInfo info;
  info.header[0] = 5;
  info.header[3] = 6;
  info.header[9] = 7;
  auto bytes = WriteDatabaseDat(db, info);
  // Over 3000 bytes, enough to pass the unscrambler's wide cycle named above.
  ASSERT_GT(bytes.size(), 3000u);
  // Three bytes after the end marker, which the checksum must ignore.
  for (uint8_t extra : {0x11, 0xEE, 0x00}) bytes.push_back(extra);
  game.Write("Data\\BasicData\\DataBase.dat", bytes);
  game.Write("Data\\BasicData\\DataBase.project", WriteDatabaseProject(db, 0xC1));
  ASSERT_TRUE(Load().Ok());
  EXPECT_TRUE(reporter.notices.empty());
  EXPECT_EQ(set.user.types.size(), db.types.size());
  // The last type is a copy of type 0, so its texts prove the tail past the wide cycle unscrambled
  // correctly.
  EXPECT_EQ(set.user.types.back().texts, db.types[0].texts);
}

TEST_F(DatabaseLoad, PlainFileNeverComparesItsChecksum) {
  auto bytes = WriteDatabaseDat(SampleDatabase(), {});
  // An all-zero header means a plain body, so a wrong checksum byte must not stop the load.
  bytes[2] = 0x77;
  game.Write("Data\\BasicData\\DataBase.dat", bytes);
  game.Write("Data\\BasicData\\DataBase.project", WriteDatabaseProject(SampleDatabase(), 0xC1));
  EXPECT_TRUE(Load().Ok());
  EXPECT_TRUE(reporter.notices.empty());
}

TEST_F(DatabaseLoad, MissingFilesEndTheProgram) {
  const char* kText = "データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください";
  auto expected = [&](const char* path) {
    std::string t = kText;
    // Puts the missing file's path where the first %s stands in the message.
    return t.replace(t.find("%s"), 2, path);
  };
  LoadResult r = Load();
  EXPECT_TRUE(r.IsFatal());
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "読み込みエラー");
  EXPECT_EQ(reporter.boxes[0].second, expected("Data\\BasicData\\DataBase.dat"));

  reporter.boxes.clear();
  // With the .dat present, the missing .project is the one named next.
  game.Write("Data\\BasicData\\DataBase.dat", WriteDatabaseDat(SampleDatabase(), {}));
  r = Load();
  EXPECT_TRUE(r.IsFatal());
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].second, expected("Data\\BasicData\\DataBase.project"));
}

TEST_F(DatabaseLoad, WrongVersionMarkerIsRefusedSilently) {
  auto bytes = WriteDatabaseDat(SampleDatabase(), {});
  // Offset 10 is the version marker right after the 10-byte header; 0xC2 is neither accepted
  // layout.
  bytes[10] = 0xC2;
  game.Write("Data\\BasicData\\DataBase.dat", bytes);
  EXPECT_EQ(Load().status, LoadStatus::Refused);
  EXPECT_TRUE(reporter.boxes.empty());
  EXPECT_EQ(TypeCount(set.user), 1);  // still the reset content
  // The layout is not taken from a refused file.
  EXPECT_EQ(set.projectLayout, 0xC0);
}

TEST_F(DatabaseLoad, EndMarkers) {
  Database db = SampleDatabase();
  DatFileInfo info;
  info.versionMarker = 0xC0;
  // The end marker may differ from the version marker; the layout still follows the version
  // marker.
  info.endMarker = 0xC1;  // accepted
  WriteDatabase(game, kStem, db, info);
  EXPECT_TRUE(Load().Ok());
  EXPECT_EQ(set.projectLayout, 0xC0);

  // A wrong end marker is found after the types were read, so they stay while the .project is
  // skipped.
  info.endMarker = 0x00;
  WriteDatabase(game, kStem, db, info);
  EXPECT_EQ(Load().status, LoadStatus::Refused);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].first, "MsgBox");
  EXPECT_EQ(reporter.boxes[0].second, kDamaged);
  ExpectSameTypes(set.user, db);                // the types read stay
  EXPECT_EQ(set.user.definitions.size(), 1u);  // the .project file was not read
}

// Every truncation of either file is damage: never a crash, a hang or a huge
// allocation. (In memory; the message is checked once through the loader.)
TEST_F(DatabaseLoad, EveryTruncationIsReportedAsDamaged) {
  Database db = SampleDatabase();
  // Each truncation is tried on a plain file and on a scrambled one.
  for (std::array<uint8_t, 10> header : {std::array<uint8_t, 10>{}, {5, 0, 0, 6, 0, 0, 0, 0, 0, 7}}) {
    DatFileInfo info;
    info.header = header;
    auto dat = WriteDatabaseDat(db, info);
    for (size_t n = 0; n < dat.size(); ++n) {
      std::vector<uint8_t> cut(dat.begin(), dat.begin() + n);
      Database target;
      uint8_t layout = 0;
      // Called directly with null reporters, so only the status is checked for every length below
      // the full size.
      EXPECT_EQ(ReadDatabaseDat(cut, target, layout, nullptr, "x", nullptr), DatStatus::Damaged) << n;
    }
  }
  auto project = WriteDatabaseProject(db, 0xC1);
  for (size_t n = 0; n < project.size(); ++n) {
    Database target;
    // Every prefix shorter than the whole .project must fail.
    EXPECT_FALSE(ReadDatabaseProject(std::span(project).first(n), target, 0xC1)) << n;
  }

  auto whole = WriteDatabaseDat(db, {});
  // The first 40 bytes of a plain .dat, to check the message through the full loader.
  game.Write("Data\\BasicData\\DataBase.dat", std::span(whole).first(40));
  game.Write("Data\\BasicData\\DataBase.project", project);
  ExpectRefusedAsDamaged();

  WriteDatabase(game, kStem, db);
  // A whole .dat with a .project missing only its last byte.
  game.Write("Data\\BasicData\\DataBase.project", std::span(project).first(project.size() - 1));
  ExpectRefusedAsDamaged();
}

// Counts and lengths out of their range, patched into well-formed files.
TEST_F(DatabaseLoad, OutOfRangeCountsAreReportedAsDamaged) {
  Database db = EmptyDatabase();
  AddType(db, {{2000, "t"}}, {{std::string("abc")}});
  auto dat = WriteDatabaseDat(db, {});
  auto project = WriteDatabaseProject(db, 0xC1);
  // .dat: 10 header, marker, N@11, head@15, mode@19, F@23, code@27, E@31, L@35.
  // .project: N@0, name L@4 (2 bytes)...
  ByteWriter longText;
  longText.String(std::string(2000, 'x'));  // L = 2001
  struct Patch {
    const char* what;
    bool inDat;
    size_t offset;
    int32_t value;
  } patches[] = {
      {"negative type count", true, 11, -1},
      {"huge type count", true, 11, 0x7FFFFFFF},
      {"huge field count", true, 23, 0x10000000},
      {"negative entry count", true, 31, -3},
      {"huge entry count", true, 31, 0x7FFFFFF0},
      {"string past the end", true, 35, 5000},
      {"string above its limit", true, 35, 2001},
      {"negative string length", true, 35, -2},
      {"huge definition count", false, 0, 0x7FFFFFFF},
  };
  // Each patch starts from fresh copies, so one patch never carries into the next.
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    auto d = dat, q = project;
    auto& target = p.inDat ? d : q;
    // Writes the value little-endian: -1 becomes FF FF FF FF and 0x7FFFFFF0 becomes F0 FF FF 7F.
    for (int i = 0; i < 4; ++i) target[p.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(p.value) >> (8 * i));
    game.Write("Data\\BasicData\\DataBase.dat", d);
    game.Write("Data\\BasicData\\DataBase.project", q);
    ExpectRefusedAsDamaged();
  }
}

// Entries without slots take no bytes, so only the caps bound them: a file of
// a few bytes must not make every walk over the entries run for ever.
TEST_F(DatabaseLoad, CountsOfEntriesWithoutSlotsAreCapped) {
  Database db = EmptyDatabase();
  // Code 0 and code 3005 have no storage, so entries of this type take no bytes in the .dat.
  AddType(db, {{0, "nothing"}, {3005, "odd"}}, {});
  const auto dat = WriteDatabaseDat(db, {});
  game.Write("Data\\BasicData\\DataBase.project", WriteDatabaseProject(db, 0xC1));
  // 10 header, marker, N@11, head@15, mode@19, F@23, codes@27, E@35.
  auto withEntries = [&](int32_t n) {
    auto d = dat;
    // Offset 35 follows two four-byte codes at 27 and 31.
    for (int i = 0; i < 4; ++i) d[35 + i] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
    game.Write("Data\\BasicData\\DataBase.dat", d);
  };
  // Exactly the cap is accepted.
  withEntries(kMaxDatabaseEntries);
  ASSERT_TRUE(Load().Ok());
  EXPECT_EQ(EntryCount(set.user, 0), kMaxDatabaseEntries);
  DbErrors errors;
  // The last entry reads as 0 with no read error, though no slot was ever stored.
  EXPECT_EQ(GetNumber(set.user, 0, kMaxDatabaseEntries - 1, 0, errors), 0);  // a field without storage
  EXPECT_EQ(errors.readError, 0);
  // One past the cap, and the largest count, are both refused.
  for (int32_t n : {kMaxDatabaseEntries + 1, INT32_MAX}) {
    SCOPED_TRACE(n);
    withEntries(n);
    ExpectRefusedAsDamaged();
  }
}

TEST_F(DatabaseLoad, EntriesOfAllTypesTogetherAreCapped) {
  Database db = EmptyDatabase();
  // One more type than fit under the total at the per-type cap: if the total were 4 caps, 5 full
  // types would exceed it.
  const int types = static_cast<int>(kMaxDatabaseEntriesTotal / kMaxDatabaseEntries) + 1;
  for (int t = 0; t < types; ++t) AddType(db, {{0, "nothing"}}, {});
  for (TypeData& t : db.types) t.entryCount = kMaxDatabaseEntries;
  game.Write("Data\\BasicData\\DataBase.dat", WriteDatabaseDat(db, {}));
  game.Write("Data\\BasicData\\DataBase.project", WriteDatabaseProject(db, 0xC1));
  ExpectRefusedAsDamaged();

  WriteDatabase(game, kChangeableDatabaseStem, db, {});
  ByteWriter block;
  WriteChangeableBlock(block, db, 0x5C);
  ByteReader cursor(block.Bytes());
  // Restoring the same counts from a save block must stop with the cursor's flag raised, not grow
  // past the total.
  RestoreChangeableDatabase(set, cursor, game.Files(), reporter);
  EXPECT_TRUE(cursor.Failed());
  int64_t total = 0;
  for (const TypeData& t : set.changeable.types) total += t.entryCount;
  // Whatever was restored before the stop stays within the total.
  EXPECT_LE(total, kMaxDatabaseEntriesTotal);
}

TEST_F(DatabaseLoad, ScriptsCannotGrowATypePastTheCap) {
  Database db = EmptyDatabase();
  AddType(db, {{1000, "n"}}, {});
  DbErrors errors;
  // A script asking for INT32_MAX entries is clamped to the per-type cap.
  SetEntryCount(db, 0, INT32_MAX, errors);
  EXPECT_EQ(EntryCount(db, 0), kMaxDatabaseEntries);
}

TEST_F(DatabaseLoad, ExtendedSectionLimits) {
  Database db = EmptyDatabase();
  AddType(db, {{1000, "a", 1}, {1001, "b", 2}, {1002, "c", 3}}, {{0, 0, 0}});
  DatFileInfo info;
  // Fewer initial values than fields: the rest stay 0.
  db.definitions[0].extendedCounts = {3, 3, 3, 3, 1};
  WriteDatabase(game, kStem, db, info);
  ASSERT_TRUE(Load().Ok());
  EXPECT_EQ(set.user.definitions[0].fieldInitialValues, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(set.user.definitions[0].extendedCounts, (std::array<int32_t, 5>{3, 3, 3, 3, 1}));

  // More than 100 setting bytes, or more per-field elements than fields.
  for (int which = 0; which < 5; ++which) {
    SCOPED_TRACE(which);
    Database bad = db;
    auto& def = bad.definitions[0];
    // Resized to four so the writer has a fourth element for whichever count is raised.
    def.fieldSettingTexts.resize(4);
    def.fieldTextLists.resize(4);
    def.fieldNumberLists.resize(4);
    def.fieldInitialValues.resize(4);
    def.extendedCounts = {3, 3, 3, 3, 3};
    // One count at 4 against 3 fields; for index 0, 4 setting bytes are allowed, so it is patched
    // below.
    def.extendedCounts[which] = 4;
    auto project = WriteDatabaseProject(bad, 0xC1);
    if (which == 0) {
      // The setting byte count follows the memo: where the old layout ends.
      size_t at = WriteDatabaseProject(bad, 0xC0).size();
      ASSERT_EQ(project[at], 4);
      // 101 is just over the limit of 100 setting bytes.
      project[at] = 101;
    }
    game.Write("Data\\BasicData\\DataBase.project", project);
    ExpectRefusedAsDamaged();
  }
}

TEST_F(DatabaseLoad, ProjectLayoutFollowsTheLastDatRead) {
  Database db = SampleDatabase();
  DatFileInfo old;
  old.versionMarker = old.endMarker = 0xC0;
  WriteDatabase(game, kStem, db, old);
  WriteDatabase(game, kChangeableDatabaseStem, db, old);
  ResetDatabase(set, set.user);
  // The user load with 0xC0 markers sets the layout that the next .project read uses.
  ASSERT_TRUE(LoadDatabase(set, set.user, kStem, game.Files(), reporter).Ok());
  EXPECT_EQ(set.projectLayout, 0xC0);
  // Restoring a save re-reads the changeable .project under the same layout.
  ByteWriter block;
  WriteChangeableBlock(block, db);
  ByteReader cursor(block.Bytes());
  EXPECT_TRUE(RestoreChangeableDatabase(set, cursor, game.Files(), reporter).Ok());
  EXPECT_TRUE(cursor.Good());
  // Under the 0xC0 layout the changeable definitions get no extended section, so the 7 initial
  // values stay 0.
  EXPECT_EQ(set.changeable.definitions[0].fieldInitialValues, std::vector<int32_t>(7, 0));
  ResetDatabase(set, set.system);
  // Resetting the system database sets the layout to 0xC1.
  EXPECT_EQ(set.projectLayout, 0xC1);
}

TEST_F(DatabaseLoad, RestoreChangeableDatabase) {
  Database db = SampleDatabase();
  WriteDatabase(game, kChangeableDatabaseStem, db, {});
  ByteWriter block;
  WriteChangeableBlock(block, db, 0x5C);
  // A byte after the block; the cursor must stop just before it.
  block.U8(0xEE);  // what follows the block in a save
  ByteReader cursor(block.Bytes());
  ResetDatabase(set, set.changeable);
  EXPECT_TRUE(RestoreChangeableDatabase(set, cursor, game.Files(), reporter).Ok());
  EXPECT_TRUE(cursor.Good());
  EXPECT_EQ(cursor.U8(), 0xEE);
  ExpectSameTypes(set.changeable, db);
  EXPECT_EQ(set.changeable.definitions.size(), 3u);

  // A block that ends early raises the cursor's flag; nothing crashes.
  for (size_t n = 0; n + 1 < block.Size(); n += 7) {
    ByteReader shortCursor(std::span(block.Bytes()).first(n));
    ResetDatabase(set, set.changeable);
    // A short block still returns Ok; the failure shows only through the cursor's flag.
    EXPECT_TRUE(RestoreChangeableDatabase(set, shortCursor, game.Files(), reporter).Ok());
    EXPECT_TRUE(shortCursor.Failed()) << n;
  }
}

TEST_F(DatabaseLoad, RestoreWithoutProjectFileIsFatal) {
  ByteWriter block;
  WriteChangeableBlock(block, SampleDatabase());
  ByteReader cursor(block.Bytes());
  // No changeable files were written, so restoring cannot read its .project and ends the program
  // with status 1.
  LoadResult r = RestoreChangeableDatabase(set, cursor, game.Files(), reporter);
  EXPECT_TRUE(r.IsFatal());
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_EQ(reporter.boxes.size(), 1u);
}

}  // namespace
}  // namespace lantern
