// The shutdown test (two minutes), and the service run without a Service
// Control Manager, which ends with its Java process.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>

using namespace ulvane_test;
using namespace host_test;

namespace {

// The size is compared first because the subtraction would wrap for a text shorter than end.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ShutdownTest, StopsTheServerTwoMinutesAfterItsStart) {
  HostCopy host("shutdown test");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("stdin=obey\n"));
  DWORD start = GetTickCount();
  // Leaves a minute beyond the expected two, so a slow stop still ends by itself.
  ProcessResult r = host.run("/InteractiveShutdown", 180000);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Processing interactive shutdown test.\n"
                      "Servers will be stopped two minutes from now.\n"
                      "Attempting to shutdown...\n"
                      "Shutdown successfully completed\n"),
            r.out);
  EXPECT_EQ("", r.err);
  // One second under the two minutes allows for the coarse tick count and for the moments at which
  // the clocks start.
  EXPECT_GE(elapsed, 119000u);
  EXPECT_EQ("x", host.standIn.stdinBytes());
  EXPECT_EQ("0", host.standIn.value("exit"));
  EXPECT_TRUE(endsWith(host.standIn.value("cmdline"), " -read -service"));
}

TEST(ServiceRunWithoutScm, StartsTheJavaProcessAndExitsWithCode1Later) {
  HostCopy host("service run alone");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=1000\n"));
  DWORD start = GetTickCount();
  ProcessResult r = host.run("", 60000);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  // It ends with the Java process: with standard handles of its own the run
  // has no output pipe to drain, and the dispatcher returned at once.
  EXPECT_GE(elapsed, 1000u);
  EXPECT_LT(elapsed, 30000u);
  EXPECT_TRUE(endsWith(host.standIn.value("cmdline"), " -read -service"));
  EXPECT_EQ("", host.standIn.stdinBytes());
}

}  // namespace
