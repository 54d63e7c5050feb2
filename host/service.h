// The service run: the connection to the Service Control Manager, its
// control handler, the run's one stop watcher, and the end of the run on the
// main thread. The rules they follow are in service_status.h (how each event
// changes the status, its final state) and run_end.h (what happened first,
// the final codes); the reports go through the one reporter
// (status_reporter.h).
//
// How a run starts: serviceMain reports START_PENDING and raises the
// checkpoint each second until the main thread has started the Java process;
// then RUNNING, or, when the start failed, nothing until the main thread's
// STOPPED with the start's error.
//
// What happens on STOP (SHUTDOWN and PRESHUTDOWN alike), in service.cpp:
//  1. The handler reports STOP_PENDING, the checkpoint raised; every stop
//     control does, until STOPPED has been reported.
//  2. The run's first stop only: the stop byte (requestServerStop, which
//     writes it through ServerManagerDefinition::stopServer) and the run's one
//     watcher. The handler delivers them once the Java process exists, else
//     the main thread right after starting it.
//  3. The watcher raises the checkpoint once a second while the Java process
//     runs; after 180 cycles it ends the process and its job by force
//     (endJavaProcessByForce, java_process.h). An interrogation past
//     checkpoint 120 does the same at once.
// How a run ends (runService, on the main thread):
//  1. The Java process ends: on its own, on the stop byte or by force. The
//     main thread marks that it has seen the end, and the marks as they stood
//     then decide how the run ended (run_end.h). The drain then takes what
//     the output pipe holds, within a few milliseconds and at most one
//     pipe's size (output_pipe_drain.h), whatever still writes into it: servers
//     that the Java process started may hold it for good.
//  2. The way it ended gives the final codes (classifyRunEnd); the STOPPED
//     line and the end event are written (run_announcements.h).
//  3. The log is released and STOPPED reported, the last report.
//  4. The process ends once the output pipe has ended and the dispatcher has
//     returned; while something the Java process started still holds the
//     pipe, it drains what that prints, for 30 seconds at most.
//
// The run's process-wide state is split by owner: the status and its final
// state belong to the reporter (its lock); the log's writer has its own
// record (service_log.h, its lock); the Java process's handles are the
// server definition's (server_definition.h, published once); the event
// source is the main thread's (event_log.h). What is left, the stop and
// what the main thread knows of the Java process, is ServiceRuntimeState
// below: each field says which thread writes it.
#pragma once

#include "run_end.h"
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
  // Created by the main thread before the dispatcher thread starts, then
  // only signalled, by the main thread once its start of the Java process
  // has returned: serviceMain reports START_PENDING until then.
  HANDLE startReturned;
  // Written by the main thread only: true from the successful start of the
  // Java process until the main thread has seen it end. Read by the watcher.
  std::atomic<bool> javaProcessRunning;
  // Set by the control handler as it takes the run's first stop, shutdown or
  // preshutdown; every later one only reports.
  std::atomic<bool> stopTaken;
  // When that first stop came (GetTickCount), written by the handler before
  // it marks the stop in the run's marks below.
  std::atomic<uint32_t> stopTakenAt;
  // The run's marks (run_end.h): the control handler marks its first stop,
  // the main thread that startServer has returned and that it has seen the
  // Java process end, the watcher or an interrogation (whichever comes
  // first) a forced end, before the process is ended.
  std::atomic<unsigned> runMarks;
  // How long after the stop the forced end came, written by whoever marked
  // it. Read by the main thread after the end.
  std::atomic<uint32_t> forcedAfterMs;
};

extern ServiceRuntimeState serviceRuntime;

// The service run on the main thread: the dispatcher on a second thread, the
// Java process started and waited for, the final STOPPED report, the linger
// while the output pipe is held.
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
