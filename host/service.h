// The service run: the connection to the Service Control Manager, its
// control handler, the run's one stop watcher, and the end of the run on the
// main thread. What happens on STOP and how a run ends are read here, with
// the rules they follow in service_status.h (how each event changes the
// status, the final state, the final codes); the reports themselves go
// through the one reporter (status_reporter.h), the Java process's start and
// forced end through java_process.h.
//
// The run's process-wide state is split by owner: the status and its final
// state belong to the reporter (its lock); the log's writer has its own
// record (service_log.h, its lock); the Java process's handles are the
// server definition's (server_definition.h, published once); the event
// source is the main thread's (event_log.h). What is left, the stop and
// what the main thread knows of the Java process, is ServiceRuntimeState
// below: each field says which thread writes it.
#pragma once

#include "service_status.h"
#include "status_reporter.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

struct ServiceRuntimeState {
  // All zero or false before the entry point runs.
  ServiceRuntimeState();

  // Set by "-interactive" on the main thread before any other thread exists.
  bool interactive;
  // Created by the main thread before the dispatcher thread starts, then
  // only signalled: once the dispatcher has either reported RUNNING or failed
  // to connect. The final STOPPED report must not come before the RUNNING
  // one, or the Service Control Manager would be left seeing a service that
  // runs.
  HANDLE connectionSettled;
  // Written by the main thread only: true from the successful start of the
  // Java process until the main thread has seen it end. Read by the watcher.
  std::atomic<bool> javaProcessRunning;
  // Set by the control handler as it takes the run's first stop, shutdown or
  // preshutdown; every later one only reports.
  std::atomic<bool> stopTaken;
  // When that first stop came (GetTickCount), written by the handler before
  // it marks the hand-over below.
  std::atomic<uint32_t> stopTakenAt;
  // How the first stop, which may come before the Java process exists,
  // reaches it: the control handler marks stopWasRequested, the main thread
  // marks serverStartReturned once startServer has returned. Whichever marks
  // second delivers the stop: the stop byte and the run's one watcher.
  std::atomic<unsigned> stopHandOver;
  // What ended the Java process by force: set once, by the watcher or by an
  // interrogation (whichever comes first), before the process is ended, and
  // how long after the stop that was. Read by the main thread after the end.
  std::atomic<ForcedEnd> forcedEnd;
  std::atomic<uint32_t> forcedAfterMs;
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
// The run's one stop watcher, started with the stop's delivery.
DWORD WINAPI stopWatcher(LPVOID parameter);
