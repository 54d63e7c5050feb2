#include "service.h"

#include "event_log.h"
#include "host_context.h"
#include "product_service.h"
#include "run_announcements.h"
#include "server_definition.h"
#include "service_control_calls.h"
#include "service_log.h"
#include "windows_version.h"

ServiceRuntimeState serviceRuntime;

ServiceRuntimeState::ServiceRuntimeState()
    : childRunning(false), stopHandOver(0), interactive(false), endedByForce(false), eventSource(nullptr),
      serviceLogInUse(false), connectionSettled(nullptr) {}

namespace {

const DWORD interrogationDelayMs = 1000;
// How long the final report waits for the dispatcher to settle.
const DWORD connectionSettleLimitMs = 30000;
HANDLE javaProcess() { return hostContext.definition ? hostContext.definition->processHandle : nullptr; }

// Marked first, so that the main thread, whose wait the end releases, sees it.
void endJavaProcessByForce() {
  if (!hostContext.definition) return;
  serviceRuntime.endedByForce = true;
  hostContext.definition->endProcessByForce();
}

void report(StatusEvent event) {
  if (statusReporter.report(event).endJavaProcessByForce) endJavaProcessByForce();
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

void settleConnection() {
  if (serviceRuntime.connectionSettled) SetEvent(serviceRuntime.connectionSettled);
}

// A stop that comes before the Java process exists finds no pipe, and its
// watcher ends at once, so it would be lost and the service left stop-pending
// for good. The control handler and the main thread each mark the hand-over
// with one read-modify-write of the same word; whichever marks second sees
// the other's mark and delivers the stop: the handler once the process has
// been started, else the main thread right after starting it. The handler
// reads the pipe's handle only after it has seen the main thread's mark, so
// the handle is written by then.
unsigned markStopHandOver(unsigned mark) { return serviceRuntime.stopHandOver.fetch_or(mark); }

}  // namespace

void runService() {
  statusReporter.setControlsAccepted(acceptedControls(windowsMajorVersion()));
  serviceRuntime.connectionSettled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool dispatching = startThread(dispatcherThread);
  bool started = hostContext.startServer();
  serviceRuntime.childRunning = true;
  if ((markStopHandOver(serverStartReturned) & stopWasRequested) && started) {
    // Delivered as by the handler; its report is made already.
    hostContext.requestServerStop();
    startThread(stopWatcher);
  }
  // Opened only now, so that neither the connection nor the start waits for it.
  openEventSource();
  if (started) announceServerStarted(hostContext.definition->processId);
  HANDLE process = javaProcess();
  PipeDrain* output = process && hostContext.definition->outputDrain.created() ? &hostContext.definition->outputDrain
                                                                               : nullptr;
  // With its log the run drains the Java process's output while it waits, so
  // that its last words are in the log and in the end event.
  if (output)
    output->drainUntilEnded(process);
  else if (process)
    WaitForSingleObject(process, INFINITE);
  serviceRuntime.childRunning = false;
  if (dispatching && serviceRuntime.connectionSettled)
    WaitForSingleObject(serviceRuntime.connectionSettled, connectionSettleLimitMs);
  // A Java process that could not be started, or that ended on its own with
  // an error, is a failed service, not a clean stop: the SCM logs it and,
  // from Vista on, the recovery actions that -install sets apply (before
  // Vista they follow only a process that dies).
  RunOutcome outcome = {started, hostContext.startFailureCode,
                        (serviceRuntime.stopHandOver.load() & stopWasRequested) != 0,
                        serviceRuntime.endedByForce.load(), javaExitCode(process)};
  RunEnd end = classifyRunEnd(outcome);
  // Told before the report: whoever waits for STOPPED (the uninstaller) may
  // end this process as soon as it sees it.
  announceRunEnd(end, outcome);
  closeEventSource();
  if (serviceRuntime.serviceLogInUse) releaseServiceLog();
  statusReporter.report(StatusEvent::Stopped, end.win32ExitCode, end.serviceSpecificExitCode);
  if (output)
    output->drainFor(lingerAfterStopMs);
  else
    Sleep(lingerAfterStopMs);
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
  report(StatusEvent::Running);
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
      if (!statusReporter.report(StatusEvent::StopRequested).report) return true;
      if (markStopHandOver(stopWasRequested) & serverStartReturned) hostContext.requestServerStop();
      startThread(stopWatcher);
      return true;
    case SERVICE_CONTROL_INTERROGATE:
      // Sleep outside the status lock, so that watchers go on reporting. Past
      // the limit the interrogation only ends the Java process: the main
      // thread's STOPPED follows from that end.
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
    if (!serviceRuntime.childRunning) return 0;
    Sleep(service_status::watcherCycleMs);
    // The final STOPPED, once made, refuses the cycle's report.
    if (serviceRuntime.childRunning) report(StatusEvent::WatcherCycle);
  }
  if (serviceRuntime.childRunning) endJavaProcessByForce();
  return 0;
}
