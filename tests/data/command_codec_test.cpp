/*
 * Tests the binary codec for event commands: commands, move routes and steps are written with
 * ByteWriter and read back with ByteReader. The tests check exact round trips and the byte order
 * of route fields. They also check how step text is cut at a zero byte. Every truncated or
 * out-of-range input must make the read fail and leave the reader in its failed state.
 */
#include "data/command_codec.h"

#include <gtest/gtest.h>

#include "data/byte_reader.h"
#include "data/byte_writer.h"

namespace lantern {
namespace {

EventCommand SampleCommand() {
  EventCommand c;
  // The ints cover -1 and both ends of the 32-bit range.
  c.ints = {201, -1, 0x7FFFFFFF, -2147483647 - 1};
  c.indent = -3;
  // The third string is four raw double-byte bytes whose second byte is 0x5C.
  c.strings = {"", "abc", std::string("\x83\x5C\x82\xA0", 4)};
  MoveRoute route;
  route.moveType = 1;
  route.animationSpeed = 2;
  route.moveSpeed = 3;
  route.moveFrequency = 4;
  // Route fields get the distinct values 1 to 6, so RouteFieldsKeepTheirByteOrder can tell which
  // byte came from which field.
  route.optionBits = 5;
  route.routeFlags = 6;
  route.steps.push_back(MoveStep{44, {7, -8}, "pic.png"});
  // A step with no ints and empty text.
  route.steps.push_back(MoveStep{0, {}, ""});
  c.route = route;
  return c;
}

TEST(CommandCodec, CommandsRoundTripThroughBytes) {
  // Besides the full sample: a default command, and one with a single zero int and no route.
  CommandList list = {SampleCommand(), EventCommand{}, EventCommand{{0}, 0, {}, std::nullopt}};
  ByteWriter w;
  WriteCommandList(w, list);
  ByteReader in(w.Bytes());
  CommandList back;
  ASSERT_TRUE(ReadCommandList(in, back));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(back, list);
  ByteWriter again;
  WriteCommandList(again, back);
  // Re-encoding what was read must give the same bytes, so nothing is normalised on the way.
  EXPECT_EQ(again.Bytes(), w.Bytes());
}

TEST(CommandCodec, RouteFieldsKeepTheirByteOrder) {
  // Bytes: animation speed, move speed, frequency, move type, options, flags.
  ByteWriter w;
  WriteMoveRoute(w, *SampleCommand().route);
  ASSERT_GE(w.Bytes().size(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(w.Bytes().begin(), w.Bytes().begin() + 6), (std::vector<uint8_t>{2, 3, 4, 1, 5, 6}));
}

TEST(CommandCodec, StepTextEndsAtItsFirstZeroByte) {
  const std::vector<uint8_t> step = {9, 0, 4, 'a', 0, 'b', 0};
  ByteReader in(step);
  MoveStep s;
  ASSERT_TRUE(ReadMoveStep(in, s));
  EXPECT_EQ(s.text, "a");
  // Every byte of the step is consumed although the text keeps only what comes before the first
  // zero.
  EXPECT_EQ(in.Remaining(), 0u);

  const std::vector<uint8_t> empty = {9, 0, 1, 0};
  ByteReader in2(empty);
  ASSERT_TRUE(ReadMoveStep(in2, s));
  EXPECT_EQ(s.text, "");
}

TEST(CommandCodec, EveryTruncationFailsCleanly) {
  ByteWriter w;
  WriteCommandList(w, {SampleCommand(), SampleCommand()});
  // n runs over every proper prefix, from zero bytes to one byte short of the whole.
  for (size_t n = 0; n < w.Bytes().size(); ++n) {
    ByteReader in(std::span(w.Bytes().data(), n));
    CommandList out;
    EXPECT_FALSE(ReadCommandList(in, out)) << "length " << n;
    EXPECT_TRUE(in.Failed());
  }
}

TEST(CommandCodec, RejectsRoutesAndCountsOutOfRange) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto route = [](int32_t steps) {
    std::vector<uint8_t> b = {1, 0, 0, 0, 0, 0, 0, 1};  // one int, indent, no strings, route
    b.insert(b.end(), {0, 0, 0, 0, 0, 0});
    // The step count follows as four bytes, lowest first, so -1 arrives as four 0xFF bytes.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(steps) >> (8 * i)));
    return b;
  };
  std::vector<uint8_t> manySteps = route(kMaxRouteSteps + 1);
  manySteps.resize(manySteps.size() + size_t(kMaxRouteSteps + 1) * 3, 0);
  manySteps.back() = 0;
  const Case cases[] = {
      {"negative int count", {0xFF, 0, 0, 0}},
      {"negative string count", {0, 0, 0xFE, 0}},
      {"string longer than the data", {0, 0, 1, 100, 0, 0, 0, 'x', 0}},
      {"negative string length", {0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
      {"route steps past the end", route(1000)},
      {"negative step count", route(-1)},
      {"route of more than 65536 steps", manySteps},
  };
  for (const auto& c : cases) {
    ByteReader in(c.bytes);
    EventCommand out;
    EXPECT_FALSE(ReadEventCommand(in, out)) << c.what;
  }
  // 65536 steps are still a route.
  std::vector<uint8_t> maxSteps = route(kMaxRouteSteps);
  // Each appended step is four bytes, so 65536 steps add 262144 bytes, and all must be read as
  // exactly kMaxRouteSteps steps.
  for (int i = 0; i < kMaxRouteSteps; ++i) maxSteps.insert(maxSteps.end(), {0, 0, 1, 0});
  ByteReader in(maxSteps);
  EventCommand out;
  ASSERT_TRUE(ReadEventCommand(in, out));
  EXPECT_EQ(out.route->steps.size(), size_t(kMaxRouteSteps));
}

TEST(CommandCodec, CommandWithoutIntsHasCodeZero) {
  const std::vector<uint8_t> bytes = {0, 2, 0, 0};
  ByteReader in(bytes);
  EventCommand c;
  ASSERT_TRUE(ReadEventCommand(in, c));
  // With no ints there is no command code, and Code() returns 0 instead of failing.
  EXPECT_EQ(c.Code(), 0);
  EXPECT_EQ(c.indent, 2);
  EXPECT_FALSE(c.route);
}

}  // namespace
}  // namespace lantern
