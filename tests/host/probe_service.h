// A test fixture running host_control_probe (the host with its reports
// logged and controls fed from a file) as the service "UlvaneServerManager".
#pragma once

#include "host_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace host_test {

struct ProbeReport {
  DWORD state, checkPoint, accepted, win32, specific, tick, hint;
};

class ProbeService : public ::testing::Test {
 protected:
  const char* const serviceName = ulvane_test::hostServiceName;
  HostCopy probe{"Ulvane control probe", "host_control_probe.exe", "host_control_probe.exe"};
  HANDLE java = nullptr;
  // After startWith: how many reports the start made, RUNNING the last of them.
  size_t startReports = 0;

  void TearDown() override {
    if (java) CloseHandle(java);
  }

  void install(const std::string& behaviour) {
    ASSERT_TRUE(probe.writeStandInSettings());
    ASSERT_TRUE(probe.standIn.setBehaviour(behaviour));
    ASSERT_TRUE(ulvane_test::createService(serviceName, "\"" + probe.exe + "\"", SERVICE_DEMAND_START));
  }

  // Opens the Java process (the stand-in) once it has started.
  void openJava(DWORD timeoutMs) {
    java = probe.standIn.openProcess(timeoutMs);
    ASSERT_TRUE(java);
  }

  // Installs and starts the service; returns once it runs with its Java
  // process: START_PENDING first, then RUNNING.
  void startWith(const std::string& behaviour) {
    ASSERT_NO_FATAL_FAILURE(install(behaviour));
    ASSERT_TRUE(ulvane_test::startService(serviceName));
    ASSERT_TRUE(ulvane_test::waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
    ASSERT_NO_FATAL_FAILURE(openJava(20000));
    ASSERT_TRUE(waitForReports(2, 5000));
    ASSERT_EQ("recording", logLines().front());
    std::vector<ProbeReport> r = reports();
    ASSERT_EQ(static_cast<DWORD>(SERVICE_START_PENDING), r.front().state);
    for (startReports = 1; startReports < r.size() && r[startReports - 1].state != SERVICE_RUNNING;) ++startReports;
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), r[startReports - 1].state);
  }

  std::vector<std::string> logLines() const {
    std::string text;
    std::vector<std::string> lines;
    ulvane_test::readFile(probe.dir + "\\probe.log", &text);
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text.substr(start, nl - start));
    return lines;
  }

  std::vector<ProbeReport> reports() const {
    std::vector<ProbeReport> found;
    for (const std::string& line : logLines()) {
      ProbeReport r = {};
      if (sscanf(line.c_str(), "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu hint=%lu",
                 &r.state, &r.checkPoint, &r.accepted, &r.win32, &r.specific, &r.tick, &r.hint) == 7)
        found.push_back(r);
    }
    return found;
  }

  bool waitForReports(size_t count, DWORD timeoutMs) const {
    return ulvane_test::waitUntil(ulvane_test::Deadline(timeoutMs), [&] { return reports().size() >= count; });
  }

  // The registered handler's answer to the last `control` handed to it:
  // "none" from the handler of Windows before Vista.
  std::string answerTo(DWORD control) const {
    std::string end = "control=" + std::to_string(control) + " end=", answer;
    for (const std::string& line : logLines()) {
      size_t at = line.find(" answer=");
      if (line.compare(0, end.size(), end) == 0 && at != std::string::npos) answer = line.substr(at + 8);
    }
    return answer;
  }

  // Exactly one STOPPED report, and it is the last: Windows warns that a
  // report after the final STOPPED may crash the process.
  void expectOneStoppedLast() const {
    std::vector<ProbeReport> r = reports();
    size_t stopped = 0;
    for (const ProbeReport& each : r)
      if (each.state == SERVICE_STOPPED) ++stopped;
    EXPECT_EQ(1u, stopped);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), r.back().state);
  }

  bool logHas(const std::string& line) const {
    for (const std::string& l : logLines())
      if (l == line) return true;
    return false;
  }

  // Hands the code to the handler; gives how long the handler took.
  DWORD handle(DWORD control) {
    std::string code = std::to_string(control);
    std::string begin = "control=" + code + " begin=", end = "control=" + code + " end=";
    size_t handled = 0;
    for (const std::string& line : logLines())
      if (line.compare(0, end.size(), end) == 0) ++handled;
    EXPECT_TRUE(ulvane_test::writeFile(probe.dir + "\\probe.control", code));
    DWORD took = 0;
    bool answered = ulvane_test::waitUntil(ulvane_test::Deadline(10000), [&] {
      size_t seen = 0;
      DWORD beganAt = 0;
      for (const std::string& line : logLines()) {
        if (line.compare(0, begin.size(), begin) == 0) beganAt = strtoul(line.c_str() + begin.size(), nullptr, 10);
        if (line.compare(0, end.size(), end) == 0 && ++seen > handled) {
          took = strtoul(line.c_str() + end.size(), nullptr, 10) - beganAt;
          return true;
        }
      }
      return false;
    });
    if (!answered) ADD_FAILURE() << "control " << control << " was not handled";
    return took;
  }
};

}  // namespace host_test
