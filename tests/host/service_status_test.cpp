#include "service_status.h"

#include <gtest/gtest.h>

namespace {

StatusRecord pendingAt(uint32_t checkPoint) {
  StatusRecord r = {};
  setRunning(r);
  setStopPending(r);
  r.checkPoint = checkPoint;
  return r;
}

void expectRecord(const StatusRecord& r, uint32_t state, uint32_t checkPoint, uint32_t win32 = 0,
                  uint32_t specific = 0) {
  EXPECT_EQ(0x10u, r.serviceType);
  EXPECT_EQ(state, r.currentState);
  EXPECT_EQ(5u, r.controlsAccepted);
  EXPECT_EQ(win32, r.win32ExitCode);
  EXPECT_EQ(specific, r.serviceSpecificExitCode);
  EXPECT_EQ(checkPoint, r.checkPoint);
  EXPECT_EQ(0u, r.waitHint);
}

TEST(ServiceStatusRecord, RunningStopPendingStopped) {
  StatusRecord r = {};
  setRunning(r);
  expectRecord(r, 4, 0);
  setStopPending(r);
  expectRecord(r, 3, 1);
  raiseCheckPoint(r);
  raiseCheckPoint(r);
  expectRecord(r, 3, 3);
  setStopPending(r);  // a second stop request
  expectRecord(r, 3, 4);
  setStopped(r, 0, 0);
  expectRecord(r, 1, 0);
}

TEST(ServiceStatusRecord, StoppedCarriesTheFailureOfAStart) {
  StatusRecord r = {};
  setRunning(r);
  setStopped(r, 2, 0);
  expectRecord(r, 1, 0, 2, 0);
  setStopped(r, 1066, 1);
  expectRecord(r, 1, 0, 1066, 1);
}

TEST(ServiceStatusRecord, InterrogationWhileRunningChangesNothing) {
  StatusRecord r = {};
  setRunning(r);
  EXPECT_FALSE(interrogate(r));
  expectRecord(r, 4, 0);
}

TEST(ServiceStatusRecord, InterrogationDuringAStopEndsTheJavaProcessAbove120) {
  struct Case {
    uint32_t before;
    bool forcedEnd;
    uint32_t state;
  } cases[] = {{1, false, 3}, {119, false, 3}, {120, true, 1}, {150, true, 1}};
  for (const Case& c : cases) {
    StatusRecord r = pendingAt(c.before);
    EXPECT_EQ(c.forcedEnd, interrogate(r)) << c.before;
    EXPECT_EQ(c.state, r.currentState) << c.before;
    EXPECT_EQ(c.before + 1, r.checkPoint) << c.before;
    EXPECT_EQ(5u, r.controlsAccepted);
  }
}

TEST(ServiceStatusRecord, WatcherKeepsTheStateAnInterrogationSet) {
  StatusRecord r = pendingAt(120);
  EXPECT_TRUE(interrogate(r));
  raiseCheckPoint(r);
  EXPECT_EQ(1u, r.currentState);
  EXPECT_EQ(122u, r.checkPoint);
}

}  // namespace
