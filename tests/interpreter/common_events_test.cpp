/*
 * Checks that ParseCommonEvents exactly inverts WriteCommonEvents, and how it treats scrambling,
 * unknown or wrong markers, truncation and oversized counts. LoadCommonEvents is checked against
 * the runtime's file layer and reporter. Most tests write SampleList, change a field or some
 * bytes, parse into a fresh list, and expect writing the result to give the same bytes again.
 */
#include "interpreter/common_events.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/scramble.h"
#include "data/command_codec.h"
#include "runtime/runtime.h"
#include "support/recording_reporter.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using testing::Cmd;
using testing::RecordingReporter;

// Box text expected once for each unknown record marker.
const char* kVersionWarning =
    "コモンイベントファイルの読み込みに失敗しました。\r\n"
    "データのバージョンが違う可能性があります、最新ツールでロードしてください。";

// Event 1 fills the extended text and number lists. Event 2 uses marker 0x8E, which the
// short-layout test shows carries none of those lists.
CommonEventList SampleList() {
  CommonEventList list;
  for (int i = 0; i < 3; ++i) {
    CommonEvent ev;
    ev.number = i;
    ev.name = "ev" + std::to_string(i);
    ev.trigger = static_cast<uint8_t>(i);
    ev.commands = Script(CommandList{Cmd(121, {2000000, 5, 0, 12}), Cmd(0)});
    list.events.push_back(ev);
  }
  list.events[1].note = "note";
  list.events[1].labelTexts[3] = "label";
  list.events[1].choiceTexts[0] = {"a", "b"};
  list.events[1].choiceNumbers[9] = {1, 2, 3};
  list.events[2].shape.layoutMarker = 0x8E;
  return list;
}

TEST(CommonEvents, WriteParseWriteIsByteExact) {
  const CommonEventList list = SampleList();
  const auto bytes = WriteCommonEvents(list);
  CommonEventList back;
  RecordingReporter reporter;
  auto parse = ParseCommonEvents(bytes, back, &reporter);
  ASSERT_EQ(parse.status, CommonEventStatus::Ok) << parse.damage;
  EXPECT_TRUE(reporter.boxes.empty());
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.events[1].note, "note");
  EXPECT_EQ(back.events[1].choiceNumbers[9], (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(back.events[0].commands.List(), list.events[0].commands.List());
  // Writing the parsed list back must reproduce every byte, so any field the parser drops or
  // changes fails here.
  EXPECT_EQ(WriteCommonEvents(back), bytes);
}

TEST(CommonEvents, ScrambledFileRoundTripsAndIsChecked) {
  CommonEventList list = SampleList();
  // With this header the file is scrambled yet still parses and round-trips. Flipping byte 2 must
  // give Tampered and at least one notice or box.
  list.header = {7, 0, 0, 11, 0, 0, 0, 0, 0, 13};
  auto bytes = WriteCommonEvents(list);
  CommonEventList back;
  ASSERT_EQ(ParseCommonEvents(bytes, back, nullptr).status, CommonEventStatus::Ok);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(WriteCommonEvents(back), bytes);

  // A changed checksum byte is caught.
  bytes[2] ^= 0x55;
  RecordingReporter reporter;
  EXPECT_EQ(ParseCommonEvents(bytes, back, &reporter).status, CommonEventStatus::Tampered);
  EXPECT_FALSE(reporter.notices.empty() && reporter.boxes.empty());
}

TEST(CommonEvents, RecordNumbersAreThePositions) {
  CommonEventList list = SampleList();
  // Parsed numbers are positions, so 77 never reaches number, yet it is written back unchanged.
  list.events[2].shape.fileNumber = 77;
  const auto bytes = WriteCommonEvents(list);
  CommonEventList back;
  ASSERT_EQ(ParseCommonEvents(bytes, back, nullptr).status, CommonEventStatus::Ok);
  EXPECT_EQ(back.events[2].number, 2);
  EXPECT_EQ(WriteCommonEvents(back), bytes);
}

TEST(CommonEvents, ShortLayoutKeepsInitialExtendedFields) {
  const auto bytes = WriteCommonEvents(SampleList());
  CommonEventList back;
  ASSERT_EQ(ParseCommonEvents(bytes, back, nullptr).status, CommonEventStatus::Ok);
  const CommonEvent& ev = back.events[2];
  // These lists keep their initial sizes of 10, 10 and 5, with default values.
  EXPECT_EQ(ev.labelTexts, std::vector<std::string>(10));
  EXPECT_EQ(ev.labelBytes, std::vector<uint8_t>(10));
  EXPECT_EQ(ev.defaultNumbers, std::vector<int32_t>(5));
}

// A longer stored list (12 labels) replaces the initial one. A shorter one (3) overwrites only its
// first entries and keeps length 10, and a count of 0 leaves the five defaults.
TEST(CommonEvents, StoredListsOverlayTheirInitialLengths) {
  CommonEventList list = SampleList();
  CommonEvent& many = list.events[0];
  many.labelTexts.resize(12);
  many.labelTexts[11] = "twelfth";
  CommonEvent& few = list.events[1];
  few.labelTexts[0] = "one";
  few.shape.labelTextCount = 3;
  few.shape.defaultNumberCount = 0;
  const auto bytes = WriteCommonEvents(list);
  CommonEventList back;
  ASSERT_EQ(ParseCommonEvents(bytes, back, nullptr).status, CommonEventStatus::Ok);
  EXPECT_EQ(back.events[0].labelTexts.size(), 12u);
  EXPECT_EQ(back.events[0].labelTexts[11], "twelfth");
  EXPECT_EQ(back.events[1].labelTexts.size(), 10u);
  EXPECT_EQ(back.events[1].labelTexts[0], "one");
  EXPECT_EQ(back.events[1].defaultNumbers, std::vector<int32_t>(5));
  EXPECT_EQ(WriteCommonEvents(back), bytes);
}

// Each unknown marker shows the version box, but parsing still succeeds and round-trips.
TEST(CommonEvents, UnknownRecordMarkersWarnAndReadOn) {
  CommonEventList list = SampleList();
  list.events[0].shape.layoutMarker = 0x90;
  list.events[1].shape.endMarker = 0x00;
  const auto bytes = WriteCommonEvents(list);
  CommonEventList back;
  RecordingReporter reporter;
  ASSERT_EQ(ParseCommonEvents(bytes, back, &reporter).status, CommonEventStatus::Ok);
  EXPECT_EQ(back.Count(), 3);
  ASSERT_EQ(reporter.boxes.size(), 2u);
  EXPECT_EQ(reporter.boxes[0].first, "読み込み失敗");
  EXPECT_EQ(reporter.boxes[0].second, kVersionWarning);
  EXPECT_EQ(WriteCommonEvents(back), bytes);
}

// A wrong section marker at byte 10 is refused before the list changes. A wrong final end marker
// is refused after earlier records are kept. Neither shows a box.
TEST(CommonEvents, WrongMarkersRefuseSilently) {
  auto bytes = WriteCommonEvents(SampleList());
  CommonEventList back;
  back.events.resize(5);
  RecordingReporter reporter;

  auto badSection = bytes;
  badSection[10] = 0x8E;
  EXPECT_EQ(ParseCommonEvents(badSection, back, &reporter).status, CommonEventStatus::Refused);
  EXPECT_EQ(back.Count(), 5) << "a wrong section marker leaves the list alone";

  auto badEnd = bytes;
  badEnd.back() = 0;
  EXPECT_EQ(ParseCommonEvents(badEnd, back, &reporter).status, CommonEventStatus::Refused);
  EXPECT_EQ(back.Count(), 3) << "records read before a wrong end marker stay";
  EXPECT_TRUE(reporter.boxes.empty());
}

TEST(CommonEvents, DamagedFilesAreRefusedNeverOverrun) {
  const auto bytes = WriteCommonEvents(SampleList());
  // Every truncation.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CommonEventList back;
    auto parse = ParseCommonEvents(std::span(bytes.data(), n), back, nullptr);
    EXPECT_EQ(parse.status, CommonEventStatus::Refused) << n;
    EXPECT_LE(back.Count(), 3);
  }
  // A count far past the end of the file.
  auto hugeCount = bytes;
  // These four bytes hold the record count; filling them asks for far more records than the file
  // has.
  hugeCount[11] = 0xFF;
  hugeCount[12] = 0xFF;
  hugeCount[13] = 0xFF;
  hugeCount[14] = 0x7F;
  CommonEventList back;
  auto parse = ParseCommonEvents(hugeCount, back, nullptr);
  EXPECT_EQ(parse.status, CommonEventStatus::Refused);
  EXPECT_FALSE(parse.damage.empty());
}

TEST(CommonEvents, LoadReportsMissingAndDamagedFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("lantern_ce_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  testing::ScriptGame game;
  game.rt.files = FileLayer(dir);
  game.rt.commonEvents.events.resize(2);

  // A missing file empties the list and shows one box. A file cut 9 bytes short shows a second.
  EXPECT_EQ(LoadCommonEvents(game.rt), CommonEventStatus::Refused);
  EXPECT_EQ(game.rt.commonEvents.Count(), 0);
  ASSERT_EQ(game.reporter.boxes.size(), 1u);
  EXPECT_EQ(game.reporter.boxes[0].first, "読み込みエラー");
  EXPECT_EQ(game.reporter.boxes[0].second, "コモンイベントデータの読み込みに失敗しました");

  const auto bytes = WriteCommonEvents(SampleList());
  ASSERT_TRUE(game.rt.files.WriteAtomic(kCommonEventPath, bytes).ok);
  EXPECT_EQ(LoadCommonEvents(game.rt), CommonEventStatus::Ok);
  EXPECT_EQ(game.rt.commonEvents.Count(), 3);

  ASSERT_TRUE(game.rt.files.WriteAtomic(kCommonEventPath, std::span(bytes.data(), bytes.size() - 9)).ok);
  EXPECT_EQ(LoadCommonEvents(game.rt), CommonEventStatus::Refused);
  EXPECT_EQ(game.reporter.boxes.size(), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lantern
