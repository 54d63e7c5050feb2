// The service run under stress, through host_control_probe (the real host
// with its reports logged and controls fed from a file; this Service Control
// Manager refuses controls while a stop is pending): many stops, interrogation
// storms during a stop, a Java process that ends at once, a stop before the
// Java process exists. Whatever the order, the service reaches STOPPED, the
// Java process does not outlive the forced end, and the reports form one
// unbroken series of whole records.
#include "probe_service.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

bool isReport(const std::string& line) { return line.compare(0, 7, "report ") == 0; }

// Every log line is whole, and every report one the host can give:
// START_PENDING first; it, RUNNING and STOP_PENDING accept STOP and SHUTDOWN
// and carry no exit code, RUNNING has no checkpoint. The checkpoints of a
// pending state rise by exactly one from report to report, from 1 (each
// raise is reported: none lost, none twice); once the final STOPPED
// (checkpoint 0) is reported, nothing but STOPPED follows.
void expectAnUnbrokenSeriesOfWholeReports(const std::vector<std::string>& lines,
                                          const std::vector<ProbeReport>& reports) {
  size_t reportLines = 0;
  for (const std::string& line : lines) {
    if (isReport(line)) ++reportLines;
    bool known = isReport(line) || line == "recording";
    for (const char* kind : {"control=", "create-process ", "dispatcher ", "register handler=", "event-source ",
                             "event type=", "output-pipe", "output-wait ", "register-delay "})
      known = known || line.compare(0, strlen(kind), kind) == 0;
    EXPECT_TRUE(known) << "a line not written whole: " << line;
  }
  ASSERT_EQ(reportLines, reports.size()) << "a report line without all its fields";
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_START_PENDING), reports.front().state);
  DWORD last = 0, lastState = 0;
  bool stopped = false;
  for (size_t i = 0; i < reports.size(); ++i) {
    const ProbeReport& r = reports[i];
    EXPECT_TRUE(r.state == SERVICE_START_PENDING || r.state == SERVICE_RUNNING || r.state == SERVICE_STOP_PENDING ||
                r.state == SERVICE_STOPPED)
        << i;
    if (r.state != lastState) last = 0;
    lastState = r.state;
    EXPECT_EQ(acceptedControlsHere(), r.accepted) << i;
    EXPECT_EQ(0u, r.win32) << i;
    EXPECT_EQ(0u, r.specific) << i;
    if (r.state == SERVICE_RUNNING) {
      EXPECT_EQ(0u, r.checkPoint) << i;
    }
    if (stopped) {
      EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), r.state) << "report " << i << " after STOPPED";
      EXPECT_EQ(0u, r.checkPoint) << i;
      continue;
    }
    if (r.checkPoint != 0) {
      EXPECT_EQ(last + 1, r.checkPoint) << "report " << i << " of " << reports.size();
      last = r.checkPoint;
    }
    if (r.state == SERVICE_STOPPED && r.checkPoint == 0) stopped = true;
  }
  EXPECT_TRUE(stopped) << "no final STOPPED report";
}

class ServiceStress : public ProbeService {
 protected:
  // Every control handed to the handler has been answered, and the last
  // report is the final STOPPED: no report can follow.
  bool settled() const {
    size_t begun = 0, ended = 0;
    for (const std::string& line : logLines()) {
      if (line.compare(0, 8, "control=") != 0) continue;
      if (line.find(" begin=") != std::string::npos) ++begun;
      if (line.find(" end=") != std::string::npos) ++ended;
    }
    std::vector<ProbeReport> r = reports();
    return begun == ended && !r.empty() && r.back().state == SERVICE_STOPPED;
  }

  // Waits for STOPPED as the Service Control Manager shows it; the Java
  // process must be gone by then. A control still being handled (an
  // interrogation's second) is waited for: whatever it reports is in the log
  // once it has been answered.
  void expectStopped(DWORD timeoutMs) {
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, timeoutMs));
    ASSERT_TRUE(java);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 0)) << "the Java process outlived STOPPED";
    ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return settled(); })) << "a control is still being handled";
    ASSERT_NO_FATAL_FAILURE(expectAnUnbrokenSeriesOfWholeReports(logLines(), reports()));
    expectOneStoppedLast();
  }
};

// Twenty stops while the Java process, having read the run's one stop byte,
// holds its end back until the test lets it go: each is answered with
// STOP_PENDING and its checkpoint raised, none waits on the Java process,
// and the end that follows is one STOPPED. (That a stop byte still unread is
// never written again is tested on the definition itself.) The Java process
// ends only once all twenty are handled (and 2 s later): on a busy machine
// twenty handlings can take longer than any fixed delay.
TEST_F(ServiceStress, TwentyStopsInARowThatTheJavaProcessObeys) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-when=stop.now\nstop-delay-ms=2000\n"));
  for (int i = 0; i < 20; ++i) handle(SERVICE_CONTROL_STOP);
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0)) << "the Java process ended before the twentieth stop";
  std::vector<ProbeReport> r = reports();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r.back().state);
  EXPECT_LE(20u, r.back().checkPoint) << "every stop raised the checkpoint";
  ASSERT_TRUE(ulvane_test::writeFile(probe.standInDirectory() + "stop.now", ""));
  ASSERT_NO_FATAL_FAILURE(expectStopped(20000));
  EXPECT_EQ("x", probe.standIn.stdinBytes()) << "the stop byte reached the Java process";
}

// Every stop control reports STOP_PENDING with the checkpoint raised, but the
// run has one watcher: twenty would raise it twenty times a second and bring
// the forced end early. Past the limit an interrogation ends the Java process.
TEST_F(ServiceStress, TwentyStopsThatTheJavaProcessIgnoresStartOneWatcher) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  for (int i = 0; i < 20; ++i) handle(SERVICE_CONTROL_STOP);
  ProbeReport first = reports().back();
  ASSERT_LE(20u, first.checkPoint);
  ASSERT_TRUE(waitUntil(Deadline(20000), [&] { return reports().back().tick - first.tick >= 4000; }))
      << "no report four seconds on";
  ProbeReport later = reports().back();
  // One watcher's cycle a second, however slow the machine; two would give
  // at least eight in these four seconds, twenty at least eighty.
  DWORD seconds = (later.tick - first.tick) / 1000 + 1;
  EXPECT_GE(seconds + 1, later.checkPoint - first.checkPoint) << "over " << later.tick - first.tick << " ms";
  EXPECT_LE(2u, later.checkPoint - first.checkPoint) << "the watcher runs";
  for (int i = 0; reports().back().checkPoint <= 120 && i < 110; ++i) handle(SERVICE_CONTROL_STOP);
  ASSERT_LT(120u, reports().back().checkPoint);
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
  handle(SERVICE_CONTROL_INTERROGATE);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 3000)) << "the forced end must end it at once";
  ASSERT_NO_FATAL_FAILURE(expectStopped(10000));
  EXPECT_EQ("x", probe.standIn.stdinBytes()) << "one stop byte for the run's one stop";
}

TEST_F(ServiceStress, AnInterrogationStormDuringAStop) {
  // A process that the stand-in starts holds the output pipe, so that the
  // host lingers after STOPPED and the late interrogations reach it.
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=3000\nspawn-grandchild=inheriting\n"));
  struct Ender {
    DWORD id;
    ~Ender() { killProcess(id); }
  } ender = {static_cast<DWORD>(strtoul(probe.standIn.value("grandchild").c_str(), nullptr, 10))};
  ASSERT_NE(0u, ender.id);
  // While running an interrogation is answered without the one-second delay
  // of a pending stop: five of them take less than five of those delays,
  // however busy the machine.
  DWORD whileRunning = 0;
  for (int i = 0; i < 5; ++i) whileRunning += handle(SERVICE_CONTROL_INTERROGATE);
  EXPECT_GT(5000u, whileRunning) << "answered at once while running";
  handle(SERVICE_CONTROL_STOP);
  // Back to back, each a second long while the stop is pending; the later
  // ones come after the Java process has ended and STOPPED was reported, and
  // report nothing: STOPPED is final.
  for (int i = 0; i < 8; ++i) handle(SERVICE_CONTROL_INTERROGATE);
  ASSERT_NO_FATAL_FAILURE(expectStopped(10000));
  std::vector<ProbeReport> r = reports();
  ASSERT_LE(1u + 5 + 1 + 1 + 1, r.size()) << "at least one interrogation during the stop";
}

TEST_F(ServiceStress, AJavaProcessThatEndsTheMomentItStartsStopsTheServiceEveryTime) {
  ASSERT_NO_FATAL_FAILURE(install("lifetime-ms=0\n"));
  for (int round = 0; round < 4; ++round) {
    // The last round's program lingers a while after STOPPED, reporting nothing.
    DeleteFileA((probe.dir + "\\probe.log").c_str());
    ASSERT_TRUE(probe.standIn.clearRecord());
    ASSERT_TRUE(startService(serviceName)) << round;
    ASSERT_NO_FATAL_FAILURE(openJava(20000));
    ASSERT_NO_FATAL_FAILURE(expectStopped(20000)) << round;
    // START_PENDING (and its cycles, should the start be slow), RUNNING once
    // the Java process exists, however short its life, then STOPPED.
    std::vector<ProbeReport> r = reports();
    ASSERT_LE(3u, r.size()) << round;
    EXPECT_EQ(static_cast<DWORD>(SERVICE_START_PENDING), r[0].state) << round;
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), r[r.size() - 2].state) << round;
    CloseHandle(java);
    java = nullptr;
  }
}

// The stop finds no pipe yet and its watcher has no Java process to watch;
// the stop must still reach the Java process once it has started, or it runs
// on while the service stays STOP_PENDING at checkpoint 1 for good.
TEST_F(ServiceStress, AStopBeforeTheJavaProcessExists) {
  // The Java executable takes three seconds to start: the service is
  // START_PENDING meanwhile, and a stop (as a shutdown would; Windows's own
  // STOP waits for the start) is handed to the handler.
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.start-delay-ms", "3000"));
  ASSERT_NO_FATAL_FAILURE(install("stdin=obey\nstop-delay-ms=2500\n"));
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_START_PENDING, 20000));
  handle(SERVICE_CONTROL_STOP);
  bool created = false;
  for (const std::string& line : logLines())
    if (line.compare(0, 24, "create-process created=") == 0) created = true;
  ASSERT_FALSE(created) << "the stop came too late to test anything";
  ASSERT_NO_FATAL_FAILURE(openJava(20000));
  ASSERT_NO_FATAL_FAILURE(expectStopped(20000));
  EXPECT_EQ("x", probe.standIn.stdinBytes());
  // Watched as any stop: the checkpoint rose while the Java process delayed.
  DWORD highest = 0;
  for (const ProbeReport& r : reports())
    if (r.state == SERVICE_STOP_PENDING && r.checkPoint > highest) highest = r.checkPoint;
  EXPECT_LE(2u, highest);
  for (const ProbeReport& r : reports()) EXPECT_NE(static_cast<DWORD>(SERVICE_RUNNING), r.state) << "a stop is pending";
}

// Only the process is waited on and ended: the handle of its first thread
// is closed once it runs, and the host holds no such handle for the rest of
// the run. Seen from outside: the value the start gave, duplicated out of the
// host, is no longer a thread of the Java process.
TEST_F(ServiceStress, TheHostKeepsNoHandleOfTheJavaProcesssThread) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  UINT_PTR value = 0;
  for (const std::string& line : logLines()) {
    size_t at = line.find(" thread=");
    if (line.compare(0, 24, "create-process created=1") == 0 && at != std::string::npos)
      value = static_cast<UINT_PTR>(strtoull(line.c_str() + at + 8, nullptr, 10));
  }
  ASSERT_NE(0u, value) << "the start names no thread";
  SERVICE_STATUS status = {};
  DWORD hostId = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &hostId));
  HANDLE host = OpenProcess(PROCESS_DUP_HANDLE, FALSE, hostId);
  ASSERT_TRUE(host);
  typedef DWORD(WINAPI * ProcessIdOfThread)(HANDLE);
  ProcessIdOfThread processIdOfThread = reinterpret_cast<ProcessIdOfThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProcessIdOfThread")));
  ASSERT_TRUE(processIdOfThread);
  ASSERT_EQ(GetCurrentProcessId(), processIdOfThread(GetCurrentThread())) << "the check itself works";
  std::string javaId = probe.standIn.value("pid");
  HANDLE copy = nullptr;
  if (DuplicateHandle(host, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    EXPECT_NE(strtoul(javaId.c_str(), nullptr, 10), processIdOfThread(copy)) << "the host still holds the thread";
    CloseHandle(copy);
  }
  CloseHandle(host);
  handle(SERVICE_CONTROL_STOP);
  ASSERT_NO_FATAL_FAILURE(expectStopped(20000));
}

}  // namespace
