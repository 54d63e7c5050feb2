#include "run_announcements.h"

#include "event_log.h"
#include "host_context.h"
#include "host_messages.h"
#include "service.h"
#include "service_log.h"
#include "system_error_text.h"

#include <cstdio>
#include <cstring>

namespace {

void decimal(uint32_t value, char (&text)[16]) { snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value)); }

// The second insert of a forced end: what ended the wait.
const char forcedByTimeOut[] = "the stop time-out of 180 seconds had passed";
const char forcedByInterrogation[] = "an interrogation found the stop still pending past checkpoint 120";
static_assert(service_status::watcherCycles * service_status::watcherCycleMs == 180000 &&
                  service_status::interrogationForcedEndAbove == 120,
              "the texts above name the bounds");

const char lastOutputHeading[] = "\r\nIts last output:\r\n";

// The second insert of an end on its own: the heading and the last lines of
// the Java process's output, or nothing when it printed nothing (or the run
// has no log to drain it into).
void lastOutputInsert(char (&text)[sizeof lastOutputHeading + outputTailBytes]) {
  text[0] = '\0';
  if (!serviceLogInUse()) return;
  char* tail = text + sizeof lastOutputHeading - 1;
  if (serverOutputTail(tail, sizeof text - (sizeof lastOutputHeading - 1)) == 0) return;
  memcpy(text, lastOutputHeading, sizeof lastOutputHeading - 1);
}

}  // namespace

void announceServerStarted(uint32_t processId) {
  char pid[16];
  decimal(processId, pid);
  reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_SERVER_STARTED, pid, hostContext.javaRuntimeDescription);
}

void announceRunEnd(const RunEnd& end, const RunOutcome& outcome) {
  char code[16];
  char lastOutput[sizeof lastOutputHeading + outputTailBytes];
  // A forced end: how long the host waited and what ended the wait, in the
  // log's STOPPED line as in the event.
  const bool forced = end.ending == RunEnding::EndedByForce;
  const char* cause = outcome.forcedEnd == ForcedEnd::Interrogation ? forcedByInterrogation : forcedByTimeOut;
  char seconds[16], why[200];
  decimal(outcome.forcedAfterMs / 1000, seconds);
  snprintf(why, sizeof why, "the server manager was ended by force %s seconds after the stop request: %s", seconds,
           cause);
  if (serviceLogInUse()) writeStoppedLine(end.win32ExitCode, end.serviceSpecificExitCode, forced ? why : nullptr);
  switch (end.ending) {
    case RunEnding::StoppedOnRequest:
      reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_STOPPED_ON_REQUEST);
      break;
    case RunEnding::EndedByForce:
      reportServiceEvent(EVENTLOG_WARNING_TYPE, EVENT_ENDED_BY_FORCE, seconds, cause);
      break;
    case RunEnding::EndedCleanly:
      decimal(outcome.javaExitCode, code);
      lastOutputInsert(lastOutput);
      reportServiceEvent(EVENTLOG_INFORMATION_TYPE, EVENT_ENDED_CLEANLY, code, lastOutput);
      break;
    case RunEnding::Crashed:
      decimal(outcome.javaExitCode, code);
      lastOutputInsert(lastOutput);
      reportServiceEvent(EVENTLOG_ERROR_TYPE, EVENT_CRASHED, code, lastOutput);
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
