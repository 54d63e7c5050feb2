// The service run: the connection to the Service Control Manager, its
// control handler, the status reports and the stop watchers, and the
// process-wide state they share with the main thread. The status record and
// the status handle belong to the status lock: only reportStatus touches them.
#pragma once

#include "service_status.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

struct ServiceRuntimeState {
  // All zero or false, and the status lock ready, before the entry point
  // runs: no report comes sooner.
  ServiceRuntimeState();

  // Guards `status` and `statusHandle`.
  CRITICAL_SECTION statusLock;
  StatusRecord status;
  SERVICE_STATUS_HANDLE statusHandle;
  // Written by the main thread only: true from the start of the Java process
  // until its end has been seen.
  std::atomic<bool> childRunning;
  // How a stop that comes before the Java process exists reaches it: the
  // control handler marks stopWasRequested, the main thread marks
  // serverStartReturned once startServer has returned (service run).
  std::atomic<unsigned> stopHandOver;
  // Set by "-interactive" before any other thread exists.
  bool interactive;
  // The controls the service accepts, chosen by the Windows version before
  // the dispatcher starts; with PRESHUTDOWN among them the handler is
  // registered in its extended form.
  uint32_t controlsAccepted;
  // Set by a forced end of the Java process (a watcher's or an
  // interrogation's), before the process is ended.
  std::atomic<bool> endedByForce;
  // The service run's event source (event_log.h); the main thread's only.
  HANDLE eventSource;
  // Set before the settings are read when the service run writes into its
  // log beside the executable (it has no standard error of its own).
  bool serviceLogInUse;
  // Signalled once the dispatcher has either reported RUNNING or failed to
  // connect: the final STOPPED report must not come before the RUNNING one,
  // or the Service Control Manager would be left seeing a service that runs.
  HANDLE connectionSettled;
};

extern ServiceRuntimeState serviceRuntime;

const unsigned stopWasRequested = 1u;
const unsigned serverStartReturned = 2u;

enum class StatusReport {
  Running,        // serviceMain
  StopRequested,  // a stop or shutdown control
  WatcherCycle,   // a stop watcher's cycle: reported only while the Java process runs
  Interrogation,  // during a stop, may end the Java process by force
  Stopped         // the main thread, after the Java process has ended
};

// Under the status lock: changes the record for the report, ends the Java
// process when an interrogation asks for it, and calls SetServiceStatus.
// The exit codes are used by the Stopped report only.
void reportStatus(StatusReport report, uint32_t win32ExitCode = 0, uint32_t serviceSpecificExitCode = 0);

// Under the status lock: whether a stop has raised the checkpoint.
bool stopInProgress();

// Under the status lock: the handle that every report uses.
void setStatusHandle(SERVICE_STATUS_HANDLE handle);

// The service run on the main thread: the dispatcher on a second thread, the
// Java process started and waited for, the final STOPPED report, a linger.
void runService();
DWORD WINAPI dispatcherThread(LPVOID parameter);
void WINAPI serviceMain(DWORD argc, LPSTR* argv);
// Before Vista: the handler of STOP, SHUTDOWN and INTERROGATE.
void WINAPI serviceControlHandler(DWORD control);
// From Vista on: the same, and PRESHUTDOWN handled exactly as SHUTDOWN. Gives
// NO_ERROR for the controls it handles, ERROR_CALL_NOT_IMPLEMENTED otherwise.
DWORD WINAPI serviceControlHandlerEx(DWORD control, DWORD eventType, LPVOID eventData, LPVOID context);
DWORD WINAPI stopWatcher(LPVOID parameter);
