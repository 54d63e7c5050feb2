/*
 * Checks the rules for the status a service reports to the Service Control Manager by calling
 * functions on values in memory, so no service has to be installed. The record tests take a
 * StatusRecord through running, stop pending and stopped, and compare it field by field after a
 * step. The final-state tests send events through applyStatusEvent, whose ServiceStatus keeps the
 * record and a final flag between calls, so the order of events matters. classifyRunEnd is tested
 * apart from both: it turns the way a run ended into the two exit codes.
 */
#include "service_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint32_t accepts = service_status::acceptsStopShutdown;

// Gets to stop pending through the ordinary calls and only then overwrites the checkpoint, so a
// case can begin at 119 or 120 without raising it that often.
StatusRecord pendingAt(uint32_t checkPoint) {
  StatusRecord r = {};
  setRunning(r, accepts);
  setStopPending(r, accepts);
  r.checkPoint = checkPoint;
  return r;
}

// The record must have been through a setter first: a zeroed one fails on the service type. Type
// and wait hint are the same in every state, so they are not parameters.
void expectRecord(const StatusRecord& r, uint32_t state, uint32_t checkPoint, uint32_t win32 = 0,
                  uint32_t specific = 0, uint32_t accepted = accepts) {
  EXPECT_EQ(0x10u, r.serviceType);
  EXPECT_EQ(state, r.currentState);
  EXPECT_EQ(accepted, r.controlsAccepted);
  EXPECT_EQ(win32, r.win32ExitCode);
  EXPECT_EQ(specific, r.serviceSpecificExitCode);
  EXPECT_EQ(checkPoint, r.checkPoint);
  EXPECT_EQ(0u, r.waitHint);
}

TEST(ServiceStatusRecord, RunningStopPendingStopped) {
  StatusRecord r = {};
  setRunning(r, accepts);
  expectRecord(r, 4, 0);
  setStopPending(r, accepts);
  expectRecord(r, 3, 1);
  raiseCheckPoint(r);
  raiseCheckPoint(r);
  expectRecord(r, 3, 3);
  // It counts on from 3 to 4; starting again at 1 would make the checkpoint go backwards.
  setStopPending(r, accepts);  // a second stop request
  expectRecord(r, 3, 4);
  setStopped(r, accepts, 0, 0);
  expectRecord(r, 1, 0);
}

TEST(ServiceStatusRecord, PreshutdownIsAcceptedFromVistaOn) {
  struct Case {
    uint32_t major;
    // From major version 6 on, the bit 0x100 joins the 5 of older systems. The mask stays in the
    // record through stop pending and stopped.
    uint32_t accepted;
  } cases[] = {{4, 5}, {5, 5}, {6, 0x105}, {10, 0x105}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.accepted, acceptedControls(c.major)) << c.major;
    EXPECT_EQ(c.major >= 6, systemKnowsPreshutdown(c.major)) << c.major;
    StatusRecord r = {};
    setRunning(r, acceptedControls(c.major));
    expectRecord(r, 4, 0, 0, 0, c.accepted);
    setStopPending(r, acceptedControls(c.major));
    expectRecord(r, 3, 1, 0, 0, c.accepted);
    setStopped(r, acceptedControls(c.major), 1066, 3);
    expectRecord(r, 1, 0, 1066, 3, c.accepted);
  }
}

TEST(ServiceStatusRecord, StoppedCarriesTheFailureOfAStart) {
  StatusRecord r = {};
  setRunning(r, accepts);
  setStopped(r, accepts, 2, 0);
  expectRecord(r, 1, 0, 2, 0);
  // At this level a second STOPPED still replaces the codes; the guard against it is in
  // applyStatusEvent.
  setStopped(r, accepts, 1066, 1);
  expectRecord(r, 1, 0, 1066, 1);
}

TEST(ServiceStatusRecord, InterrogationWhileRunningChangesNothing) {
  StatusRecord r = {};
  setRunning(r, accepts);
  EXPECT_FALSE(interrogate(r));
  expectRecord(r, 4, 0);
}

TEST(ServiceStatusRecord, InterrogationDuringAStopEndsTheJavaProcessAbove120) {
  struct Case {
    uint32_t before;
    // The raised checkpoint decides: 119 becomes 120 and asks for nothing, 120 becomes 121 and
    // asks for the forced end. The state stays 3 either way, and 150 shows that the request is
    // repeated beyond the limit.
    bool forcedEnd;
    uint32_t state;
  } cases[] = {{1, false, 3}, {119, false, 3}, {120, true, 3}, {150, true, 3}};
  for (const Case& c : cases) {
    StatusRecord r = pendingAt(c.before);
    EXPECT_EQ(c.forcedEnd, interrogate(r)) << c.before;
    EXPECT_EQ(c.state, r.currentState) << c.before;
    EXPECT_EQ(c.before + 1, r.checkPoint) << c.before;
    EXPECT_EQ(accepts, r.controlsAccepted);
  }
}

// Every path that used to report after the final STOPPED: an interrogation
// past the limit (which only asks for the forced end), the watcher, a second
// STOPPED, and any control handled after the final report.
TEST(ServiceStatusFinalState, OnceStoppedIsReportedNothingElseIs) {
  ServiceStatus s = {};
  auto apply = [&s](StatusEvent e, uint32_t w = 0, uint32_t x = 0) { return applyStatusEvent(s, e, accepts, w, x); };
  EXPECT_TRUE(apply(StatusEvent::Running).report);
  EXPECT_TRUE(apply(StatusEvent::StopControl).report);
  s.record.checkPoint = 120;
  StatusStep past = apply(StatusEvent::Interrogation);
  EXPECT_TRUE(past.report);
  EXPECT_TRUE(past.endJavaProcessByForce);
  expectRecord(s.record, 3, 121);
  EXPECT_FALSE(s.final);
  EXPECT_TRUE(apply(StatusEvent::WatcherCycle).report);
  StatusStep stopped = apply(StatusEvent::Stopped, 1066, 3);
  EXPECT_TRUE(stopped.report);
  EXPECT_FALSE(stopped.endJavaProcessByForce);
  EXPECT_TRUE(s.final);
  expectRecord(s.record, 1, 0, 1066, 3);
  for (StatusEvent e : {StatusEvent::Running, StatusEvent::StopControl, StatusEvent::WatcherCycle,
                        StatusEvent::Interrogation, StatusEvent::Stopped}) {
    // For a second Stopped these zero codes would wipe out 1066 and 3 if the event still reached
    // the record.
    StatusStep after = apply(e, 0, 0);
    EXPECT_FALSE(after.report) << static_cast<int>(e);
    EXPECT_FALSE(after.endJavaProcessByForce) << static_cast<int>(e);
    expectRecord(s.record, 1, 0, 1066, 3);
  }
}

// A failed start may never have reported running; a late Running event must not revive the service
// or clear its code 2.
TEST(ServiceStatusFinalState, AStoppedBeforeRunningIsFinalToo) {
  ServiceStatus s = {};
  EXPECT_TRUE(applyStatusEvent(s, StatusEvent::Stopped, accepts, 2, 0).report);
  EXPECT_FALSE(applyStatusEvent(s, StatusEvent::Running, accepts).report);
  expectRecord(s.record, 1, 0, 2, 0);
}

// Started or not, stop requested or not, ended by force or not, exit code:
// only a Java process that ends on its own with a non-zero code is a failure
// besides a failed start.
TEST(ServiceRunEnd, TheFinalCodesFollowHowTheRunEnded) {
  const ForcedEnd none = ForcedEnd::None, timeOut = ForcedEnd::StopTimeOut, asked = ForcedEnd::Interrogation;
  struct Case {
    bool started;
    // Counts only when the start failed: a non-zero value becomes the Win32 code itself, while
    // zero gives 1066 with specific code 1.
    uint32_t startFailure;
    bool stopRequested;
    ForcedEnd forced;
    uint32_t exitCode;
    RunEnding ending;
    // A crash gives 1066 and passes the process's exit code on unchanged, even 0xC0000005. After a
    // stop request both are 0, whatever the process returned.
    uint32_t win32, specific;
  } cases[] = {
      {false, 2, false, none, 0, RunEnding::StartFailed, 2, 0},
      {false, 0, false, none, 0, RunEnding::StartFailed, 1066, 1},
      {false, 5, true, none, 0, RunEnding::StartFailed, 5, 0},  // a stop before the failed start
      {true, 0, false, none, 0, RunEnding::EndedCleanly, 0, 0},
      {true, 0, false, none, 3, RunEnding::Crashed, 1066, 3},
      {true, 0, false, none, 1, RunEnding::Crashed, 1066, 1},
      {true, 0, false, none, 0xC0000005u, RunEnding::Crashed, 1066, 0xC0000005u},
      {true, 0, true, none, 0, RunEnding::StoppedOnRequest, 0, 0},
      {true, 0, true, none, 3, RunEnding::StoppedOnRequest, 0, 0},  // the server's own exit code after a stop
      {true, 0, true, timeOut, 0, RunEnding::EndedByForce, 0, 0},
      {true, 0, true, timeOut, 1, RunEnding::EndedByForce, 0, 0},
      {true, 0, true, asked, 0, RunEnding::EndedByForce, 0, 0},
      {true, 0, true, asked, 3, RunEnding::EndedByForce, 0, 0},
  };
  for (const Case& c : cases) {
    RunEnd end = classifyRunEnd({c.started, c.startFailure, c.stopRequested, c.forced, 1000, c.exitCode});
    // Joins the row's inputs, so that a failed expectation names its case.
    std::string which = std::to_string(c.started) + "/" + std::to_string(c.startFailure) + "/" +
                        std::to_string(c.stopRequested) + "/" + std::to_string(static_cast<int>(c.forced)) + "/" +
                        std::to_string(c.exitCode);
    EXPECT_EQ(static_cast<int>(c.ending), static_cast<int>(end.ending)) << which;
    EXPECT_EQ(c.win32, end.win32ExitCode) << which;
    EXPECT_EQ(c.specific, end.serviceSpecificExitCode) << which;
  }
}

}  // namespace
