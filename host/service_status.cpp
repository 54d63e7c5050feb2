#include "service_status.h"

namespace {

void setWhole(StatusRecord& record, uint32_t state, uint32_t checkPoint) {
  record.serviceType = service_status::ownProcess;
  record.currentState = state;
  record.controlsAccepted = service_status::acceptsStopShutdown;
  record.win32ExitCode = 0;
  record.serviceSpecificExitCode = 0;
  record.checkPoint = checkPoint;
  record.waitHint = 0;
}

}  // namespace

void setRunning(StatusRecord& record) { setWhole(record, service_status::running, 0); }

void setStopPending(StatusRecord& record) { setWhole(record, service_status::stopPending, record.checkPoint + 1); }

void raiseCheckPoint(StatusRecord& record) { record.checkPoint += 1; }

bool interrogate(StatusRecord& record) {
  if (record.checkPoint == 0) return false;
  record.checkPoint += 1;
  if (record.checkPoint <= service_status::interrogationForcedEndAbove) return false;
  record.currentState = service_status::stopped;
  return true;
}

void setStopped(StatusRecord& record, uint32_t win32ExitCode, uint32_t serviceSpecificExitCode) {
  setWhole(record, service_status::stopped, 0);
  record.win32ExitCode = win32ExitCode;
  record.serviceSpecificExitCode = serviceSpecificExitCode;
}
