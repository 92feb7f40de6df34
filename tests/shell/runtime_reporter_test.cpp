// The runtime's store of notices and message boxes.
#include "shell/runtime_reporter.h"

#include <gtest/gtest.h>

namespace lantern {
namespace {

TEST(RuntimeReporter, KeepsTheFirstNoticesAndPrintsARunOfIdenticalOnesOnce) {
  Kit kit;
  kit.headless = true;
  RuntimeReporter reporter(kit);
  ::testing::internal::CaptureStderr();
  reporter.ErrorNotice("a", "1");
  for (size_t i = 0; i < 2 * kKeptReports; ++i) reporter.ErrorNotice("b", "2");
  reporter.ErrorNotice("c", "3");
  reporter.FlushRepeats();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "notice: a | 1\n"
            "notice: b | 2\n"
            "(the notice above repeated " + std::to_string(2 * kKeptReports - 1) + " more times)\n"
            "notice: c | 3\n");
  ASSERT_EQ(reporter.Notices().size(), kKeptReports);
  EXPECT_EQ(reporter.Notices().front(), RuntimeReporter::Pair("a", "1"));
  EXPECT_EQ(reporter.Notices().back(), RuntimeReporter::Pair("b", "2"));
  EXPECT_EQ(reporter.DroppedNotices(), kKeptReports + 2);  // 2002 notices in all
}

}  // namespace
}  // namespace lantern
