#include "service_log_text.h"
#include "ulvane_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// The log's line state follows what was written, also when a write failed
// part way and so cut a line.
TEST(ServiceLogText, TheLogEndsWithinALineUnlessWhatWasWrittenEndsWithALineFeed) {
  struct Case {
    const char* bytes;
    size_t written;
    bool before, after;
  } cases[] = {{"whole\r\n", 7, true, false},   {"whole\r\n", 5, false, true}, {"whole\r\n", 6, false, true},
               {"open", 4, false, true},        {"\n", 1, true, false},        {"nothing", 0, true, true},
               {"nothing", 0, false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.after, logEndsWithinLine(c.before, c.bytes, c.written)) << c.bytes << " " << c.written;
}

// The steps of a write, in order. A line of the host's, and the line of what
// was lost, begin on a line of their own, the line break going to the log
// that holds the open line, before a rotation: the server's open last line is
// never split between the old log and the new one, and the new log's
// continuation line is never followed by an empty line. The server's output
// continues its line; past the slack a rotation cuts it (see above).
TEST(ServiceLogText, AWriteEndsTheOpenLineBeforeTheRotationWhenItsFirstLineMustBeginOnItsOwn) {
  const LogStep B = LogStep::LineBreak, R = LogStep::Rotation, L = LogStep::LostLine, W = LogStep::Bytes;
  struct Case {
    bool hostLine, lineOpen, rotationDue, outputLost;
    std::vector<LogStep> steps;
  } cases[] = {
      {false, false, false, false, {W}},
      {false, true, false, false, {W}},
      {true, false, false, false, {W}},
      {true, true, false, false, {B, W}},
      {true, false, true, false, {R, W}},
      // The STOPPED line after an open last line, with the log over its limit.
      {true, true, true, false, {B, R, W}},
      {false, true, true, false, {R, W}},
      {false, false, false, true, {L, W}},
      // A failed write that cut a line, or that came after an open line.
      {false, true, false, true, {B, L, W}},
      {true, true, false, true, {B, L, W}},
      {false, false, true, true, {R, L, W}},
      {false, true, true, true, {B, R, L, W}},
      {true, true, true, true, {B, R, L, W}},
  };
  for (const Case& c : cases) {
    LogWritePlan plan = planLogWrite(c.hostLine, c.lineOpen, c.rotationDue, c.outputLost);
    ASSERT_LE(plan.count, 4u);
    EXPECT_EQ(c.steps, std::vector<LogStep>(plan.steps, plan.steps + plan.count))
        << "host " << c.hostLine << " open " << c.lineOpen << " due " << c.rotationDue << " lost " << c.outputLost;
  }
}

TEST(ServiceLogText, MarkerLines) {
  const LogTime time = {2024, 3, 7, 9, 5, 2};
  char line[200];
  ASSERT_TRUE(formatRunStartLine(time, 4242, line, sizeof line));
  EXPECT_STREQ("2024-03-07 09:05:02 UlvaneWinservice: service run started (process 4242, version " ULVANE_VERSION ")\n", line);
  ASSERT_TRUE(formatStoppedLine(time, 4242, 1066, 1, nullptr, line, sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: reported STOPPED (process 4242, exit code 1066, "
      "service-specific exit code 1)\n",
      line);
  ASSERT_TRUE(formatStoppedLine({2038, 12, 31, 23, 59, 59}, 4294967295ul, 4294967295u, 0, nullptr, line, sizeof line));
  EXPECT_STREQ(
      "2038-12-31 23:59:59 UlvaneWinservice: reported STOPPED (process 4294967295, exit code 4294967295, "
      "service-specific exit code 0)\n",
      line);
  // A forced end tells why after the codes.
  ASSERT_TRUE(formatStoppedLine(time, 4242, 0, 0, "ended by force 180 seconds after the stop request", line,
                                sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: reported STOPPED (process 4242, exit code 0, "
      "service-specific exit code 0): ended by force 180 seconds after the stop request\n",
      line);
  ASSERT_TRUE(formatContinuationLine(time, 4242, line, sizeof line));
  EXPECT_STREQ("2024-03-07 09:05:02 UlvaneWinservice: this log continues the run of process 4242\n", line);
  ASSERT_TRUE(formatLostOutputLine(time, 4242, 6ull * 1024 * 1024 * 1024, line, sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: 6442450944 bytes of output were lost (process 4242): the log could "
      "not be written\n",
      line);
  const char* runtime = "the Java runtime C:\\jdk-17.0.10, version 17.0.10, chosen by javapath auto:17";
  ASSERT_TRUE(formatJavaRuntimeLine(time, 4242, runtime, line, sizeof line));
  EXPECT_STREQ(
      "2024-03-07 09:05:02 UlvaneWinservice: starting the Java runtime C:\\jdk-17.0.10, version 17.0.10, chosen by "
      "javapath auto:17 (process 4242)\n",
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
  EXPECT_FALSE(formatStoppedLine(time, 7, 0, 0, nullptr, line, 20));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatRunStartLine(time, 7, line, 0));
  EXPECT_FALSE(formatContinuationLine(time, 7, line, 30));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatLostOutputLine(time, 7, 100, line, 30));
  EXPECT_STREQ("", line);
  EXPECT_FALSE(formatJavaRuntimeLine(time, 7, "the Java runtime C:\\j", line, 50));
  EXPECT_STREQ("", line);
}

}  // namespace

namespace {

TEST(ServiceLogPath, BesideTheExecutableOrInTheDirectoryOfTheSetting) {
  struct Case {
    const char* executable;
    const char* directory;
    const char* log;
  } cases[] = {
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", "", "C:\\Program Files\\Ulvane\\UlvaneWinservice.log"},
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", "D:\\Ulvane logs",
       "D:\\Ulvane logs\\UlvaneWinservice.log"},
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", "D:\\Ulvane logs\\", "D:\\Ulvane logs\\UlvaneWinservice.log"},
      {"C:\\u.v\\host", "D:/logs/", "D:/logs/host.log"},
      {"C:\\u\\host.x.exe", "\\\\server\\share", "\\\\server\\share\\host.x.log"},
  };
  for (const Case& c : cases) {
    char log[64] = "x";
    ASSERT_TRUE(serviceLogPath(c.executable, c.directory, log, sizeof log)) << c.directory;
    EXPECT_STREQ(c.log, log);
  }
  char log[14] = "x";
  EXPECT_TRUE(serviceLogPath("C:\\u\\host.exe", "D:\\l", log, sizeof log)) << "D:\\l\\host.log: 13 characters";
  EXPECT_FALSE(serviceLogPath("C:\\u\\host.exe", "D:\\lo", log, sizeof log));
  EXPECT_STREQ("", log);
}

}  // namespace
