// What "-install" sets on the new service beyond its registration, as the
// host passes it: through host_control_probe, whose recording unit of the
// install-time configuration logs every structure before Windows gets it.
// Wine stores the description (the registration test reads it back) but no
// recovery actions (their query fails with 87) and refuses the flag that
// applies them to a STOPPED report with an error, so only the seam shows them.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const installed =
    "Successfully installed Ulvane 2000/NT service \"Ulvane Server Manager\".\n"
    "Service will automatically start after reboot, or\n"
    "may be manually started from the Control Panel.\n";

// Restart after 60 s at the first and second failure (SC_ACTION_RESTART 1),
// nothing after (SC_ACTION_NONE 0), the count reset after a day.
const char* const recoveryActions =
    "config level=2 reset=86400 reboot=null command=null actions=3 1/60000,1/60000,0/0";
// The preshutdown time-out: the watcher's 180 one-second cycles and ten more seconds.
const char* const preshutdownTimeout = "config level=7 timeout=190000";
const char* const failureActionsFlag = "config level=4 non-crash=1";

struct VersionCase {
  const char* version;
  bool vista;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.version; }

class InstallConfiguration : public ::testing::TestWithParam<VersionCase> {
 protected:
  HostCopy probe{"Ulvane install configuration", "host_control_probe.exe", "host_control_probe.exe"};

  // The structures passed, in order, without the answers.
  std::vector<std::string> configured() const {
    std::string text;
    std::vector<std::string> lines;
    readFile(probe.dir + "\\probe.log", &text);
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = text.substr(start, nl - start);
      if (line.compare(0, 7, "config ") == 0 && line.find(" result=") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_P(InstallConfiguration, DescriptionAndRecoveryAlwaysPreshutdownAndTheFlagFromVistaOn) {
  ASSERT_TRUE(probe.writeStandInSettings());
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", GetParam().version));
  ProcessResult r = probe.run("-install");
  EXPECT_EQ(asWritten(installed), r.out) << "whatever Windows answered";
  EXPECT_EQ("", r.err);

  std::vector<std::string> expected = {
      "config level=1 description=Runs the Ulvane server manager (pernhalt.tools.ServerManager) in a Java virtual "
      "machine, so that the Ulvane servers it manages start with Windows and stop with it.",
      recoveryActions};
  if (GetParam().vista) {
    expected.push_back(failureActionsFlag);
    expected.push_back(preshutdownTimeout);
  }
  EXPECT_EQ(expected, configured());

  // The removal undoes the event source alone; it sets nothing.
  r = probe.run("-uninstall");
  EXPECT_EQ(0u, r.out.find("Successfully uninstalled")) << r.out;
  EXPECT_EQ(expected, configured());
}

INSTANTIATE_TEST_SUITE_P(Versions, InstallConfiguration,
                         ::testing::Values(VersionCase{"win2k", false}, VersionCase{"winxp", false},
                                           VersionCase{"vista", true}, VersionCase{"win10", true}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.version);
                         });

// A refused setting prints nothing and leaves the install reported as
// succeeded: here Wine refuses the flag, as the probe's log shows.
TEST(InstallConfigurationRefused, TheInstallIsReportedAsToday) {
  HostCopy probe{"Ulvane install refused", "host_control_probe.exe", "host_control_probe.exe"};
  ASSERT_TRUE(probe.writeStandInSettings());
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", "win10"));
  ProcessResult r = probe.run("-install");
  std::string log;
  ASSERT_TRUE(readFile(probe.dir + "\\probe.log", &log));
  ASSERT_NE(std::string::npos, log.find("config level=4 result=0")) << log;
  EXPECT_EQ(asWritten(installed), r.out);
  EXPECT_EQ(1u, r.exitCode);
}

}  // namespace
