// The real control handler for the controls that this Service Control
// Manager does not pass on, through host_control_probe (the host with its
// reports logged and controls fed from a file) running as the service.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const serviceName = "UlvaneServerManager";

struct Report {
  DWORD state, checkPoint, accepted, win32, specific, tick;
};

class ControlHandler : public ::testing::Test {
 protected:
  HostCopy probe{"Ulvane control probe", "host_control_probe.exe", "host_control_probe.exe"};
  HANDLE java = nullptr;

  void TearDown() override {
    if (java) CloseHandle(java);
  }

  void startWith(const std::string& behaviour) {
    ASSERT_TRUE(probe.writeStandInSettings());
    ASSERT_TRUE(probe.standIn.setBehaviour(behaviour));
    ASSERT_TRUE(createService(serviceName, "\"" + probe.exe + "\"", SERVICE_DEMAND_START));
    ASSERT_TRUE(startService(serviceName));
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
    std::string pid;
    ASSERT_TRUE(probe.standIn.waitFor("started", 20000));
    ASSERT_TRUE(probe.standIn.waitFor("pid=", 1000, &pid));
    java = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, strtoul(pid.c_str(), nullptr, 10));
    ASSERT_TRUE(java);
    ASSERT_TRUE(waitForReports(1, 5000));
    ASSERT_EQ("hooked", logLines().front());
  }

  std::vector<std::string> logLines() {
    std::string text;
    std::vector<std::string> lines;
    readFile(probe.dir + "\\probe.log", &text);
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text.substr(start, nl - start));
    return lines;
  }

  std::vector<Report> reports() {
    std::vector<Report> found;
    for (const std::string& line : logLines()) {
      Report r = {};
      if (sscanf(line.c_str(), "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu",
                 &r.state, &r.checkPoint, &r.accepted, &r.win32, &r.specific, &r.tick) == 6)
        found.push_back(r);
    }
    return found;
  }

  bool waitForReports(size_t count, DWORD timeoutMs) {
    for (DWORD waited = 0; reports().size() < count; waited += 20) {
      if (waited > timeoutMs) return false;
      Sleep(20);
    }
    return true;
  }

  // Hands the code to the handler; gives how long the handler took.
  DWORD handle(DWORD control) {
    std::string code = std::to_string(control);
    std::string begin = "control=" + code + " begin=", end = "control=" + code + " end=";
    size_t handled = 0;
    for (const std::string& line : logLines())
      if (line.compare(0, end.size(), end) == 0) ++handled;
    EXPECT_TRUE(writeFile(probe.dir + "\\probe.control", code));
    for (DWORD waited = 0; waited < 10000; waited += 20) {
      std::vector<std::string> lines = logLines();
      size_t seen = 0;
      DWORD beganAt = 0;
      for (const std::string& line : lines) {
        if (line.compare(0, begin.size(), begin) == 0) beganAt = strtoul(line.c_str() + begin.size(), nullptr, 10);
        if (line.compare(0, end.size(), end) == 0 && ++seen > handled)
          return strtoul(line.c_str() + end.size(), nullptr, 10) - beganAt;
      }
      Sleep(20);
    }
    ADD_FAILURE() << "control " << control << " was not handled";
    return 0;
  }
};

TEST_F(ControlHandler, ShutdownIsHandledAsAStop) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=1500\n"));
  handle(SERVICE_CONTROL_SHUTDOWN);
  std::vector<Report> r = reports();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), r[0].state);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[1].state);
  EXPECT_EQ(1u, r[1].checkPoint);
  EXPECT_EQ(5u, r[1].accepted);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  EXPECT_EQ("x", probe.standIn.stdinBytes());
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  r = reports();
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), r.back().state);
  EXPECT_EQ(0u, r.back().checkPoint);
  EXPECT_EQ(0u, r.back().win32);
  // The watcher reported its one-second checkpoint while the stand-in delayed.
  ASSERT_LE(4u, r.size());
  EXPECT_EQ(2u, r[2].checkPoint);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[2].state);
}

TEST_F(ControlHandler, OtherControlsGiveNoReportAndInterrogationsAreAnsweredAtOnceOrASecondLate) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  for (DWORD control : {DWORD(SERVICE_CONTROL_PAUSE), DWORD(SERVICE_CONTROL_CONTINUE), DWORD(SERVICE_CONTROL_PARAMCHANGE), DWORD(200)})
    handle(control);
  EXPECT_EQ(1u, reports().size()) << "only RUNNING so far";

  EXPECT_LT(handle(SERVICE_CONTROL_INTERROGATE), 500u);
  std::vector<Report> r = reports();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), r[1].state);
  EXPECT_EQ(0u, r[1].checkPoint);

  handle(SERVICE_CONTROL_STOP);
  EXPECT_GE(handle(SERVICE_CONTROL_INTERROGATE), 990u);
  r = reports();
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r.back().state);
  EXPECT_GE(r.back().checkPoint, 2u);
  DWORD before = r.back().checkPoint;
  handle(SERVICE_CONTROL_PAUSE);
  r = reports();
  EXPECT_EQ(before, r.back().checkPoint);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r.back().state);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
}

TEST_F(ControlHandler, AnInterrogationPastCheckpoint120EndsTheJavaProcess) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  handle(SERVICE_CONTROL_STOP);
  for (DWORD waited = 0; reports().back().checkPoint < 125 && waited < 150000; waited += 200) Sleep(200);
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
  handle(SERVICE_CONTROL_INTERROGATE);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 5000)) << "well before the watcher's 180 seconds";
  DWORD javaExit = 99;
  GetExitCodeProcess(java, &javaExit);
  EXPECT_EQ(0u, javaExit);
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  bool interrogationStopped = false;
  for (const Report& r : reports())
    if (r.state == SERVICE_STOPPED && r.checkPoint > 120) interrogationStopped = true;
  EXPECT_TRUE(interrogationStopped) << "the interrogation reports STOPPED itself";
  EXPECT_EQ(0u, reports().back().checkPoint);
}

}  // namespace
