// The service run under this prefix's Service Control Manager: the real
// program, registered by its own "-install", with the stand-in as its Java
// process. The slow case (a forced end after three minutes) runs in parallel
// with the rest, each case in its own prefix. Controls that this Service
// Control Manager does not pass on (SHUTDOWN, and any control while a stop is
// pending) are driven through the real handler by host_control_probe.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const serviceName = hostServiceName;

class ServiceRun : public ::testing::Test {
 protected:
  HostCopy host{"Ulvane service run"};

  // Registers the host with "-install" and starts it; waits for the Java
  // process to have started.
  void startWith(const std::string& behaviour, const std::string& extraSettings = "") {
    ASSERT_TRUE(host.writeStandInSettings(extraSettings));
    ASSERT_TRUE(host.standIn.setBehaviour(behaviour));
    ProcessResult install = host.run("-install");
    ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
    ASSERT_TRUE(startService(serviceName));
    SERVICE_STATUS status = {};
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000, &status));
    EXPECT_EQ(0u, status.dwCheckPoint);
    EXPECT_EQ(expectedAccepted, status.dwControlsAccepted);
    EXPECT_EQ(SERVICE_WIN32_OWN_PROCESS, status.dwServiceType);
    ASSERT_TRUE(queryService(serviceName, &status, &hostProcessId));
  }

  // Opens the stand-in's process, so its exit code can be read once it ends.
  HANDLE openJavaProcess() { return host.standIn.openProcess(20000); }

  SERVICE_STATUS control(DWORD code, DWORD* elapsedMs = nullptr) {
    SERVICE_STATUS status = {};
    DWORD error = 0, start = GetTickCount();
    EXPECT_TRUE(controlService(serviceName, code, &status, &error)) << "control " << code << " error " << error;
    if (elapsedMs) *elapsedMs = GetTickCount() - start;
    return status;
  }

  DWORD checkPoint() {
    SERVICE_STATUS status = {};
    EXPECT_TRUE(queryService(serviceName, &status));
    return status.dwCheckPoint;
  }

  void expectStoppedCleanly(DWORD timeoutMs) {
    SERVICE_STATUS status = {};
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, timeoutMs, &status));
    EXPECT_EQ(0u, status.dwCheckPoint);
    EXPECT_EQ(0u, status.dwWin32ExitCode);
    EXPECT_EQ(0u, status.dwServiceSpecificExitCode);
  }

  DWORD hostProcessId = 0;
  // What the host accepts on the Windows it is shown.
  DWORD expectedAccepted = acceptedControlsHere();
};

TEST_F(ServiceRun, AStopThatTheJavaProcessObeys) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=3000\n"));
  HANDLE java = openJavaProcess();
  ASSERT_TRUE(java);
  // The host's directory has blanks and comes first in the library path.
  std::string line = host.standIn.value("cmdline");
  EXPECT_EQ(0u, line.find("java -Djava.library.path=\"" + host.dir + ";"));
  EXPECT_EQ(line.size() - 15, line.find(" -read -service"));

  DWORD elapsed = 0;
  SERVICE_STATUS status = control(SERVICE_CONTROL_INTERROGATE, &elapsed);
  EXPECT_EQ(SERVICE_RUNNING, status.dwCurrentState);
  // Without the one-second delay that an interrogation has during a stop.
  EXPECT_LT(elapsed, 1000u) << "an interrogation while running is answered at once";

  status = control(SERVICE_CONTROL_STOP);
  EXPECT_EQ(SERVICE_STOP_PENDING, status.dwCurrentState);
  EXPECT_EQ(1u, status.dwCheckPoint);
  EXPECT_EQ(0u, status.dwWin32ExitCode);

  // The Service Control Manager passes no control on while a stop is
  // pending; the watcher's checkpoints reach it.
  Sleep(1500);
  EXPECT_TRUE(queryService(serviceName, &status));
  EXPECT_EQ(SERVICE_STOP_PENDING, status.dwCurrentState);
  EXPECT_GE(status.dwCheckPoint, 2u);

  ASSERT_NO_FATAL_FAILURE(expectStoppedCleanly(20000));
  DWORD stoppedAt = GetTickCount();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 1000));
  EXPECT_EQ("x", host.standIn.stdinBytes());
  CloseHandle(java);

  // Nothing holds the output pipe any more: the host ends right after
  // STOPPED, with exit code 1.
  DWORD exitCode = 0;
  ASSERT_TRUE(waitForProcessExit(hostProcessId, 5000, &exitCode)) << "the host lingers after STOPPED";
  EXPECT_EQ(1u, exitCode);
  RecordProperty("hostGoneAfterStoppedMs", static_cast<int>(GetTickCount() - stoppedAt));
}

TEST_F(ServiceRun, AJavaProcessWhoseHostIsEndedByForceSeesTheEndOfItsInput) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  HANDLE java = openJavaProcess();
  ASSERT_TRUE(java);
  killProcess(hostProcessId);
  ASSERT_TRUE(waitForProcessExit(hostProcessId, 5000));
  // Only the read end of the pipe reached the Java process, so with the host
  // gone nothing holds a write end any more.
  EXPECT_TRUE(host.standIn.waitFor("stdin-eof", 3000));
  EXPECT_EQ("", host.standIn.stdinBytes());
  TerminateProcess(java, 0);
  CloseHandle(java);
}

TEST_F(ServiceRun, AJavaProcessThatIgnoresTheStopByteIsEndedByForce) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  HANDLE java = openJavaProcess();
  ASSERT_TRUE(java);
  DWORD stopAt = GetTickCount();
  SERVICE_STATUS status = control(SERVICE_CONTROL_STOP);
  EXPECT_EQ(SERVICE_STOP_PENDING, status.dwCurrentState);
  EXPECT_EQ(1u, status.dwCheckPoint);

  // The checkpoint rises about once a second.
  Sleep(2000);
  DWORD first = checkPoint();
  Sleep(10000);
  DWORD rise = checkPoint() - first;
  EXPECT_GE(rise, 8u);
  EXPECT_LE(rise, 12u);
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOP_PENDING, 0));

  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 200000));
  DWORD endedAfter = GetTickCount() - stopAt;
  EXPECT_GE(endedAfter, 178000u);
  DWORD javaExit = 99;
  GetExitCodeProcess(java, &javaExit);
  EXPECT_EQ(0u, javaExit);
  CloseHandle(java);
  EXPECT_EQ("x", host.standIn.stdinBytes());
  EXPECT_EQ("", host.standIn.value("exit")) << "ended by force, not by itself";
  ASSERT_NO_FATAL_FAILURE(expectStoppedCleanly(10000));
}

TEST_F(ServiceRun, AJavaProcessThatCannotStartIsAFailedService) {
  ASSERT_TRUE(host.writeSettings("javapath: " + host.dir + "\njavaexe: " + host.dir +
                                 "\\missing.exe\nclasspath: C:\\a.jar\n"));
  ProcessResult install = host.run("-install");
  ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
  ASSERT_TRUE(startService(serviceName));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), status.dwWin32ExitCode);
  EXPECT_EQ(0u, status.dwCheckPoint);
}

TEST_F(ServiceRun, AJavaProcessThatEndsByItselfStopsTheService) {
  ASSERT_NO_FATAL_FAILURE(startWith("lifetime-ms=2000\n"));
  ASSERT_NO_FATAL_FAILURE(expectStoppedCleanly(20000));
  EXPECT_EQ("", host.standIn.stdinBytes());
}

// The final report's codes as the Service Control Manager keeps them, and
// the service log's STOPPED line.
struct EndCase {
  const char* name;
  const char* behaviour;
  bool stop;
  DWORD win32, specific;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ServiceRunEnd : public ServiceRun, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ServiceRunEnd, TheStoppedReportCarriesTheCodesOfHowTheJavaProcessEnded) {
  const EndCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWith(c.behaviour));
  HANDLE java = openJavaProcess();
  ASSERT_TRUE(java);
  if (c.stop) control(SERVICE_CONTROL_STOP);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(c.win32, status.dwWin32ExitCode);
  EXPECT_EQ(c.specific, status.dwServiceSpecificExitCode);
  EXPECT_EQ(0u, status.dwCheckPoint);
  EXPECT_EQ(expectedAccepted, status.dwControlsAccepted);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 1000));
  CloseHandle(java);

  // The host writes the line just after its report, so a busy machine may
  // show STOPPED before the line is there.
  std::string log;
  std::string line = "reported STOPPED (process " + std::to_string(hostProcessId) + ", exit code " +
                     std::to_string(c.win32) + ", service-specific exit code " + std::to_string(c.specific) + ")";
  EXPECT_TRUE(waitUntil(Deadline(10000), [&] {
    return readFile(host.dir + "\\UlvaneWinservice.log", &log) && log.find("reported STOPPED") != std::string::npos;
  })) << log;
  EXPECT_NE(std::string::npos, log.find(line)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ServiceRunEnd,
    ::testing::Values(EndCase{"OnItsOwnWithExitCode3", "lifetime-ms=1000\nexit-code=3\n", false,
                              ERROR_SERVICE_SPECIFIC_ERROR, 3},
                      EndCase{"OnItsOwnWithExitCode0", "lifetime-ms=1000\nexit-code=0\n", false, 0, 0},
                      EndCase{"OnRequestWithExitCode3", "stdin=obey\nexit-code=3\n", true, 0, 0}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Before Vista the host accepts STOP and SHUTDOWN; from Vista on PRESHUTDOWN
// as well, in every report, the final one included.
struct VersionCase {
  const char* version;
  DWORD accepted;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.version; }

class ServiceRunOnWindows : public ServiceRun, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ServiceRunOnWindows, TheAcceptedControlsFollowTheWindowsVersion) {
  ASSERT_TRUE(setWindowsVersionFor("UlvaneWinservice.exe", GetParam().version));
  expectedAccepted = GetParam().accepted;
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  SERVICE_STATUS status = control(SERVICE_CONTROL_STOP);
  EXPECT_EQ(GetParam().accepted, status.dwControlsAccepted);
  ASSERT_NO_FATAL_FAILURE(expectStoppedCleanly(20000));
  ASSERT_TRUE(queryService(serviceName, &status));
  EXPECT_EQ(GetParam().accepted, status.dwControlsAccepted);
}

INSTANTIATE_TEST_SUITE_P(Versions, ServiceRunOnWindows,
                         ::testing::Values(VersionCase{"win2k", acceptsStopShutdown},
                                           VersionCase{"win10", acceptsStopShutdownPreshutdown}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.version);
                         });

}  // namespace
