#include "service_log_text.h"
#include "ulvane_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ServiceLogText, TheOldLogIsTheLogWithOneAppendedAndMustFit) {
  char rotated[16];
  ASSERT_TRUE(rotatedLogPath("C:\\a\\host.log", rotated, 16));
  EXPECT_STREQ("C:\\a\\host.log.1", rotated);
  EXPECT_FALSE(rotatedLogPath("C:\\a\\host.log", rotated, 15));
  EXPECT_STREQ("", rotated);
}

TEST(ServiceLogText, OnlyALogLargerThanTheLimitIsRotated) {
  EXPECT_EQ(10u * 1024u * 1024u, serviceLogLimitBytes);
  EXPECT_FALSE(logNeedsRotation(0));
  EXPECT_FALSE(logNeedsRotation(serviceLogLimitBytes));
  EXPECT_TRUE(logNeedsRotation(serviceLogLimitBytes + 1));
  EXPECT_TRUE(logNeedsRotation(5ull * 1024 * 1024 * 1024));  // beyond 32 bits
}

// During a run the same limit applies before every write; a rotation that
// failed (another program holds the log) is tried again only after another
// step, so that a chatty server does not make every write a rename.
TEST(ServiceLogText, DuringTheRunTheLimitAppliesBeforeEveryWriteAndAFailedMoveWaitsAStep) {
  const uint64_t limit = serviceLogLimitBytes;
  struct Case {
    uint64_t size, retryFrom;
    bool due;
  } cases[] = {{0, 0, false},
               {limit, 0, false},
               {limit + 1, 0, true},
               {limit + 1, rotationRetrySize(limit + 1), false},
               {limit + serviceLogRetryStepBytes, rotationRetrySize(limit + 1), false},
               {limit + 1 + serviceLogRetryStepBytes, rotationRetrySize(limit + 1), true},
               {5ull * 1024 * 1024 * 1024, 0, true}};
  for (const Case& c : cases) EXPECT_EQ(c.due, logRotationDue(c.size, c.retryFrom)) << c.size << " " << c.retryFrom;
  EXPECT_EQ(1024u * 1024u, serviceLogRetryStepBytes);
}

// A due rotation waits for the end of the server's open line, so no line is
// cut between the old log and the new one; but only within the slack, so a
// server that never ends its line still has its log moved aside.
TEST(ServiceLogText, ARotationWaitsForTheEndOfTheServersOpenLine) {
  const uint64_t over = serviceLogLimitBytes + 1;
  const uint64_t pastSlack = serviceLogLimitBytes + serviceLogLineSlackBytes;
  struct Case {
    const char* bytes;
    bool lineOpen;
    uint64_t size;
    size_t before;
  } cases[] = {{"tail\r\nnext line\r\n", true, over, 6},
               {"\nnext", true, over, 1},
               {"no end yet", true, over, 10},
               {"whole\r\n", false, over, 0},
               {"tail\r\nnext", true, pastSlack - 1, 6},
               {"tail\r\nnext", true, pastSlack, 0},
               {"", true, over, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c.before, serverBytesBeforeRotation(c.bytes, strlen(c.bytes), c.lineOpen, c.size))
        << c.bytes << " " << c.lineOpen << " " << c.size;
}

TEST(ServiceLogText, MarkerLines) {
  const LogTime time = {2024, 3, 7, 9, 5, 2};
  char line[200];
  ASSERT_TRUE(formatRunStartLine(time, 4242, line, sizeof line));
  EXPECT_STREQ("2024-03-07 09:05:02 UlvaneWinservice: service run started (process 4242, version " ULVANE_VERSION ")\n", line);
  ASSERT_TRUE(formatStoppedLine(time, 4242, 1066, 1, line, sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: reported STOPPED (process 4242, exit code 1066, "
      "service-specific exit code 1)\n",
      line);
  ASSERT_TRUE(formatStoppedLine({2038, 12, 31, 23, 59, 59}, 4294967295ul, 4294967295u, 0, line, sizeof line));
  EXPECT_STREQ(
      "2038-12-31 23:59:59 UlvaneWinservice: reported STOPPED (process 4294967295, exit code 4294967295, "
      "service-specific exit code 0)\n",
      line);
  ASSERT_TRUE(formatContinuationLine(time, 4242, line, sizeof line));
  EXPECT_STREQ("2024-03-07 09:05:02 UlvaneWinservice: this log continues the run of process 4242\n", line);
  ASSERT_TRUE(formatLostOutputLine(time, 4242, 6ull * 1024 * 1024 * 1024, line, sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: 6442450944 bytes of output were lost (process 4242): the log could "
      "not be written\n",
      line);
}

TEST(ServiceLogText, AMarkerLineThatDoesNotFitIsNotWrittenCut) {
  const LogTime time = {2024, 3, 7, 9, 5, 2};
  std::string whole = "2024-03-07 09:05:02 UlvaneWinservice: service run started (process 7, version " ULVANE_VERSION ")\n";
  char line[128];
  ASSERT_TRUE(formatRunStartLine(time, 7, line, whole.size() + 1));
  EXPECT_EQ(whole, line);
  EXPECT_FALSE(formatRunStartLine(time, 7, line, whole.size()));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatStoppedLine(time, 7, 0, 0, line, 20));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatRunStartLine(time, 7, line, 0));
  EXPECT_FALSE(formatContinuationLine(time, 7, line, 30));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatLostOutputLine(time, 7, 100, line, 30));
  EXPECT_STREQ("", line);
}

}  // namespace
