// The service run: the connection to the Service Control Manager, its
// control handler, the stop watchers, and the end of the run on the main
// thread. What happens on STOP is read here and in service_status.cpp (how
// each event changes the status, and its final state); the reports
// themselves go through the one reporter (status_reporter.h).
//
// The run's process-wide state is split by owner: the status and its final
// state belong to the reporter; the log's writer has its own record
// (service_log.h); what is left, the stop hand-over and what the main thread
// knows of the Java process, is ServiceRuntimeState below.
#pragma once

#include "status_reporter.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

struct ServiceRuntimeState {
  // All zero or false before the entry point runs.
  ServiceRuntimeState();

  // Written by the main thread only: true from the start of the Java process
  // until its end has been seen.
  std::atomic<bool> childRunning;
  // How a stop that comes before the Java process exists reaches it: the
  // control handler marks stopWasRequested, the main thread marks
  // serverStartReturned once startServer has returned (service run).
  std::atomic<unsigned> stopHandOver;
  // Set by "-interactive" before any other thread exists.
  bool interactive;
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
