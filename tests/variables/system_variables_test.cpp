/*
 * Checks how the system-variable range behaves through ReadInt, WriteInt and ReadString on a fresh
 * VarFixture runtime. It covers default values, numbers with no entry, stored widths and clamps,
 * read-only entries, the date fed by the headless kit's virtual clock, key configuration routed
 * through the variable hooks, the system strings and the character-position ranges. Each test
 * builds its own fixture and sets the runtime or fake-hook fields a number reads from. It then
 * checks the value that comes back and, where it matters, that no notice was raised.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_kit.h"
#include "variables/variable_test_support.h"

namespace lantern {
namespace {

using testing::VarFixture;

// Maps a system-variable number to its ID, so Sys(5) is 9000005; the string range at 9900000 and
// the character ranges are written out in full below.
constexpr int32_t Sys(int32_t n) { return 9000000 + n; }

TEST(SystemVariables, DefaultsFollowTheTileSize) {
  for (int tile : {32, 16}) {
    VarFixture f;
    f.rt.tileSize = tile;
    // Both the tile size and the engine values derived from it are set, as a game of that tile
    // size would start; with 32 the first check expects 320 and with 16 it expects 160.
    f.rt.engine = DefaultEngineValues(tile);
    EXPECT_EQ(ReadInt(f.rt, Sys(5)), 10 * tile);
    EXPECT_EQ(ReadInt(f.rt, Sys(6)), tile == 32 ? 137 : 68);
    EXPECT_EQ(ReadInt(f.rt, Sys(8)), tile == 32 ? 22 : 12);
    EXPECT_EQ(ReadInt(f.rt, Sys(40)), tile == 32 ? 150 : 75);
    EXPECT_EQ(ReadInt(f.rt, Sys(41)), tile == 32 ? 400 : 200);
    EXPECT_EQ(ReadInt(f.rt, Sys(84)), tile == 32 ? 1 : 0);
  }
}

TEST(SystemVariables, FreshValues) {
  VarFixture f;
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0, 0},   {1, -1},   {2, -1},   {3, -1},  {4, -1},  {7, 0},   {9, 120}, {10, 1},  {11, 1000000},
      {12, 0},  {13, 0},   {14, 1},   {15, 16}, {16, 5},  {17, -1}, {18, -1}, {19, -1}, {20, 0},
      {21, 0},  {22, 0},   {24, 0},   {25, 0},  {29, 0},  {33, 0},  {36, 0},  {37, 2},  {39, 0},
      {52, 144}, {53, 145}, {54, 146}, {55, 301}, {56, 302}, {57, 303}, {61, -1}, {65, 255}, {66, -1},
      {73, 0},  {74, 1},   {85, 0},   {87, -1}, {91, -1},
  };
  // Streaming n makes a failure name the variable number, not only the two values.
  for (auto [n, v] : expected) EXPECT_EQ(ReadInt(f.rt, Sys(n)), v) << n;
}

TEST(SystemVariables, NumbersWithoutEntryReadMinusOneAndIgnoreWrites) {
  VarFixture f;
  // 99999 lies far past the table and shows that out-of-range numbers behave like the gaps inside
  // it.
  for (int32_t n : {26, 27, 28, 34, 35, 38, 42, 49, 58, 69, 70, 75, 76, 83, 86, 92, 99999}) {
    WriteInt(f.rt, Sys(n), 5);
    EXPECT_EQ(ReadInt(f.rt, Sys(n)), -1) << n;
    // Without an entry the string read fails too, giving the error text rather than an empty
    // string.
    EXPECT_EQ(ReadString(f.rt, Sys(n)), "<<ERROR>>");
  }
  // Reading or writing a gap raises no notice; it only yields the -1 fallback.
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(SystemVariables, TheEntryTableAgreesWithTheReads) {
  VarFixture f;
  for (int32_t n = 0; n < 100; ++n) {
    // A number without an entry must read -1 even after a write.
    if (!SystemVariableHasEntry(n)) {
      WriteInt(f.rt, Sys(n), 5);
      EXPECT_EQ(ReadInt(f.rt, Sys(n)), -1) << n;
    }
  }
  // Spot checks on both sides pin known gaps and filled numbers, so the loop above cannot pass
  // merely because SystemVariableHasEntry answers true everywhere.
  for (int32_t n : {26, 34, 38, 42, 58, 70, 83, 86, 92}) EXPECT_FALSE(SystemVariableHasEntry(n)) << n;
  for (int32_t n : {0, 25, 29, 33, 41, 48, 57, 68, 74, 82, 85, 91}) EXPECT_TRUE(SystemVariableHasEntry(n)) << n;
}

// Stored widths and clamps: (n, written, read back).
TEST(SystemVariables, WidthsAndClamps) {
  // Traces of the storage: 70000 keeps its low 16 bits as 70000 − 65536 = 4464, 40000 becomes
  // 40000 − 65536 = −25536, 0x12345 keeps 0x2345, 300 in entry 14 becomes 300 − 256 = 44 and −1
  // becomes 255, while 22 clamps into 0..3, 15 and 16 to at least 1, and 74 reads 0 after 2 but 1
  // after 1.
  const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
      {22, 9, 3},         {22, -4, 0},         {22, 2, 2},          {15, 0, 1},       {15, -9, 1},
      {16, 0, 1},         {16, 7, 7},          {5, 70000, 4464},    {5, 40000, -25536}, {6, -1, -1},
      {36, 65535, -1},    {37, 0x12345, 0x2345}, {40, 32768, -32768}, {41, 5, 5},       {14, 300, 44},
      {14, -1, 255},      {0, INT32_MIN, INT32_MIN}, {33, 9, 9},    {87, -7, -7},     {25, 3, 3},
      {59, 1, 1},         {71, 100, 100},      {74, 2, 0},          {74, 1, 1},
  };
  VarFixture f;
  for (auto [n, written, back] : cases) {
    // Each case starts from default engine values so one case's write cannot show through another
    // case's read.
    f.rt.engine = EngineValues{};
    WriteInt(f.rt, Sys(n), written);
    EXPECT_EQ(ReadInt(f.rt, Sys(n)), back) << n << " <- " << written;
  }
}

TEST(SystemVariables, FrameSkipKeepsTheWrittenValueAndClampsTheLevel) {
  VarFixture f;
  // Entry 33 reads back the written value as given while the engine's level is clamped into 0..5:
  // 9 gives level 5, and −2 gives level 0 yet still reads −2.
  WriteInt(f.rt, Sys(33), 9);
  EXPECT_EQ(f.rt.engine.frameSkipLevel, 5);
  WriteInt(f.rt, Sys(33), -2);
  EXPECT_EQ(ReadInt(f.rt, Sys(33)), -2);
  EXPECT_EQ(f.rt.engine.frameSkipLevel, 0);
}

TEST(SystemVariables, ReadOnlyEntriesIgnoreWrites) {
  VarFixture f;
  f.rt.engine.messageWindowOpen = 1;
  f.rt.engine.choiceRow = -1;
  f.rt.engine.download = {1, 2, 3, 4, 5, 6};
  f.rt.frameClock.internalFps = 58;
  f.rt.launchSettings.softMode = 1;
  f.hooks.currentMap = 12;
  // Every listed number gets 99; the reads below show each still reports its source field (message
  // window 1, choice row −1, current map 12, download fields 1 and 6, internal frame rate 58, soft
  // mode 1) instead of the write.
  for (int32_t n : {12, 13, 20, 23, 24, 31, 32, 39, 43, 48, 77, 84, 85}) WriteInt(f.rt, Sys(n), 99);
  EXPECT_EQ(ReadInt(f.rt, Sys(12)), 1);
  EXPECT_EQ(ReadInt(f.rt, Sys(20)), -1);
  EXPECT_EQ(ReadInt(f.rt, Sys(23)), 12);
  EXPECT_EQ(ReadInt(f.rt, Sys(24)), 0);
  EXPECT_EQ(ReadInt(f.rt, Sys(43)), 1);
  EXPECT_EQ(ReadInt(f.rt, Sys(48)), 6);
  EXPECT_EQ(ReadInt(f.rt, Sys(31)), 58);
  EXPECT_EQ(ReadInt(f.rt, Sys(85)), 1);
  // The year comes from a clock, so the check can only show that the write did not land.
  EXPECT_NE(ReadInt(f.rt, Sys(77)), 99);
  EXPECT_TRUE(f.TakeNotices().empty());
}

TEST(SystemVariables, HeadlessDateStartsIn2001AndAdvancesWithTheVirtualClock) {
  VarFixture f;
  HeadlessKit kit;
  // Wiring in the headless kit's interfaces makes entries 77 to 82 (year, month, day, hour,
  // minute, second) read the kit's virtual clock.
  f.rt.kit = kit.Interfaces();
  auto date = [&] {
    std::vector<int32_t> v;
    for (int32_t n = 77; n <= 82; ++n) v.push_back(ReadInt(f.rt, Sys(n)));
    return v;
  };
  EXPECT_EQ(date(), (std::vector<int32_t>{2001, 1, 1, 0, 0, 0}));
  for (int i = 0; i < 125; ++i) kit.OnLogicFrame(16);  // 2 s of 60-per-second frames
  EXPECT_EQ(date(), (std::vector<int32_t>{2001, 1, 1, 0, 0, 2}));
  // 3659 s is 1 h 0 min 59 s; added to the 2 s already passed it gives 1:01:01.
  kit.OnLogicFrame(3659 * 1000);
  EXPECT_EQ(date(), (std::vector<int32_t>{2001, 1, 1, 1, 1, 1}));
  // Each frame advances exactly one whole day, so only the date moves and the time of day stays
  // 1:01:01.
  for (int day = 0; day < 59; ++day) kit.OnLogicFrame(86400 * 1000);
  EXPECT_EQ(date()[1], 3);  // 2001 is not a leap year: day 60 is March 1
  EXPECT_EQ(date()[2], 1);
}

TEST(SystemVariables, CalendarArithmetic) {
  struct Case {
    DateTime start;
    int64_t seconds;
    DateTime expected;
  } cases[] = {
      {{2001, 1, 1, 0, 0, 0}, 59, {2001, 1, 1, 0, 0, 59}},
      {{2001, 12, 31, 23, 59, 59}, 1, {2002, 1, 1, 0, 0, 0}},
      {{2004, 2, 28, 12, 0, 0}, 86400, {2004, 2, 29, 12, 0, 0}},
      {{2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},
      {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},
      {{2001, 1, 1, 0, 0, 0}, 365LL * 86400, {2002, 1, 1, 0, 0, 0}},
  };
  // The cases cover seconds within a minute, a year rollover at the last second, a leap day in a
  // year divisible by 4, a century year not divisible by 400 that has none, one divisible by 400
  // that has one, and a whole common year of 365 days.
  for (const Case& c : cases) EXPECT_EQ(AddSeconds(c.start, c.seconds), c.expected) << c.seconds;
  // The wall clock cannot be pinned, so only plausible ranges are checked.
  const DateTime now = WallClockDateTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31 && now.hour < 24);
}

TEST(SystemVariables, KeyConfigurationGoesThroughTheHooks) {
  // The hook subclass records each key assignment and names keys by input kind and button, so
  // every string read can be traced back to a button number.
  struct KeyHooks : testing::FakeHooks {
    using FakeHooks::FakeHooks;
    std::vector<std::tuple<int, int32_t, bool>> assigned;
    void SetButtonKey(int button, int32_t code, bool keyboard) override {
      assigned.emplace_back(button, code, keyboard);
    }
    std::string GetButtonKeyName(int button, bool keyboard) override {
      return (keyboard ? "key" : "pad") + std::to_string(button);
    }
  };
  VarFixture f;
  KeyHooks hooks{f.rt};
  f.rt.variableHooks = &hooks;
  // Writes to 52 and 57 reach SetButtonKey as keyboard button 0 and pad button 2, which places
  // 52–54 on keyboard buttons 0–2 and 55–57 on pad buttons 0–2.
  WriteInt(f.rt, Sys(52), 145);
  WriteInt(f.rt, Sys(57), 308);
  EXPECT_EQ(hooks.assigned, (std::vector<std::tuple<int, int32_t, bool>>{{0, 145, true}, {2, 308, false}}));
  // System strings 1–3 name keyboard buttons 0–2 and 4–6 name pad buttons 0–2, through
  // GetButtonKeyName.
  EXPECT_EQ(ReadString(f.rt, 9900001), "key0");
  EXPECT_EQ(ReadString(f.rt, 9900003), "key2");
  EXPECT_EQ(ReadString(f.rt, 9900004), "pad0");
  EXPECT_EQ(ReadString(f.rt, 9900006), "pad2");
  // Reads come from the key configuration record; a pad bit that is none of
  // the eight buttons reads 0.
  f.rt.keyConfig.keyboard[1] = 200;
  f.rt.keyConfig.padBits[2] = 0x800;
  f.rt.keyConfig.padBits[0] = 0x3;
  // The keyboard entry reads the stored code directly; the pad entry with bit 0x800 reads 308, and
  // 0x3, two bits at once, reads 0.
  EXPECT_EQ(ReadInt(f.rt, Sys(53)), 200);
  EXPECT_EQ(ReadInt(f.rt, Sys(57)), 308);
  EXPECT_EQ(ReadInt(f.rt, Sys(55)), 0);
}

TEST(SystemStrings, ImagesAndEmptyNumbers) {
  VarFixture f;
  f.hooks.images[0] = "player.png";
  f.hooks.images[5] = "f5.png";
  // System string 10 + k reads CharacterImage(k), so 9900010 is follower 0 and 9900015 is follower
  // 5; a follower without an image reads empty.
  EXPECT_EQ(ReadString(f.rt, 9900010), "player.png");
  EXPECT_EQ(ReadString(f.rt, 9900015), "f5.png");
  EXPECT_EQ(ReadString(f.rt, 9900011), "");
  // Numbers of the string range that have no meaning read empty, unlike the integer gaps, whose
  // string reads give the error text.
  for (int32_t n : {0, 7, 9, 16, 99999}) EXPECT_EQ(ReadString(f.rt, 9900000 + n), "") << n;
  // Reading a system string as an integer yields 0; writing one raises a single notice and leaves
  // the image as it was.
  EXPECT_EQ(ReadInt(f.rt, 9900010), 0);
  WriteString(f.rt, 9900010, "x");
  EXPECT_EQ(f.TakeNotices().size(), 1u);
  EXPECT_EQ(ReadString(f.rt, 9900010), "player.png");
}

TEST(CharacterPositions, PlayerAndMapEvents) {
  VarFixture f;
  f.hooks.characters[VariableHooks::kPlayer] = {-3, 9, 4};
  f.hooks.eventPlaces[7] = 2;
  f.hooks.characters[2] = {10, 21, 0};
  // Player: 9180000 and 9180005 both address it; sub-numbers 5–9 read 0.
  EXPECT_EQ(ReadInt(f.rt, 9180000), -1);  // precise -3 rounds toward zero
  // Map coordinates are the precise ones halved toward zero: 9 gives 4 and −3 gives −1.
  EXPECT_EQ(ReadInt(f.rt, 9180001), 4);
  EXPECT_EQ(ReadInt(f.rt, 9180002), -3);
  EXPECT_EQ(ReadInt(f.rt, 9180003), 9);
  EXPECT_EQ(ReadInt(f.rt, 9180004), 4);
  EXPECT_EQ(ReadInt(f.rt, 9180005), 0);
  EXPECT_EQ(ReadInt(f.rt, 9189999), 0);
  // A write to a sub-number that reads 0 changes nothing.
  WriteInt(f.rt, 9180005, 50);
  EXPECT_EQ(f.hooks.characters[VariableHooks::kPlayer].preciseX, -3);
  WriteInt(f.rt, 9180010, 6);  // map X of the player (k = 0)
  // A map-coordinate write stores twice the value in the precise field: 6 becomes 12.
  EXPECT_EQ(f.hooks.characters[VariableHooks::kPlayer].preciseX, 12);
  // Event 7 at place 2.
  const int32_t ev7 = 9100000 + 7 * 10;
  // Event 7 sits at 9100070; offset 0 reads precise X 10 halved to 5, and offset 1 reads precise Y
  // 21 halved to 10.
  EXPECT_EQ(ReadInt(f.rt, ev7 + 0), 5);
  EXPECT_EQ(ReadInt(f.rt, ev7 + 1), 10);
  // Offset 1 takes a map Y (3 becomes precise 6), offset 2 stores precise X as given, and offset 4
  // stores the height.
  WriteInt(f.rt, ev7 + 1, 3);
  WriteInt(f.rt, ev7 + 2, 5);
  WriteInt(f.rt, ev7 + 4, -8);
  EXPECT_EQ(f.hooks.characters[2].preciseY, 6);
  EXPECT_EQ(f.hooks.characters[2].preciseX, 5);
  EXPECT_EQ(f.hooks.characters[2].height, -8);
  // An event the map lacks reads 0 and ignores writes.
  EXPECT_EQ(ReadInt(f.rt, 9100000 + 8 * 10 + 2), 0);
  WriteInt(f.rt, 9100000 + 8 * 10 + 2, 1);
  // characters is a std::map whose operator[] inserts, so a zero count for place −1 proves neither
  // GetCharacter nor SetCharacter was called for the missing event.
  EXPECT_EQ(f.hooks.characters.count(-1), 0u);
  EXPECT_EQ(ReadString(f.rt, ev7), "<<ERROR>>");
  EXPECT_TRUE(f.TakeNotices().empty());
}

}  // namespace
}  // namespace lantern
