// The real control handler for the controls that this Service Control
// Manager does not pass on, through host_control_probe (the host with its
// reports logged and controls fed from a file) running as the service.
#include "probe_service.h"

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

using ControlHandler = ProbeService;
using Report = ProbeReport;

TEST_F(ControlHandler, ShutdownIsHandledAsAStop) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=1500\n"));
  handle(SERVICE_CONTROL_SHUTDOWN);
  std::vector<Report> r = reports();
  const size_t s = startReports;
  // Under load the watcher's first report (checkpoint 2, checked below) may
  // already follow.
  ASSERT_LE(s + 1, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[s].state);
  EXPECT_EQ(1u, r[s].checkPoint);
  EXPECT_EQ(acceptedControlsHere(), r[s].accepted);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  EXPECT_EQ("x", probe.standIn.stdinBytes());
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  r = reports();
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), r.back().state);
  EXPECT_EQ(0u, r.back().checkPoint);
  EXPECT_EQ(0u, r.back().win32);
  // The watcher reported its one-second checkpoint while the stand-in delayed.
  ASSERT_LE(s + 3, r.size());
  EXPECT_EQ(2u, r[s + 1].checkPoint);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[s + 1].state);
}

TEST_F(ControlHandler, OtherControlsGiveNoReportAndInterrogationsAreAnsweredAtOnceOrASecondLate) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  for (DWORD control : {DWORD(SERVICE_CONTROL_PAUSE), DWORD(SERVICE_CONTROL_CONTINUE), DWORD(SERVICE_CONTROL_PARAMCHANGE), DWORD(200)})
    handle(control);
  EXPECT_EQ(startReports, reports().size()) << "only the start's so far";

  // A late answer sleeps a whole second first; under load the probe's own
  // round trip may take most of one.
  EXPECT_LT(handle(SERVICE_CONTROL_INTERROGATE), 990u);
  std::vector<Report> r = reports();
  ASSERT_EQ(startReports + 1, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), r.back().state);
  EXPECT_EQ(0u, r.back().checkPoint);

  handle(SERVICE_CONTROL_STOP);
  EXPECT_GE(handle(SERVICE_CONTROL_INTERROGATE), 990u);
  r = reports();
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r.back().state);
  EXPECT_GE(r.back().checkPoint, 2u);
  size_t before = r.size();
  handle(SERVICE_CONTROL_PAUSE);
  r = reports();
  // The watcher may raise the checkpoint meanwhile, one a report; a report of
  // the pause would repeat the checkpoint before it.
  for (size_t i = before; i < r.size(); ++i) EXPECT_EQ(r[i - 1].checkPoint + 1, r[i].checkPoint) << i;
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r.back().state);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
}

// The interrogation past 120 only ends the Java process: it reports
// STOP_PENDING with its raised checkpoint, and the one STOPPED follows from
// the end, with checkpoint 0.
TEST_F(ControlHandler, AnInterrogationPastCheckpoint120EndsTheJavaProcess) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  handle(SERVICE_CONTROL_STOP);
  ASSERT_TRUE(waitUntil(Deadline(150000), [&] { return reports().back().checkPoint >= 125; }));
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
  handle(SERVICE_CONTROL_INTERROGATE);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 5000)) << "well before the watcher's 180 seconds";
  DWORD javaExit = 99;
  GetExitCodeProcess(java, &javaExit);
  EXPECT_EQ(0u, javaExit);
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  bool interrogationForced = false;
  for (const Report& r : reports())
    if (r.state == SERVICE_STOP_PENDING && r.checkPoint > 125) interrogationForced = true;
  EXPECT_TRUE(interrogationForced) << "the interrogation reports its raised checkpoint";
  // The watcher's next cycles come after the end: none reports.
  size_t stoppedAt = reports().size();
  EXPECT_FALSE(waitUntil(Deadline(1500), [&] { return reports().size() > stoppedAt; }))
      << "a report after the final STOPPED";
  expectOneStoppedLast();
  EXPECT_EQ(0u, reports().back().checkPoint);
}

TEST_F(ControlHandler, AJavaProcessThatEndsOnItsOwnGivesOneStoppedLast) {
  ASSERT_NO_FATAL_FAILURE(startWith("lifetime-ms=1000\nexit-code=3\n"));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  expectOneStoppedLast();
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR), reports().back().win32);
  EXPECT_EQ(3u, reports().back().specific);
}

// While a process that the Java process started holds the output pipe, the
// host lingers after STOPPED: the handler is still registered and the
// dispatcher may still pass a control on. After the final STOPPED, a STOP, a
// SHUTDOWN and an interrogation report nothing, and no stop byte is written.
TEST_F(ControlHandler, ControlsHandledAfterTheFinalReportReportNothing) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=1500\nspawn-grandchild=inheriting\n"));
  std::string grandchild;
  ASSERT_TRUE(probe.standIn.waitFor("grandchild=", 5000, &grandchild));
  struct Ender {
    DWORD id;
    ~Ender() { killProcess(id); }
  } ender = {static_cast<DWORD>(strtoul(grandchild.c_str(), nullptr, 10))};
  ASSERT_NE(0u, ender.id);
  handle(SERVICE_CONTROL_STOP);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  size_t before = reports().size();
  handle(SERVICE_CONTROL_STOP);
  handle(SERVICE_CONTROL_SHUTDOWN);
  // During a stop an interrogation sleeps a whole second first; under load
  // the probe's own round trip may take most of one.
  EXPECT_LT(handle(SERVICE_CONTROL_INTERROGATE), 990u) << "no stop is in progress any more";
  // A watcher, had one been started, would report within a second.
  EXPECT_FALSE(waitUntil(Deadline(1500), [&] { return reports().size() > before; }))
      << "a report after the final STOPPED";
  expectOneStoppedLast();
  EXPECT_EQ("x", probe.standIn.stdinBytes());
}

// From Vista on the host registers the extended handler, accepts PRESHUTDOWN
// and stops for it exactly as for SHUTDOWN: STOP_PENDING, the stop byte, the
// watcher's checkpoints, STOPPED with codes 0.
TEST_F(ControlHandler, FromVistaOnPreshutdownIsHandledAsShutdown) {
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", "win10"));
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nstop-delay-ms=1500\n"));
  EXPECT_TRUE(logHas("register handler=ex service=UlvaneServerManager"));
  EXPECT_EQ(acceptsStopShutdownPreshutdown, reports()[0].accepted);
  handle(SERVICE_CONTROL_INTERROGATE);
  EXPECT_EQ("0", answerTo(SERVICE_CONTROL_INTERROGATE));
  handle(SERVICE_CONTROL_PAUSE);
  EXPECT_EQ(std::to_string(ERROR_CALL_NOT_IMPLEMENTED), answerTo(SERVICE_CONTROL_PAUSE));

  handle(SERVICE_CONTROL_PRESHUTDOWN);
  EXPECT_EQ("0", answerTo(SERVICE_CONTROL_PRESHUTDOWN));
  std::vector<Report> r = reports();
  const size_t s = startReports + 1;  // and the interrogation's
  // The watcher's first report may already follow, under load.
  ASSERT_LE(s + 1, r.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), r[s].state);
  EXPECT_EQ(1u, r[s].checkPoint);
  EXPECT_EQ(acceptsStopShutdownPreshutdown, r[s].accepted);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  EXPECT_EQ("x", probe.standIn.stdinBytes());
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  r = reports();
  ASSERT_LE(s + 3, r.size());
  EXPECT_EQ(2u, r[s + 1].checkPoint) << "the watcher's cycle while the stand-in delayed";
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), r.back().state);
  EXPECT_EQ(0u, r.back().win32);
  EXPECT_EQ(0u, r.back().specific);
  EXPECT_EQ(acceptsStopShutdownPreshutdown, r.back().accepted);
}

// Before Vista the handler and the accepted controls are those of old: the
// plain handler, STOP and SHUTDOWN, and a PRESHUTDOWN (which such a Windows
// never sends) changes nothing.
TEST_F(ControlHandler, BeforeVistaThePlainHandlerIgnoresPreshutdown) {
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", "win2k"));
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  EXPECT_TRUE(logHas("register handler=plain service=UlvaneServerManager"));
  EXPECT_EQ(acceptsStopShutdown, reports()[0].accepted);
  handle(SERVICE_CONTROL_PRESHUTDOWN);
  EXPECT_EQ("none", answerTo(SERVICE_CONTROL_PRESHUTDOWN));
  EXPECT_EQ(startReports, reports().size()) << "no report";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 500));
  EXPECT_EQ("", probe.standIn.stdinBytes());
  handle(SERVICE_CONTROL_SHUTDOWN);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 10000));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  EXPECT_EQ(acceptsStopShutdown, reports().back().accepted);
}

}  // namespace
