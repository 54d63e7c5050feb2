#include "run_end.h"
#include "service_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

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

void expectRecord(const StatusRecord& r, uint32_t state, uint32_t checkPoint, uint32_t win32 = 0,
                  uint32_t specific = 0, uint32_t accepted = accepts) {
  EXPECT_EQ(0x10u, r.serviceType);
  EXPECT_EQ(state, r.currentState);
  EXPECT_EQ(accepted, r.controlsAccepted);
  EXPECT_EQ(win32, r.win32ExitCode);
  EXPECT_EQ(specific, r.serviceSpecificExitCode);
  EXPECT_EQ(checkPoint, r.checkPoint);
  // A pending state carries a wait hint that the checkpoint, raised every
  // cycle, always meets, with room for a late cycle; the others none.
  if (state == 2 || state == 3) {
    EXPECT_GE(r.waitHint, 2 * service_status::watcherCycleMs) << state;
    EXPECT_LE(r.waitHint, 10000u) << state;
  } else {
    EXPECT_EQ(0u, r.waitHint) << state;
  }
}

TEST(ServiceStatusRecord, StartPendingRunningStopPendingStopped) {
  StatusRecord r = {};
  setStartPending(r, accepts);
  expectRecord(r, 2, 1);
  raiseCheckPoint(r);
  expectRecord(r, 2, 2);
  setRunning(r, accepts);
  expectRecord(r, 4, 0);
  setStopPending(r, accepts);
  expectRecord(r, 3, 1);
  raiseCheckPoint(r);
  raiseCheckPoint(r);
  expectRecord(r, 3, 3);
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

TEST(ServiceStatusRecord, InterrogationOutsideAStopChangesNothing) {
  StatusRecord r = {};
  setStartPending(r, accepts);
  raiseCheckPoint(r);
  EXPECT_FALSE(interrogate(r));
  expectRecord(r, 2, 2);
  setRunning(r, accepts);
  EXPECT_FALSE(interrogate(r));
  expectRecord(r, 4, 0);
}

// A stop taken while the start is pending begins its own count: the
// interrogation's limit counts from the stop.
TEST(ServiceStatusRecord, AStopDuringTheStartBeginsAtCheckpoint1) {
  StatusRecord r = {};
  setStartPending(r, accepts);
  for (int i = 0; i < 5; ++i) raiseCheckPoint(r);
  setStopPending(r, accepts);
  expectRecord(r, 3, 1);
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
  EXPECT_TRUE(apply(StatusEvent::StartPending).report);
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
  for (StatusEvent e : {StatusEvent::StartPending, StatusEvent::StartCycle, StatusEvent::Running,
                        StatusEvent::StopControl, StatusEvent::WatcherCycle, StatusEvent::Interrogation,
                        StatusEvent::Stopped}) {
    StatusStep after = apply(e, 0, 0);
    EXPECT_FALSE(after.report) << static_cast<int>(e);
    EXPECT_FALSE(after.endJavaProcessByForce) << static_cast<int>(e);
    expectRecord(s.record, 1, 0, 1066, 3);
  }
}

TEST(ServiceStatusFinalState, AStoppedBeforeRunningIsFinalToo) {
  ServiceStatus s = {};
  EXPECT_TRUE(applyStatusEvent(s, StatusEvent::Stopped, accepts, 2, 0).report);
  EXPECT_FALSE(applyStatusEvent(s, StatusEvent::StartPending, accepts).report);
  EXPECT_FALSE(applyStatusEvent(s, StatusEvent::Running, accepts).report);
  expectRecord(s.record, 1, 0, 2, 0);
}

// The reports of a start, in the orders the threads can give: the start's
// cycles and RUNNING report only while the start is pending, so a stop
// taken during the start stays STOP_PENDING, and a failed start goes from
// START_PENDING straight to STOPPED with its error.
TEST(ServiceStatusStart, RunningOnlyFromAPendingStart) {
  auto apply = [](ServiceStatus& s, StatusEvent e, uint32_t w = 0) { return applyStatusEvent(s, e, accepts, w); };
  {
    ServiceStatus s = {};
    EXPECT_TRUE(apply(s, StatusEvent::StartPending).report);
    EXPECT_TRUE(apply(s, StatusEvent::StartCycle).report);
    EXPECT_TRUE(apply(s, StatusEvent::StartCycle).report);
    expectRecord(s.record, 2, 3);
    EXPECT_TRUE(apply(s, StatusEvent::Running).report);
    expectRecord(s.record, 4, 0);
    EXPECT_FALSE(apply(s, StatusEvent::StartCycle).report) << "a cycle late by a hair";
    EXPECT_FALSE(apply(s, StatusEvent::Running).report);
    expectRecord(s.record, 4, 0);
  }
  {
    ServiceStatus s = {};
    apply(s, StatusEvent::StartPending);
    apply(s, StatusEvent::StartCycle);
    EXPECT_TRUE(apply(s, StatusEvent::StopControl).report);
    expectRecord(s.record, 3, 1);
    EXPECT_FALSE(apply(s, StatusEvent::StartCycle).report);
    EXPECT_FALSE(apply(s, StatusEvent::Running).report);
    expectRecord(s.record, 3, 1);
    EXPECT_TRUE(apply(s, StatusEvent::WatcherCycle).report);
    expectRecord(s.record, 3, 2);
  }
  {
    ServiceStatus s = {};
    apply(s, StatusEvent::StartPending);
    EXPECT_TRUE(apply(s, StatusEvent::Stopped, 2).report);
    expectRecord(s.record, 1, 0, 2, 0);
    EXPECT_FALSE(apply(s, StatusEvent::Running).report);
  }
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

// What happened first decides: the marks of a run in every order of the
// first stop, a forced end and the sight of the Java process's end. What is
// marked after the end is seen changes nothing; a forced end is marked only
// before it, and only the first.
TEST(ServiceRunEnd, WhatHappenedFirstDecides) {
  enum Step { Stop, Start, ForcedByTimeOut, ForcedByInterrogation, End };
  struct Case {
    std::vector<Step> steps;
    bool stopRequested;
    ForcedEnd forced;
    uint32_t exitCode;
    RunEnding ending;
  } cases[] = {
      {{Start, End}, false, ForcedEnd::None, 3, RunEnding::Crashed},
      {{Start, End, Stop}, false, ForcedEnd::None, 3, RunEnding::Crashed},  // a crash, then a stop before STOPPED
      {{Start, End, Stop}, false, ForcedEnd::None, 0, RunEnding::EndedCleanly},
      {{Start, Stop, End}, true, ForcedEnd::None, 3, RunEnding::StoppedOnRequest},
      {{Stop, Start, End}, true, ForcedEnd::None, 0, RunEnding::StoppedOnRequest},
      {{Start, Stop, ForcedByTimeOut, End}, true, ForcedEnd::StopTimeOut, 0, RunEnding::EndedByForce},
      // The watcher's last cycle after the process ended by itself and was seen.
      {{Start, Stop, End, ForcedByTimeOut}, true, ForcedEnd::None, 0, RunEnding::StoppedOnRequest},
      {{Start, Stop, ForcedByInterrogation, ForcedByTimeOut, End}, true, ForcedEnd::Interrogation, 0,
       RunEnding::EndedByForce},
      {{Start, Stop, ForcedByTimeOut, ForcedByInterrogation, End}, true, ForcedEnd::StopTimeOut, 0,
       RunEnding::EndedByForce},
  };
  for (const Case& c : cases) {
    std::atomic<unsigned> marks(0);
    unsigned seen = 0;
    std::string order;
    int stopsDelivered = 0;
    bool stopTaken = false;
    int forcedMarked = 0;
    for (Step step : c.steps) {
      order += std::to_string(static_cast<int>(step));
      switch (step) {
        case Stop:
          stopTaken = true;
          stopsDelivered += (markStopRequested(marks) & run_marks::startReturned) != 0;
          break;
        case Start:
          stopsDelivered += (markStartReturned(marks) & run_marks::stopRequested) != 0;
          break;
        case ForcedByTimeOut:
          forcedMarked += markForcedEnd(marks, ForcedEnd::StopTimeOut);
          break;
        case ForcedByInterrogation:
          forcedMarked += markForcedEnd(marks, ForcedEnd::Interrogation);
          break;
        case End:
          seen = markEndSeen(marks);
          break;
      }
    }
    EXPECT_NE(0u, seen & run_marks::endSeen) << order;
    EXPECT_EQ(stopTaken ? 1 : 0, stopsDelivered) << order << ": whichever is marked second delivers the stop";
    EXPECT_EQ(c.forced != ForcedEnd::None ? 1 : 0, forcedMarked) << order;
    EXPECT_EQ(c.stopRequested, stopRequestedIn(seen)) << order;
    EXPECT_EQ(static_cast<int>(c.forced), static_cast<int>(forcedEndIn(seen))) << order;
    RunEnd end = classifyRunEnd({true, 0, stopRequestedIn(seen), forcedEndIn(seen), 0, c.exitCode});
    EXPECT_EQ(static_cast<int>(c.ending), static_cast<int>(end.ending)) << order;
  }
  std::atomic<unsigned> marks(0);
  EXPECT_FALSE(markForcedEnd(marks, ForcedEnd::None));
  EXPECT_EQ(ForcedEnd::None, forcedEndIn(marks.load()));
}

}  // namespace
