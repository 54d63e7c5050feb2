#include "service.h"

#include "host_context.h"
#include "product_service.h"
#include "server_definition.h"
#include "service_calls.h"
#include "service_log.h"

ServiceRuntimeState serviceRuntime;

ServiceRuntimeState::ServiceRuntimeState()
    : status(), statusHandle(nullptr), childRunning(false), stopHandOver(0), interactive(false),
      serviceLogInUse(false), connectionSettled(nullptr) {
  InitializeCriticalSection(&statusLock);
}

namespace {

class Hold {
 public:
  Hold() { EnterCriticalSection(&serviceRuntime.statusLock); }
  ~Hold() { LeaveCriticalSection(&serviceRuntime.statusLock); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

}  // namespace

void reportStatus(StatusReport report, uint32_t win32ExitCode, uint32_t serviceSpecificExitCode) {
  Hold hold;
  StatusRecord& record = serviceRuntime.status;
  switch (report) {
    case StatusReport::Running:
      setRunning(record);
      break;
    case StatusReport::StopRequested:
      setStopPending(record);
      break;
    case StatusReport::WatcherCycle:
      // The main thread clears the flag before it takes this lock for the
      // final report, so no watcher reports after STOPPED.
      if (!serviceRuntime.childRunning) return;
      raiseCheckPoint(record);
      break;
    case StatusReport::Interrogation:
      if (interrogate(record) && hostContext.definition) hostContext.definition->endProcessByForce();
      break;
    case StatusReport::Stopped:
      setStopped(record, win32ExitCode, serviceSpecificExitCode);
      break;
  }
  SERVICE_STATUS status = {record.serviceType,   record.currentState,           record.controlsAccepted,
                           record.win32ExitCode, record.serviceSpecificExitCode, record.checkPoint,
                           record.waitHint};
  setServiceStatus(serviceRuntime.statusHandle, &status);
}

bool stopInProgress() {
  Hold hold;
  return serviceRuntime.status.checkPoint != 0;
}

void setStatusHandle(SERVICE_STATUS_HANDLE handle) {
  Hold hold;
  serviceRuntime.statusHandle = handle;
}

namespace {

// The watcher's cycles and the linger are the bounds the uninstaller waits by.
const DWORD watcherCycleMs = stopWatcherCycleMs;
const int watcherCycles = stopWatcherCycles;
const DWORD interrogationDelayMs = 1000;
// How long the final report waits for the dispatcher to settle.
const DWORD connectionSettleLimitMs = 30000;

HANDLE javaProcess() { return hostContext.definition ? hostContext.definition->processHandle : nullptr; }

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
  serviceRuntime.connectionSettled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool dispatching = startThread(dispatcherThread);
  bool started = hostContext.startServer();
  serviceRuntime.childRunning = true;
  if ((markStopHandOver(serverStartReturned) & stopWasRequested) && started) {
    // Delivered as by the handler; its report is made already.
    hostContext.requestServerStop();
    startThread(stopWatcher);
  }
  if (HANDLE process = javaProcess()) WaitForSingleObject(process, INFINITE);
  serviceRuntime.childRunning = false;
  if (dispatching && serviceRuntime.connectionSettled)
    WaitForSingleObject(serviceRuntime.connectionSettled, connectionSettleLimitMs);
  DWORD win32ExitCode = 0, serviceSpecificExitCode = 0;
  if (!started) {
    // A Java process that could not be started is a failed service, not a
    // clean stop: the SCM logs it and its recovery actions apply.
    DWORD code = hostContext.startFailureCode;
    win32ExitCode = code ? code : ERROR_SERVICE_SPECIFIC_ERROR;
    serviceSpecificExitCode = code ? 0 : 1;
  }
  reportStatus(StatusReport::Stopped, win32ExitCode, serviceSpecificExitCode);
  if (serviceRuntime.serviceLogInUse) noteStoppedReport(win32ExitCode, serviceSpecificExitCode);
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
  setStatusHandle(registerServiceControlHandler(hostContext.serviceName(), serviceControlHandler));
  reportStatus(StatusReport::Running);
  settleConnection();
}

void WINAPI serviceControlHandler(DWORD control) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      // Reported before the stop byte, so that a Java process ending at once
      // cannot have its STOPPED report overtaken by this STOP_PENDING.
      reportStatus(StatusReport::StopRequested);
      if (markStopHandOver(stopWasRequested) & serverStartReturned) hostContext.requestServerStop();
      startThread(stopWatcher);
      break;
    case SERVICE_CONTROL_INTERROGATE:
      // Sleep outside the status lock, so that watchers go on reporting.
      if (stopInProgress()) Sleep(interrogationDelayMs);
      reportStatus(StatusReport::Interrogation);
      break;
    default:
      break;
  }
}

DWORD WINAPI stopWatcher(LPVOID) {
  for (int cycle = 0; cycle < watcherCycles; ++cycle) {
    if (!serviceRuntime.childRunning) return 0;
    Sleep(watcherCycleMs);
    reportStatus(StatusReport::WatcherCycle);
  }
  if (serviceRuntime.childRunning && hostContext.definition) hostContext.definition->endProcessByForce();
  return 0;
}
