/*
 * Turns the events of a service run into changes of one status record, and maps the way the run
 * ended to its exit codes. applyStatusEvent picks the change and tells its caller whether to
 * report the record and whether to end the Java process by force. The checkpoint also marks a stop
 * in progress: setRunning and setStopped put it at 0, a stop request raises it, and interrogate
 * acts only when it is not 0.
 */
#include "service_status.h"

namespace {

void setWhole(StatusRecord& record, uint32_t state, uint32_t controlsAccepted, uint32_t checkPoint) {
  record.serviceType = service_status::ownProcess;
  record.currentState = state;
  record.controlsAccepted = controlsAccepted;
  record.win32ExitCode = 0;
  record.serviceSpecificExitCode = 0;
  record.checkPoint = checkPoint;
  record.waitHint = 0;
}

}  // namespace

bool systemKnowsPreshutdown(uint32_t majorVersion) { return majorVersion >= 6; }

uint32_t acceptedControls(uint32_t majorVersion) {
  return systemKnowsPreshutdown(majorVersion) ? service_status::acceptsStopShutdownPreshutdown
                                              : service_status::acceptsStopShutdown;
}

void setRunning(StatusRecord& record, uint32_t controlsAccepted) {
  setWhole(record, service_status::running, controlsAccepted, 0);
}

void setStopPending(StatusRecord& record, uint32_t controlsAccepted) {
  // The old checkpoint is read before setWhole overwrites it, so a repeated stop request goes from
  // 1 to 2 instead of starting over.
  setWhole(record, service_status::stopPending, controlsAccepted, record.checkPoint + 1);
}

void raiseCheckPoint(StatusRecord& record) { record.checkPoint += 1; }

bool interrogate(StatusRecord& record) {
  if (record.checkPoint == 0) return false;
  record.checkPoint += 1;
  // Raised from 119 to 120 the result is still false; from 120 to 121 it is true.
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
  switch (event) {
    case StatusEvent::Running:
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
  // An interrogation that changed nothing gets here too, so the record is reported again as it
  // stands.
  step.report = true;
  return step;
}

RunEnd classifyRunEnd(const RunOutcome& outcome) {
  if (!outcome.started) {
    uint32_t code = outcome.startFailureCode;
    // Error 2 gives the codes 2 and 0; no error gives 1066 and 1.
    return {RunEnding::StartFailed, code ? code : service_status::serviceSpecificError, code ? 0u : 1u};
  }
  // Tested before the stop request, or a forced end that follows one would count as
  // StoppedOnRequest.
  if (outcome.forcedEnd != ForcedEnd::None) return {RunEnding::EndedByForce, 0, 0};
  if (outcome.stopRequested) return {RunEnding::StoppedOnRequest, 0, 0};
  if (outcome.javaExitCode == 0) return {RunEnding::EndedCleanly, 0, 0};
  return {RunEnding::Crashed, service_status::serviceSpecificError, outcome.javaExitCode};
}
