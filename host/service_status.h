// The service's status record as the host reports it to the Service Control
// Manager, how each event of the service run changes it, its final state, and
// how the way a run ended decides its final codes. The record has the layout
// of the Windows SERVICE_STATUS; the caller holds the status lock. No system
// call.
#pragma once

#include <cstdint>

#include "product_service.h"

struct StatusRecord {
  uint32_t serviceType;
  uint32_t currentState;
  uint32_t controlsAccepted;
  uint32_t win32ExitCode;
  uint32_t serviceSpecificExitCode;
  uint32_t checkPoint;
  uint32_t waitHint;
};

namespace service_status {
const uint32_t ownProcess = 0x10;        // SERVICE_WIN32_OWN_PROCESS
const uint32_t stopped = 1;              // SERVICE_STOPPED
const uint32_t stopPending = 3;          // SERVICE_STOP_PENDING
const uint32_t running = 4;              // SERVICE_RUNNING
const uint32_t acceptsStopShutdown = 5;  // SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN
// The same and SERVICE_ACCEPT_PRESHUTDOWN, on Windows that sends it.
const uint32_t acceptsStopShutdownPreshutdown = 0x105;
const uint32_t serviceSpecificError = 1066;  // ERROR_SERVICE_SPECIFIC_ERROR
// An interrogation that raises the checkpoint above this ends the Java process.
const uint32_t interrogationForcedEndAbove = 120;
// After a stop request each watcher raises the checkpoint once a cycle and
// ends the Java process by force after its last cycle.
// The uninstaller waits for a stop by the same bounds (product_service.h).
const uint32_t watcherCycleMs = stopWatcherCycleMs;
const uint32_t watcherCycles = stopWatcherCycles;
}  // namespace service_status

// Windows Vista (major version 6) and later send SERVICE_CONTROL_PRESHUTDOWN
// to a service that accepts it and then wait for its preshutdown time-out;
// SHUTDOWN alone gets a few seconds there.
bool systemKnowsPreshutdown(uint32_t majorVersion);
// The controls the service accepts on this major version of Windows.
uint32_t acceptedControls(uint32_t majorVersion);

// RUNNING, checkpoint 0.
void setRunning(StatusRecord& record, uint32_t controlsAccepted);
// A stop or shutdown request: STOP_PENDING, checkpoint raised by one.
void setStopPending(StatusRecord& record, uint32_t controlsAccepted);
// A stop watcher's cycle: the checkpoint raised, the rest kept.
void raiseCheckPoint(StatusRecord& record);
// An interrogation. While the checkpoint is 0 nothing changes. During a stop
// the checkpoint is raised; above the limit the result is true: the Java
// process is to be ended by force. The state stays STOP_PENDING: the one
// STOPPED report follows from the end of the Java process.
bool interrogate(StatusRecord& record);
// The final report: STOPPED, checkpoint 0, with the given exit codes.
void setStopped(StatusRecord& record, uint32_t controlsAccepted, uint32_t win32ExitCode,
                uint32_t serviceSpecificExitCode);

// The status and its final state. Windows warns that a SetServiceStatus call
// after the STOPPED report may crash the process, so once STOPPED has been
// reported nothing changes the record and nothing more is reported.
struct ServiceStatus {
  StatusRecord record;
  bool final;
};

// What the service run reports, and who reports it.
enum class StatusEvent {
  Running,        // serviceMain
  StopControl,    // a stop, shutdown or preshutdown control
  WatcherCycle,   // a stop watcher's cycle while the Java process runs
  Interrogation,  // an interrogation
  Stopped         // the main thread, the Java process ended: the final report
};

struct StatusStep {
  bool report;                 // SetServiceStatus is to be called with the record
  bool endJavaProcessByForce;  // an interrogation past the limit
};

// Applies the event to the status; after the final STOPPED nothing is
// reported and nothing changes. The exit codes are used by Stopped only.
StatusStep applyStatusEvent(ServiceStatus& status, StatusEvent event, uint32_t controlsAccepted,
                            uint32_t win32ExitCode = 0, uint32_t serviceSpecificExitCode = 0);

// How a service run ended, as the service log and the event log tell it.
enum class RunEnding {
  StartFailed,    // the Java process could not be started
  StoppedOnRequest,  // it ended after a stop or shutdown request
  EndedByForce,   // it was ended by force after the stop time-out
  EndedCleanly,   // it ended on its own with exit code 0
  Crashed         // it ended on its own with another exit code
};

// What ended the wait for a stop by force, if anything did.
enum class ForcedEnd {
  None,
  StopTimeOut,   // the stop watcher's last cycle
  Interrogation  // an interrogation that raised the checkpoint past the limit
};

// What the main thread knows once the Java process has ended.
struct RunOutcome {
  bool started;
  // The Windows error of a failed start; 0 when no system call failed.
  uint32_t startFailureCode;
  bool stopRequested;
  ForcedEnd forcedEnd;
  // From the stop request to the forced end; 0 without one.
  uint32_t forcedAfterMs;
  uint32_t javaExitCode;
};

struct RunEnd {
  RunEnding ending;
  uint32_t win32ExitCode;
  uint32_t serviceSpecificExitCode;
};

// A failed start reports its Windows error (or 1066 with 1 when no system call
// failed); a Java process that ends on its own with a non-zero exit code is a
// failure, 1066 with that code, so that Windows logs it and its recovery
// actions apply. Everything after a stop or shutdown request, the forced end
// included, and an exit code of 0 on its own, is a clean stop: codes 0.
RunEnd classifyRunEnd(const RunOutcome& outcome);
