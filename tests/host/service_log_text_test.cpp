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
}

}  // namespace
