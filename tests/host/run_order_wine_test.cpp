// The start and the end of a service run in the orders that Wine cannot time
// by itself, through host_control_probe (the host with its reports logged,
// controls fed from a file, and seams that slow a start or a report, or fail
// a wait): what the service reports while the start is pending, a start that
// fails, the wait hint of every pending report, a stop that comes after the
// Java process's end, and a wait of the drain that fails.
#include "probe_service.h"

#include <string>
#include <thread>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

class RunOrder : public ProbeService {
 protected:
  // A pending state's reports: each carries a wait hint, and the next report
  // of the series (a raised checkpoint, or the next state) comes within it,
  // so that a control program that follows the hint never gives up on the
  // service.
  void expectEachPendingReportMetByTheNext(const std::vector<ProbeReport>& r) const {
    size_t pending = 0;
    for (size_t i = 0; i < r.size(); ++i) {
      bool isPending = r[i].state == SERVICE_START_PENDING || r[i].state == SERVICE_STOP_PENDING;
      if (!isPending) {
        EXPECT_EQ(0u, r[i].hint) << "report " << i << ", state " << r[i].state;
        continue;
      }
      ++pending;
      EXPECT_GE(r[i].hint, 2000u) << "report " << i;
      EXPECT_LE(r[i].hint, 10000u) << "report " << i;
      ASSERT_LT(i + 1, r.size()) << "a pending report is the last";
      EXPECT_LT(r[i + 1].tick - r[i].tick, r[i].hint) << "report " << i << ", state " << r[i].state;
    }
    EXPECT_LE(4u, pending);
  }

  bool logHasLineStartingWith(const std::string& prefix) const {
    for (const std::string& line : logLines())
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  std::string logText() const {
    std::string text;
    for (const std::string& line : logLines()) text += line + "\n";
    return text;
  }

  bool stoppedReported() const {
    std::vector<ProbeReport> r = reports();
    return !r.empty() && r.back().state == SERVICE_STOPPED;
  }
};

// A start that takes three seconds: START_PENDING with its checkpoint rising
// each second, RUNNING once the Java process exists; then a stop that takes
// two and a half: STOP_PENDING rising the same way, STOPPED.
TEST_F(RunOrder, EveryPendingReportCarriesAWaitHintThatTheNextReportMeets) {
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.start-delay-ms", "3000"));
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=2500\n"));
  std::vector<ProbeReport> r = reports();
  ASSERT_LE(3u, startReports) << "the start's checkpoint rose while the Java process was created";
  for (size_t i = 0; i + 1 < startReports; ++i) {
    EXPECT_EQ(static_cast<DWORD>(SERVICE_START_PENDING), r[i].state) << i;
    EXPECT_EQ(i + 1, r[i].checkPoint) << i;
  }
  bool created = false;
  for (const std::string& line : logLines()) {
    if (line.compare(0, 24, "create-process created=1") == 0) created = true;
    if (line.compare(0, 14, "report state=4") == 0) {
      EXPECT_TRUE(created) << "RUNNING before the Java process";
    }
  }
  handle(SERVICE_CONTROL_STOP);
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
  ASSERT_TRUE(waitUntil(Deadline(5000), [&] { return stoppedReported(); }));
  r = reports();
  expectEachPendingReportMetByTheNext(r);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[startReports].state);
  EXPECT_EQ(1u, r[startReports].checkPoint);
  EXPECT_LE(startReports + 3, r.size()) << "the watcher's cycles while the stand-in delayed";
  expectOneStoppedLast();
}

// A Java executable that does not exist: START_PENDING, then STOPPED with
// the start's error, never RUNNING, so that whoever started the service
// (net start, services.msc) says that it could not be started.
TEST_F(RunOrder, AFailedStartGoesFromStartPendingToStoppedWithItsError) {
  ASSERT_NO_FATAL_FAILURE(install(""));
  ASSERT_TRUE(probe.writeSettings("javapath: " + probe.dir + "\\no such java\nclasspath: C:\\a.jar\n"));
  ASSERT_TRUE(startService(serviceName));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_NE(0u, status.dwWin32ExitCode);
  ASSERT_TRUE(waitUntil(Deadline(5000), [&] { return stoppedReported(); }));
  std::vector<ProbeReport> r = reports();
  ASSERT_LE(2u, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_START_PENDING), r.front().state);
  for (const ProbeReport& each : r) EXPECT_NE(static_cast<DWORD>(SERVICE_RUNNING), each.state);
  EXPECT_EQ(status.dwWin32ExitCode, r.back().win32);
  EXPECT_TRUE(r.back().win32 == ERROR_PATH_NOT_FOUND || r.back().win32 == ERROR_FILE_NOT_FOUND) << r.back().win32;
  expectOneStoppedLast();
}

// The Java process crashes (exit code 3) and a stop comes after the host has
// seen that, before STOPPED: here serviceMain's registration returns late,
// so the run waits for the connection to settle while the handler, already
// registered, takes the stop. What happened first decides: a crash, with its
// codes, whatever the stop after it. A process that the stand-in started
// holds the output pipe, so that the drain sees the end by its wait.
TEST_F(RunOrder, AStopAfterTheJavaProcessHasEndedOnItsOwnLeavesItACrash) {
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.register-delay-ms", "5000"));
  ASSERT_NO_FATAL_FAILURE(install("lifetime-ms=0\nexit-code=3\nspawn-grandchild=inheriting\n"));
  // This Service Control Manager's StartService returns only once the
  // service has made its first report, after the delay; here that is
  // STOPPED, and the start is said to have failed.
  std::thread starting([&] { startService(serviceName); });
  struct Joiner {
    std::thread& thread;
    ~Joiner() {
      if (thread.joinable()) thread.join();
    }
  } joiner = {starting};
  std::string grandchild;
  ASSERT_TRUE(probe.standIn.waitFor("grandchild=", 20000, &grandchild));
  struct Ender {
    DWORD id;
    ~Ender() { killProcess(id); }
  } ender = {static_cast<DWORD>(strtoul(grandchild.c_str(), nullptr, 10))};
  ASSERT_TRUE(waitUntil(Deadline(20000), [&] { return logHasLineStartingWith("output-wait process-ended"); }));
  ASSERT_TRUE(logHasLineStartingWith("register-delay ms=5000")) << "the end came during the delay";
  ASSERT_FALSE(stoppedReported()) << logText();
  handle(SERVICE_CONTROL_STOP);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR), status.dwWin32ExitCode);
  EXPECT_EQ(3u, status.dwServiceSpecificExitCode);
  ASSERT_TRUE(waitUntil(Deadline(5000), [&] { return stoppedReported(); }));
  starting.join();
  std::vector<ProbeReport> r = reports();
  bool stopPending = false;
  for (const ProbeReport& each : r) stopPending = stopPending || each.state == SERVICE_STOP_PENDING;
  EXPECT_TRUE(stopPending) << "the stop was taken before STOPPED\n" << logText();
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR), r.back().win32);
  EXPECT_EQ(3u, r.back().specific);
  expectOneStoppedLast();
}

// The drain's first wait for the Java process or its output fails: that is
// not the end. The host waits for the process alone, still taking its
// output, and reports STOPPED once the process has ended, with its exit code.
TEST_F(RunOrder, AFailedWaitOfTheDrainIsNotTheEndOfTheJavaProcess) {
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.wait-fails", "1"));
  // More than the pipe holds, printed only once the wait has failed: the
  // stand-in ends only if the host still drains the pipe.
  ASSERT_NO_FATAL_FAILURE(install("print-bytes=200000\nprint-when=print.now\nlifetime-ms=2000\nexit-code=3\n"));
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(waitUntil(Deadline(20000), [&] { return logHasLineStartingWith("output-wait failed"); }));
  ASSERT_TRUE(probe.standIn.waitFor("print-waits", 20000));
  ASSERT_TRUE(writeFile(probe.standInDirectory() + "print.now", ""));
  ASSERT_NO_FATAL_FAILURE(openJava(20000));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitUntil(Deadline(20000), [&] {
    bool stopped = queryService(serviceName, &status) && status.dwCurrentState == SERVICE_STOPPED;
    // The Java process had ended when STOPPED was reported.
    if (stopped) {
      EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 0)) << "STOPPED while the Java process runs";
    }
    return stopped;
  }));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR), status.dwWin32ExitCode);
  EXPECT_EQ(3u, status.dwServiceSpecificExitCode);
  std::string printed;
  ASSERT_TRUE(probe.standIn.waitFor("printed=", 1000, &printed));
  EXPECT_EQ(0u, printed.find("200000 ")) << printed << ": every write returned";
  std::string log;
  ASSERT_TRUE(readFile(probe.dir + "\\host_control_probe.log", &log));
  EXPECT_NE(std::string::npos, log.find("out 00001999 ")) << "its last line is in the log";
}

}  // namespace
