/*
 * Tests for the save-file reader and writer. They cover the round trip of every known version, the
 * header and the plain layout under the scramble, the checksum, and refusals for truncated,
 * tampered or oversized input. Filled builds one save with data in every block, and some fields
 * depend on the version so that each version's optional parts get exercised. Write wraps the
 * writer and fails the test when it refuses, so later checks can assume real bytes.
 */
#include "persistence/save_format.h"

#include <gtest/gtest.h>

#include "data/scramble.h"

namespace lantern {
namespace {

// A save with something in every block.
SaveFile Filled(uint16_t version = kSaveVersion) {
  SaveFile f;
  // A clock value of 12345 gives nonzero seeds, so the body of this fixture is scrambled and has a
  // checksum; tests that need plain bytes clear the header.
  f.header = MakeSaveHeader(12345);
  f.title = "Fixture";
  f.version = version;
  f.map.mapNumber = 3;
  f.map.cameraX = -64;
  f.map.cameraY = 1280;
  f.map.baseTileImage = "tiles.png";
  f.map.autotileImages[6] = "water.png";
  // The fourth attribute is 0x10000 only from version 100, so older versions get a value that
  // their narrower field can hold.
  f.map.attributes = {0, 1, 255, version >= 100 ? 0x10000 : 7};
  SaveCharacter c;
  c.eventNumber = 4;
  c.cellX = 10;
  c.graphic = "hero.png";
  c.route.steps = {{1, {}, ""}, {44, {2}, "x.png"}};
  c.kept = {1, 2};
  f.map.characters = {c, SaveCharacter{}};
  f.map.kept = {9};
  f.interpreter.playTime = 77;
  f.interpreter.music = 2;
  f.interpreter.drawRatio = 0.834f;
  f.interpreter.tint = {1, -2, 3, 4, 5, 6, 7, 8, -255};
  // legacyExtra is nonzero only at version 96 or below, textShadow only above 97, and the party
  // and follower settings only from 100, so every version gets its own combination of fields.
  f.interpreter.legacyExtra = version <= 96 ? 5 : 0;
  f.interpreter.textShadow = version > 97 ? 1 : 0;
  if (version >= 100) {
    f.interpreter.partyGraphics = {"a.png", ""};
    f.interpreter.followerSettings = {-1, 3};
    f.interpreter.confirmRepeat = 1;
  }
  // Below version 101 the key config keeps the block's default, so only 101 carries custom key
  // values.
  if (version < 101) f.interpreter.keyConfig = SaveInterpreterBlock{}.keyConfig;
  else f.interpreter.keyConfig = {150, 0x80, 145, 0x20, 146, 0x40};
  f.variables.randomState = 0xDEADBEEF;
  f.variables.store.sets = {{1, 2, 3}, {}, {INT32_MIN}};
  f.variables.store.strings = {"", "abc"};
  f.variables.store.mapSelf = {{}, {{1, 2}}};
  f.variables.store.commonSelfInts = {{0, 5}};
  f.variables.store.commonSelfStrings = {{"x"}};
  f.party.player.graphic = "hero.png";
  f.party.followers = {SaveCharacter{}};
  f.party.stepHistory = {2, 4, 6};
  SavePicture p;
  p.number = 100000;
  p.text = 1;
  p.name = "hello";
  f.pictures = {p, SavePicture{}};
  TypeData type;
  type.fieldCodes = {1000, 2000};
  type.numberSlots = type.textSlots = 1;
  type.entryCount = 2;
  type.numbers = {5, 6};
  type.texts = {"a", "b"};
  f.changeable.types = {type};
  f.replay = {{kReplayStartSeed, 42}, {10, 0}, {240, 0x11}, {kReplayCheckpoint, -7}};
  return f;
}

// An empty result means the writer refused; its reason comes back through the error string, which
// is printed on failure.
std::vector<uint8_t> Write(const SaveFile& f) {
  std::string error;
  auto bytes = WriteSaveFile(f, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// Every version the reader knows reads back to the same records and writes
// back to the same bytes.
TEST(SaveFormat, EveryVersionRoundTripsByteForByte) {
  // Each version is written, read back, compared field by field with the fixture, and rewritten to
  // the same bytes.
  for (uint16_t version : {96, 97, 99, 100, 101}) {
    SaveFile f = Filled(version);
    auto bytes = Write(f);
    SaveFile back;
    ASSERT_TRUE(ReadSaveFile(bytes, back).Ok()) << version;
    // The fixture's header still holds whatever MakeSaveHeader put at the checksum offset, so it
    // is copied from the written bytes before the comparison.
    f.header[kSaveChecksumOffset] = bytes[kSaveChecksumOffset];  // the writer fills it in
    EXPECT_EQ(back, f) << version;
    EXPECT_EQ(Write(back), bytes) << version;
  }
}

// Header bytes 0, 3 and 9 are the seeds, and bytes 6 and 8 are zero. The test runs ScrambleBlock
// over the body with those seeds and no checksum mode to get the plain layout. Byte 20 is 25, the
// title length sits at 21–22 (8 for "Fixture" plus its zero), the text runs from 23, the version
// (101) is at 31–32, and the last byte is 25 again. Header byte 2 holds the byte sum of the plain
// body from offset 20.
TEST(SaveFormat, LayoutOfTheHeaderAndTheFirstBytes) {
  auto bytes = Write(Filled());
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[8], 0);
  std::vector<uint8_t> plain = bytes;
  uint8_t seeds[3] = {plain[0], plain[3], plain[9]}, unused = 0;
  ASSERT_TRUE(seeds[0] || seeds[1] || seeds[2]);
  ScrambleBlock({}, plain, kSaveHeaderSize, plain.size(), seeds, ChecksumMode::None, unused, nullptr);
  EXPECT_EQ(plain[20], 25);
  EXPECT_EQ(plain[21], 8);  // title length with its zero
  EXPECT_EQ(std::string(plain.begin() + 23, plain.begin() + 30), "Fixture");
  EXPECT_EQ(plain[31] | (plain[32] << 8), 101);
  EXPECT_EQ(plain.back(), 25);
  EXPECT_EQ(bytes[2], ByteSum(std::span<const uint8_t>(plain).subspan(20)));
}

// With every seed zero the body is written unscrambled, so byte 20 already shows 25, and the wrong
// checksum of 99 still reads as Ok.
TEST(SaveFormat, AFileWithZeroSeedsIsPlainAndItsChecksumUnchecked) {
  SaveFile f = Filled();
  f.header = {};
  f.header[2] = 99;  // not the sum
  auto bytes = Write(f);
  EXPECT_EQ(bytes[20], 25);
  SaveFile back;
  EXPECT_TRUE(ReadSaveFile(bytes, back).Ok());
}

TEST(SaveFormat, ATamperedByteFailsTheChecksum) {
  auto bytes = Write(Filled());
  // The last picture's last tint value sits well inside the body; flip one bit.
  bytes[bytes.size() / 2] ^= 0x01;
  SaveFile back;
  auto result = ReadSaveFile(bytes, back);
  EXPECT_FALSE(result.Ok());
}

// Cut at every length: never read as good, never a crash, and the title is
// reported only once it was there.
TEST(SaveFormat, EveryTruncationIsRefused) {
  // Every prefix, including the empty one, must fail. Through 32 bytes the title and the version
  // bytes at 31–32 are not both complete, so titleRead must stay false.
  auto bytes = Write(Filled());
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    SaveFile back;
    auto result = ReadSaveFile(cut, back);
    EXPECT_FALSE(result.Ok()) << n;
    if (n <= 32) {
      EXPECT_FALSE(result.titleRead) << n;
    }
  }
}

// A load accepts a read position up to 200 bytes short of the end: the end
// marker and 199 bytes after it.
TEST(SaveFormat, TrailingBytesUpTo199AreKept) {
  // 199 extra bytes after the end marker are kept in trailing and written back unchanged. A 200th
  // byte makes the reader report BadEndMarker.
  SaveFile f = Filled();
  f.trailing.assign(199, 7);
  auto bytes = Write(f);
  SaveFile back;
  ASSERT_TRUE(ReadSaveFile(bytes, back).Ok());
  EXPECT_EQ(back.trailing.size(), 199u);
  EXPECT_EQ(Write(back), bytes);
  bytes.push_back(7);
  EXPECT_EQ(ReadSaveFile(bytes, back).status, SaveReadStatus::BadEndMarker);
}

TEST(SaveFormat, MarkersAndHugeCountsAreRefused) {
  SaveFile f = Filled();
  f.header = {};  // plain, so bytes can be changed in place
  auto good = Write(f);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    SaveReadStatus status;
  };
  // Map block: number, camera (12 bytes) after marker, title (2 + 8) and version.
  const size_t map = 20 + 1 + 10 + 2;
  // Each case overwrites bytes in place. FF FF FF 7F as the name length gives Damaged, while a
  // title length of FF FF, which runs past the file, gives Short.
  const std::vector<Case> cases = {
      {"start marker", 20, {24}, SaveReadStatus::BadStartMarker},
      {"end marker", good.size() - 1, {26}, SaveReadStatus::BadEndMarker},
      {"huge tile name", map + 12, {0xFF, 0xFF, 0xFF, 0x7F}, SaveReadStatus::Damaged},
      {"title past the end", 21, {0xFF, 0xFF}, SaveReadStatus::Short},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(c.offset));
    SaveFile back;
    EXPECT_EQ(ReadSaveFile(bytes, back).status, c.status) << c.what;
  }
}

// Each case alone must make the writer return nothing and set an error. The closing check shows
// the limits themselves are accepted: kMaxSavedText characters and 65535 pictures.
TEST(SaveFormat, TheWriterRefusesWhatItsFieldsCannotHold) {
  struct Case {
    const char* what;
    void (*change)(SaveFile&);
  };
  const Case cases[] = {
      {"string variable", [](SaveFile& f) { f.variables.store.strings.push_back(std::string(kMaxSavedText + 1, 'x')); }},
      {"picture text", [](SaveFile& f) { f.pictures[0].name.assign(65535, 'x'); }},
      {"pictures", [](SaveFile& f) { f.pictures.resize(65536); }},
  };
  for (const Case& c : cases) {
    SaveFile f = Filled();
    c.change(f);
    std::string error;
    EXPECT_TRUE(WriteSaveFile(f, &error).empty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  SaveFile f = Filled();
  f.variables.store.strings.push_back(std::string(kMaxSavedText, 'x'));
  f.pictures.resize(65535);
  EXPECT_FALSE(Write(f).empty());
}

// The header depends only on the clock value. For all 2000 values tried, bytes 2, 6 and 8 come out
// zero, and byte 2 is the slot the writer later fills with the checksum.
TEST(SaveFormat, TheHeaderComesFromTheClockAndHasSeeds) {
  EXPECT_EQ(MakeSaveHeader(5), MakeSaveHeader(5));
  EXPECT_NE(MakeSaveHeader(5), MakeSaveHeader(6));
  for (uint32_t t = 0; t < 2000; ++t) {
    auto h = MakeSaveHeader(t);
    EXPECT_EQ(h[6] | h[8] | h[2], 0);
  }
}

// ReadSaveTitle reads just the title and version from the front of a scrambled file.
TEST(SaveFormat, TitleAloneIsReadFromTheStart) {
  auto bytes = Write(Filled());
  std::string title;
  uint16_t version = 0;
  ASSERT_TRUE(ReadSaveTitle(bytes, title, version));
  EXPECT_EQ(title, "Fixture");
  EXPECT_EQ(version, 101);
}

}  // namespace
}  // namespace lantern
