#include "service_status.h"

namespace {

bool pending(uint32_t state) { return state == service_status::startPending || state == service_status::stopPending; }

void setWhole(StatusRecord& record, uint32_t state, uint32_t controlsAccepted, uint32_t checkPoint) {
  record.serviceType = service_status::ownProcess;
  record.currentState = state;
  record.controlsAccepted = controlsAccepted;
  record.win32ExitCode = 0;
  record.serviceSpecificExitCode = 0;
  record.checkPoint = checkPoint;
  record.waitHint = pending(state) ? service_status::pendingWaitHintMs : 0;
}

}  // namespace

bool systemKnowsPreshutdown(uint32_t majorVersion) { return majorVersion >= 6; }

uint32_t acceptedControls(uint32_t majorVersion) {
  return systemKnowsPreshutdown(majorVersion) ? service_status::acceptsStopShutdownPreshutdown
                                              : service_status::acceptsStopShutdown;
}

void setStartPending(StatusRecord& record, uint32_t controlsAccepted) {
  setWhole(record, service_status::startPending, controlsAccepted, 1);
}

void setRunning(StatusRecord& record, uint32_t controlsAccepted) {
  setWhole(record, service_status::running, controlsAccepted, 0);
}

void setStopPending(StatusRecord& record, uint32_t controlsAccepted) {
  bool stopping = record.currentState == service_status::stopPending;
  setWhole(record, service_status::stopPending, controlsAccepted, stopping ? record.checkPoint + 1 : 1);
}

void raiseCheckPoint(StatusRecord& record) { record.checkPoint += 1; }

bool interrogate(StatusRecord& record) {
  if (record.currentState != service_status::stopPending) return false;
  record.checkPoint += 1;
  return record.checkPoint > service_status::interrogationForcedEndAbove;
}

void setStopped(StatusRecord& record, uint32_t controlsAccepted, uint32_t win32ExitCode,
                uint32_t serviceSpecificExitCode) {
  setWhole(record, service_status::stopped, controlsAccepted, 0);
  // The codes come after setWhole, which zeroes both.
  record.win32ExitCode = win32ExitCode;
  record.serviceSpecificExitCode = serviceSpecificExitCode;
}

StatusStep applyStatusEvent(ServiceStatus& status, StatusEvent event, uint32_t controlsAccepted,
                            uint32_t win32ExitCode, uint32_t serviceSpecificExitCode) {
  StatusStep step = {false, false};
  if (status.final) return step;
  StatusRecord& record = status.record;
  const bool startPending = record.currentState == service_status::startPending;
  switch (event) {
    case StatusEvent::StartPending:
      if (record.currentState != 0) return step;
      setStartPending(record, controlsAccepted);
      break;
    case StatusEvent::StartCycle:
      if (!startPending) return step;
      raiseCheckPoint(record);
      break;
    case StatusEvent::Running:
      if (!startPending) return step;
      setRunning(record, controlsAccepted);
      break;
    case StatusEvent::StopControl:
      setStopPending(record, controlsAccepted);
      break;
    case StatusEvent::WatcherCycle:
      raiseCheckPoint(record);
      break;
    case StatusEvent::Interrogation:
      step.endJavaProcessByForce = interrogate(record);
      break;
    case StatusEvent::Stopped:
      setStopped(record, controlsAccepted, win32ExitCode, serviceSpecificExitCode);
      status.final = true;
      break;
  }
  step.report = true;
  return step;
}
