// Checks the test machinery itself, so that a broken prefix or helper shows up
// as such and not as a fault of the programs under test.
#include "test_support.h"

#include <ddeml.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace ulvane_test;

TEST(TestMachinery, StandInRecordsItsInputAndObeysTheStopByte) {
  std::string dir = freshDirectory("stand in check");
  StandIn standIn(dir);
  ASSERT_TRUE(standIn.setBehaviour("stdin=obey\nexit-code=7\n"));
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 16));
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = readEnd;
  PROCESS_INFORMATION pi = {};
  char env[] = "A=1\0B=2\0";
  std::string cmd = "\"" + standIn.exePath() + "\" one two";
  ASSERT_TRUE(CreateProcessA(standIn.exePath().c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, env, "C:\\", &si, &pi));
  ASSERT_TRUE(standIn.waitFor("started", 10000));
  DWORD written = 0;
  WriteFile(writeEnd, "ax", 2, &written, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(7u, code);
  EXPECT_EQ("ax", standIn.stdinBytes());
  EXPECT_EQ(cmd, standIn.value("cmdline"));
  EXPECT_EQ("C:\\", standIn.value("cwd"));
  std::vector<std::string> envSeen = standIn.environment();
  ASSERT_GE(envSeen.size(), 2u);
  EXPECT_EQ("A=1", envSeen[0]);
  EXPECT_EQ("B=2", envSeen[1]);
}

TEST(TestMachinery, KeeperHostsTheProgramManagerDdeServer) {
  DWORD instance = 0;
  ASSERT_EQ(DMLERR_NO_ERROR, DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0));
  HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  HCONV conversation = DdeConnect(instance, name, name, nullptr);
  EXPECT_TRUE(conversation != nullptr) << DdeGetLastError(instance);
  if (conversation) DdeDisconnect(conversation);
  DdeFreeStringHandle(instance, name);
  DdeUninitialize(instance);
}

// Each case runs once for each Windows version CTest names for it
// (ULVANE_WINE_VERSION): the prefix must report exactly that one, or a run
// meant for Windows 10 would pass on Wine's default.
TEST(TestMachinery, ThePrefixReportsTheWindowsVersionOfTheRun) {
  const char* run = getenv("ULVANE_WINE_VERSION");
  if (!run || !*run) GTEST_SKIP() << "no Windows version named for this run";
  struct Version {
    const char* name;
    DWORD major, minor;
  };
  const Version versions[] = {{"win2k", 5, 0}, {"winxp64", 5, 2}, {"win10", 10, 0}};
  const Version* expected = nullptr;
  for (const Version& v : versions)
    if (strcmp(v.name, run) == 0) expected = &v;
  ASSERT_TRUE(expected != nullptr) << "no expectation for " << run;
  // The version itself: GetVersionExA gives a program without a manifest
  // 6.2 from Windows 8 on.
  typedef LONG(WINAPI * RtlGetVersionCall)(OSVERSIONINFOW*);
  RtlGetVersionCall rtlGetVersion = reinterpret_cast<RtlGetVersionCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
  ASSERT_TRUE(rtlGetVersion != nullptr);
  OSVERSIONINFOW seen = {};
  seen.dwOSVersionInfoSize = sizeof seen;
  ASSERT_EQ(0, rtlGetVersion(&seen));
  EXPECT_EQ(expected->major, seen.dwMajorVersion);
  EXPECT_EQ(expected->minor, seen.dwMinorVersion);
}

// A wait counts the time its tests take, not only its sleeps: a test that
// takes 300 ms is made about four times in a second, where counting the
// sleeps alone would make it fifty times (a quarter of a minute).
TEST(TestMachinery, AWaitEndsAtItsDeadlineHoweverLongItsTestsTake) {
  int tests = 0;
  EXPECT_FALSE(waitUntil(Deadline(1000), [&] {
    ++tests;
    Sleep(300);
    return false;
  }));
  EXPECT_GE(tests, 2);
  EXPECT_LE(tests, 5);
}

TEST(TestMachinery, AWaitSeesAConditionThatHoldsAtOnceOrOnlyAsItsTimeRunsOut) {
  int tests = 0;
  EXPECT_TRUE(waitUntil(Deadline(1000), [&] { return ++tests > 0; }));
  EXPECT_EQ(1, tests);
  // True only once the deadline has passed: the last test comes after it.
  DWORD start = GetTickCount();
  EXPECT_TRUE(waitUntil(Deadline(200), [&] { return GetTickCount() - start > 200; }));
}

TEST(TestMachinery, AUnixScriptGivesItsExitStatusAndLeavesNoFileBehind) {
  const std::string prefix = winePrefix();
  ASSERT_FALSE(prefix.empty());
  const std::string base = prefix + "/ulvane-support-check";
  EXPECT_EQ(0, runUnixScript(base, "test -d '" + prefix + "/dosdevices'"));
  EXPECT_EQ(3, runUnixScript(base, "exit 3"));
  EXPECT_FALSE(pathExists(winPath(base + ".sh")));
  EXPECT_FALSE(pathExists(winPath(base + ".status")));
  EXPECT_FALSE(pathExists(winPath(base + ".status.part")));
}
