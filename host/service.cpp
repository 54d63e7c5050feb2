#include "service.h"

#include "event_log.h"
#include "host_context.h"
#include "java_process.h"
#include "product_service.h"
#include "run_announcements.h"
#include "run_end.h"
#include "server_definition.h"
#include "service_control_calls.h"
#include "service_log.h"
#include "windows_version.h"

ServiceRuntimeState serviceRuntime;

ServiceRuntimeState::ServiceRuntimeState()
    : interactive(false), connectionSettled(nullptr), startReturned(nullptr), javaProcessRunning(false),
      stopTaken(false), stopTakenAt(0), runMarks(0), forcedAfterMs(0) {}

namespace {

const DWORD interrogationDelayMs = 1000;
// How long the final report waits for the dispatcher to settle.
const DWORD connectionSettleLimitMs = 30000;

// Only a Java process that still runs is ended by force, and only the first
// forced end is told: it is marked, with how long after the stop it came,
// before the process is ended, so that the main thread, whose wait the end
// releases, sees it. A process that has just ended by itself, or whose end
// the main thread has seen, is not marked.
void endByForce(ForcedEnd cause) {
  ServerDefinition& definition = *hostContext.definition;
  if (!definition.processStarted.load()) return;
  if (WaitForSingleObject(definition.processHandle, 0) != WAIT_TIMEOUT) return;
  if (!markForcedEnd(serviceRuntime.runMarks, cause)) return;
  serviceRuntime.forcedAfterMs = GetTickCount() - serviceRuntime.stopTakenAt.load();
  endJavaProcessByForce(definition);
}

void report(StatusEvent event) {
  if (statusReporter.report(event).endJavaProcessByForce) endByForce(ForcedEnd::Interrogation);
}

// The Java process's own exit code; 0 when it cannot be read.
DWORD javaExitCode(HANDLE process) {
  DWORD code = 0;
  if (!process || !GetExitCodeProcess(process, &code)) return 0;
  return code;
}

bool startThread(LPTHREAD_START_ROUTINE routine) {
  HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

// After STOPPED the process ends as soon as the output pipe has ended (the
// Java process and everything it started that holds the pipe are gone) and
// the dispatcher has returned: a process that ends while the dispatcher still
// talks to the Service Control Manager would be taken there for one that
// died. A process the Java process started may hold the pipe for good: what
// it prints is drained meanwhile, and the linger is the bound.
void lingerAfterStopped(PipeDrain* output, HANDLE dispatcher) {
  const DWORD start = GetTickCount();
  if (output) output->drainUntilPipeEnds(lingerAfterStopMs);
  if (!dispatcher) return;
  DWORD elapsed = GetTickCount() - start;
  WaitForSingleObject(dispatcher, elapsed < lingerAfterStopMs ? lingerAfterStopMs - elapsed : 0);
}

void settleConnection() {
  if (serviceRuntime.connectionSettled) SetEvent(serviceRuntime.connectionSettled);
}

// A stop that comes before the Java process exists finds no pipe, and its
// watcher would end at once, so it would be lost and the service left
// stop-pending for good. The control handler and the main thread each mark
// the run's marks (run_end.h) with one read-modify-write; whichever marks
// second sees the other's mark and delivers the stop: the handler once the
// process has been started, else the main thread right after starting it.

// The stop byte, and the run's one watcher, which ends the Java process by
// force when the stop takes too long.
void deliverStop() {
  hostContext.requestServerStop();
  startThread(stopWatcher);
}

// One stop per run: Windows refuses most second controls during
// STOP_PENDING, but a second watcher would raise the checkpoint twice as fast
// and bring the forced end early. A later stop only reports STOP_PENDING.
void takeStop() {
  if (serviceRuntime.stopTaken.exchange(true)) return;
  serviceRuntime.stopTakenAt = GetTickCount();
  if (markStopRequested(serviceRuntime.runMarks) & run_marks::startReturned) deliverStop();
}

}  // namespace

// How a run ends: the Java process's end, seen by the main thread whatever
// still holds its output pipe, and what had happened by then; what the pipe
// holds; the STOPPED line and the end event; the STOPPED report; the linger,
// which drains what the server's own children still print, while they do.
void runService() {
  statusReporter.setControlsAccepted(acceptedControls(windowsMajorVersion()));
  serviceRuntime.connectionSettled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  serviceRuntime.startReturned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE dispatcher = CreateThread(nullptr, 0, dispatcherThread, nullptr, 0, nullptr);
  ServerDefinition& definition = *hostContext.definition;
  bool started = hostContext.startServer();
  if (started) serviceRuntime.javaProcessRunning = true;
  // serviceMain reports RUNNING once it sees this, or nothing after a failed start.
  if (serviceRuntime.startReturned) SetEvent(serviceRuntime.startReturned);
  // Delivered as by the handler; its report is made already.
  if ((markStartReturned(serviceRuntime.runMarks) & run_marks::stopRequested) && started) deliverStop();
  // Opened only now, so that neither the connection nor the start waits for it.
  openEventSource();
  if (started) announceServerStarted(definition.processId);
  HANDLE process = started ? definition.processHandle : nullptr;
  PipeDrain* output = started && definition.outputDrain.created() ? &definition.outputDrain : nullptr;
  // With its log the run drains the Java process's output while it waits, so
  // that its last words are in the log and in the end event.
  if (output)
    output->drainUntilProcessEnds(process);
  else if (process)
    WaitForSingleObject(process, INFINITE);
  // What had happened when the end was seen tells how the run ended: a stop
  // or an interrogation that comes later, while the last output is taken or
  // the connection settles, changes nothing.
  const unsigned marks = markEndSeen(serviceRuntime.runMarks);
  serviceRuntime.javaProcessRunning = false;
  if (output) output->takeLastOutput();
  if (dispatcher && serviceRuntime.connectionSettled)
    WaitForSingleObject(serviceRuntime.connectionSettled, connectionSettleLimitMs);
  // A Java process that could not be started, or that ended on its own with
  // an error, is a failed service, not a clean stop: the SCM logs it and,
  // from Vista on, the recovery actions that -install sets apply (before
  // Vista they follow only a process that dies).
  RunOutcome outcome = {started,
                        hostContext.startFailureCode,
                        stopRequestedIn(marks),
                        forcedEndIn(marks),
                        serviceRuntime.forcedAfterMs.load(),
                        javaExitCode(process)};
  RunEnd end = classifyRunEnd(outcome);
  // Told before the report: whoever waits for STOPPED (the uninstaller) may
  // end this process as soon as it sees it.
  announceRunEnd(end, outcome);
  closeEventSource();
  if (serviceLogInUse()) releaseServiceLog();
  statusReporter.report(StatusEvent::Stopped, end.win32ExitCode, end.serviceSpecificExitCode);
  lingerAfterStopped(output, dispatcher);
}

DWORD WINAPI dispatcherThread(LPVOID) {
  SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(hostContext.serviceName()), serviceMain}, {nullptr, nullptr}};
  // Returns at once outside the Service Control Manager; under it, only after
  // the STOPPED report. The control handler runs on this thread meanwhile.
  startServiceDispatcher(table);
  settleConnection();
  return 0;
}

void WINAPI serviceMain(DWORD, LPSTR*) {
  if (statusReporter.controlsAccepted() & SERVICE_ACCEPT_PRESHUTDOWN)
    statusReporter.setHandle(registerServiceControlHandlerEx(hostContext.serviceName(), serviceControlHandlerEx));
  else
    statusReporter.setHandle(registerServiceControlHandler(hostContext.serviceName(), serviceControlHandler));
  report(StatusEvent::StartPending);
  // Until the main thread's start of the Java process has returned, the
  // checkpoint rises each cycle, within the wait hint. RUNNING only once the
  // Java process exists: a start that fails goes from START_PENDING to the
  // STOPPED report with its error, so that whoever started the service (net
  // start, services.msc) tells that it could not be started.
  if (HANDLE startReturned = serviceRuntime.startReturned)
    while (WaitForSingleObject(startReturned, service_status::startCycleMs) == WAIT_TIMEOUT)
      report(StatusEvent::StartCycle);
  if (!serviceRuntime.startReturned || hostContext.definition->processStarted.load()) report(StatusEvent::Running);
  settleConnection();
}

namespace {

// Whether the control was one the host handles.
bool handleControl(DWORD control, bool preshutdownAccepted) {
  switch (control) {
    case SERVICE_CONTROL_PRESHUTDOWN:
      if (!preshutdownAccepted) return false;
      // Windows then waits for the preshutdown time-out, which -install sets
      // above the watcher's forced end: the stop runs as for SHUTDOWN.
      [[fallthrough]];
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      // Reported before the stop byte, so that a Java process ending at once
      // cannot have its STOPPED report overtaken by this STOP_PENDING. After
      // the final STOPPED there is nothing left to stop.
      if (statusReporter.report(StatusEvent::StopControl).report) takeStop();
      return true;
    case SERVICE_CONTROL_INTERROGATE:
      // Sleep outside the status lock, so that the watcher goes on
      // reporting. Past the limit the interrogation only ends the Java
      // process: the main thread's STOPPED follows from that end.
      if (statusReporter.stopInProgress()) Sleep(interrogationDelayMs);
      report(StatusEvent::Interrogation);
      return true;
    default:
      return false;
  }
}

}  // namespace

void WINAPI serviceControlHandler(DWORD control) { handleControl(control, false); }

DWORD WINAPI serviceControlHandlerEx(DWORD control, DWORD, LPVOID, LPVOID) {
  return handleControl(control, true) ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

DWORD WINAPI stopWatcher(LPVOID) {
  for (uint32_t cycle = 0; cycle < service_status::watcherCycles; ++cycle) {
    if (!serviceRuntime.javaProcessRunning) return 0;
    Sleep(service_status::watcherCycleMs);
    // The final STOPPED, once made, refuses the cycle's report.
    if (serviceRuntime.javaProcessRunning) report(StatusEvent::WatcherCycle);
  }
  if (serviceRuntime.javaProcessRunning) endByForce(ForcedEnd::StopTimeOut);
  return 0;
}
