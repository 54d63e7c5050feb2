// Opening the product's host process through the recording seam: Wine has no
// process access control, so the played token and process stand for an
// administrator's and a LocalSystem host's on Windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_process.h"
#include "recording_process_access_calls.h"

using namespace process_access_test;

namespace {

typedef std::vector<std::string> Calls;

class HostProcess : public ::testing::Test {
 protected:
  void SetUp() override { played = PlayedSystem(); }
  // Each case starts `mayEnd` at the opposite of what it expects.
  HANDLE open(bool* mayEnd) { return openHostProcess(played.hostProcessId, mayEnd); }
};

TEST_F(HostProcess, SeDebugPrivilegeIsEnabledJustAroundTheOpenAndPutBack) {
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  EXPECT_EQ((Calls{"openProcessToken", "lookupPrivilegeValue SeDebugPrivilege", "adjustTokenPrivileges enable",
                   "openProcess terminate (debug enabled)", "adjustTokenPrivileges disable", "closeToken"}),
            played.calls);
  EXPECT_FALSE(played.debugEnabled);
  EXPECT_EQ(0, played.tokensOpen);
  EXPECT_EQ(static_cast<DWORD>(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY), played.tokenAccess);
}

TEST_F(HostProcess, AnAlreadyEnabledPrivilegeStaysEnabled) {
  played.debugEnabled = true;
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  // The previous state lists nothing changed: putting it back changes nothing.
  EXPECT_EQ((Calls{"openProcessToken", "lookupPrivilegeValue SeDebugPrivilege", "adjustTokenPrivileges enable",
                   "openProcess terminate (debug enabled)", "adjustTokenPrivileges nothing", "closeToken"}),
            played.calls);
  EXPECT_TRUE(played.debugEnabled);
  EXPECT_EQ(0, played.tokensOpen);
}

TEST_F(HostProcess, WithoutThePrivilegeTheHostIsOnlyWaitedFor) {
  played.holdsDebug = false;
  bool mayEnd = true;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_FALSE(mayEnd);
  // Not held: nothing to put back, the token closed at once.
  EXPECT_EQ((Calls{"openProcessToken", "lookupPrivilegeValue SeDebugPrivilege", "adjustTokenPrivileges enable",
                   "closeToken", "openProcess terminate", "openProcess synchronize"}),
            played.calls);
  EXPECT_EQ(0, played.tokensOpen);
}

TEST_F(HostProcess, AHostThatMayBeEndedAnywayIsEndedWhenTheTokenCannotBeOpened) {
  played.tokenOpens = false;
  played.terminateWithoutDebug = true;
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  EXPECT_EQ((Calls{"openProcessToken", "openProcess terminate"}), played.calls);
}

TEST_F(HostProcess, NoProcessIdOrNoProcessGivesNothing) {
  bool mayEnd = true;
  EXPECT_EQ(nullptr, openHostProcess(0, &mayEnd));
  EXPECT_FALSE(mayEnd);
  EXPECT_TRUE(played.calls.empty());
  // A process that is gone: the privilege is still put back.
  mayEnd = true;
  EXPECT_EQ(nullptr, openHostProcess(played.hostProcessId + 1, &mayEnd));
  EXPECT_FALSE(mayEnd);
  EXPECT_FALSE(played.debugEnabled);
  EXPECT_EQ(0, played.tokensOpen);
}

}  // namespace
