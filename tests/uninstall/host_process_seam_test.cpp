// Opening the product's host process through the recording seam: Wine has no
// process access control, so the played token and process stand for an
// administrator's and a LocalSystem host's on Windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_process.h"
#include "process_access_calls.h"
#include "recording_process_access_calls.h"

using namespace process_access_test;

namespace {

typedef std::vector<std::string> Calls;

class HostProcess : public ::testing::Test {
 protected:
  void SetUp() override { played = PlayedSystem(); }
  // Each case starts `mayEnd` at the opposite of what it expects.
  HANDLE open(bool* mayEnd) { return openHostProcess(played.hostProcessId, hostImage, mayEnd); }
  // The registered host in its long form, as the service's removal has it.
  const char* hostImage = "C:\\Ulvane Install\\UlvaneWinservice.exe";
};

TEST_F(HostProcess, SeDebugPrivilegeIsEnabledJustAroundTheOpenAndPutBack) {
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  EXPECT_EQ((Calls{"openProcessToken", "lookupPrivilegeValue SeDebugPrivilege", "adjustTokenPrivileges enable",
                   "openProcess terminate (debug enabled)", "adjustTokenPrivileges disable", "closeToken",
                   "processImagePath"}),
            played.calls);
  EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION),
            played.processAccess);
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
                   "openProcess terminate (debug enabled)", "adjustTokenPrivileges nothing", "closeToken",
                   "processImagePath"}),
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
                   "closeToken", "openProcess terminate", "openProcess synchronize", "processImagePath"}),
            played.calls);
  EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION), played.processAccess);
  EXPECT_EQ(0, played.tokensOpen);
}

TEST_F(HostProcess, AHostThatMayBeEndedAnywayIsEndedWhenTheTokenCannotBeOpened) {
  played.tokenOpens = false;
  played.terminateWithoutDebug = true;
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  EXPECT_EQ((Calls{"openProcessToken", "openProcess terminate", "processImagePath"}), played.calls);
}

TEST_F(HostProcess, AProcessThatDoesNotRunTheHostIsNeitherEndedNorWaitedFor) {
  struct Case {
    const char* name;
    std::string image;
    bool holdsDebug;
  };
  const Case cases[] = {
      {"another program", "C:\\WINDOWS\\system32\\notepad.exe", true},
      {"a host of another installation", "C:\\Other\\UlvaneWinservice.exe", true},
      {"a name that only begins like the host's", "C:\\Ulvane Install\\UlvaneWinservice.exe.old", true},
      {"an image that cannot be read", "", true},
      {"another program, opened for waiting only", "C:\\WINDOWS\\system32\\notepad.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    played = PlayedSystem();
    played.image = c.image;
    played.holdsDebug = c.holdsDebug;
    bool mayEnd = true;
    EXPECT_EQ(nullptr, open(&mayEnd));
    EXPECT_FALSE(mayEnd);
    ASSERT_GE(played.calls.size(), 2u);
    EXPECT_EQ((Calls{"processImagePath", "closeProcess"}), Calls(played.calls.end() - 2, played.calls.end()));
    EXPECT_EQ(0, played.processesOpen);
    EXPECT_FALSE(played.debugEnabled);
    EXPECT_EQ(0, played.tokensOpen);
  }
}

TEST_F(HostProcess, TheHostIsKnownInAnyCaseOfItsLetters) {
  played.image = "c:\\ULVANE install\\ulvanewinservice.EXE";
  bool mayEnd = false;
  EXPECT_NE(nullptr, open(&mayEnd));
  EXPECT_TRUE(mayEnd);
  EXPECT_EQ(1, played.processesOpen);
}

TEST_F(HostProcess, NoProcessIdOrNoProcessGivesNothing) {
  bool mayEnd = true;
  EXPECT_EQ(nullptr, openHostProcess(0, hostImage, &mayEnd));
  EXPECT_FALSE(mayEnd);
  EXPECT_TRUE(played.calls.empty());
  // A process that is gone: the privilege is still put back.
  mayEnd = true;
  EXPECT_EQ(nullptr, openHostProcess(played.hostProcessId + 1, hostImage, &mayEnd));
  EXPECT_FALSE(mayEnd);
  EXPECT_FALSE(played.debugEnabled);
  EXPECT_EQ(0, played.tokensOpen);
}

}  // namespace

namespace {

// A host found STOPPED: its lingering process is looked for by the file name
// of its executable, then by its image, as when its id came from the Service
// Control Manager.
TEST_F(HostProcess, ALingeringHostIsFoundByItsFileNameAndItsImage) {
  struct Case {
    const char* name;
    std::vector<std::pair<DWORD, std::string>> processes;
    std::string image;  // of the host's id
    size_t found;
    size_t opened;  // processes opened to be checked
  };
  const Case cases[] = {
      {"the host among others", {{4, "System"}, {8, "notepad.exe"}, {4242, "UlvaneWinservice.exe"}},
       "C:\\Ulvane Install\\UlvaneWinservice.exe", 1, 1},
      {"the file name in other letter case, or as a full path",
       {{4242, "C:\\ULVANE~1\\ULVANEWINSERVICE.EXE"}}, "C:\\Ulvane Install\\UlvaneWinservice.exe", 1, 1},
      {"a host of another installation", {{4242, "UlvaneWinservice.exe"}}, "C:\\Other\\UlvaneWinservice.exe", 0,
       1},
      {"no process of the host's name", {{4, "System"}, {4242, "notepad.exe"}}, "", 0, 0},
      {"a name that only begins like the host's", {{4242, "UlvaneWinservice.exe.old"}}, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    played = PlayedSystem();
    played.processes = c.processes;
    played.image = c.image;
    HANDLE processes[4] = {};
    bool mayEnd[4] = {};
    EXPECT_EQ(c.found, openProcessesRunningHost(hostImage, processes, mayEnd, 4));
    EXPECT_EQ(c.found, static_cast<size_t>(played.processesOpen));
    size_t opens = 0;
    for (const std::string& call : played.calls)
      if (call.compare(0, 11, "openProcess") == 0 && call != "openProcessToken") ++opens;
    EXPECT_EQ(c.opened, opens);
    if (c.found) EXPECT_TRUE(mayEnd[0]);
    EXPECT_FALSE(played.debugEnabled);
    EXPECT_EQ(0, played.tokensOpen);
    for (size_t i = 0; i < c.found; ++i) closeProcess(processes[i]);
  }
}

TEST_F(HostProcess, NoSnapshotOrNoRoomFindsNothing) {
  played.snapshotWorks = false;
  HANDLE processes[1] = {};
  bool mayEnd[1] = {};
  EXPECT_EQ(0u, openProcessesRunningHost(hostImage, processes, mayEnd, 1));
  EXPECT_EQ((Calls{"visitProcesses"}), played.calls);
  played = PlayedSystem();
  EXPECT_EQ(0u, openProcessesRunningHost(hostImage, processes, mayEnd, 0));
  EXPECT_EQ(0, played.processesOpen);
}

}  // namespace
