#include "run_announcements.h"

#include "event_log.h"
#include "host_messages.h"
#include "service.h"
#include "service_log.h"
#include "system_error_text.h"

#include <cstdio>

namespace {

void decimal(uint32_t value, char (&text)[16]) { snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value)); }

}  // namespace

void announceServerStarted(uint32_t processId) {
  char pid[16];
  decimal(processId, pid);
  reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_SERVER_STARTED, pid);
}

void announceRunEnd(const RunEnd& end, const RunOutcome& outcome) {
  if (serviceRuntime.serviceLogInUse) noteStoppedReport(end.win32ExitCode, end.serviceSpecificExitCode);
  char code[16];
  switch (end.ending) {
    case RunEnding::StopRequested:
      reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_STOPPED_ON_REQUEST);
      break;
    case RunEnding::EndedByForce:
      decimal(service_status::watcherCycles * service_status::watcherCycleMs / 1000, code);
      reportServiceEvent(EVENTLOG_WARNING_TYPE, EVENT_ENDED_BY_FORCE, code);
      break;
    case RunEnding::EndedCleanly:
      decimal(outcome.javaExitCode, code);
      reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_ENDED_CLEANLY, code);
      break;
    case RunEnding::Crashed:
      decimal(outcome.javaExitCode, code);
      reportServiceEvent(EVENTLOG_ERROR_TYPE, EVENT_CRASHED, code);
      break;
    case RunEnding::StartFailed: {
      // No system call failed when the host refused the start itself (a
      // command line too long): its own message is in the service log.
      char text[512];
      decimal(outcome.startFailureCode, code);
      reportServiceEvent(EVENTLOG_ERROR_TYPE, EVENT_START_FAILED, code,
                         outcome.startFailureCode ? systemErrorText(outcome.startFailureCode, text, sizeof text)
                                                  : "the host refused the start itself.");
      break;
    }
  }
}
