// The service's status record as the host reports it to the Service Control
// Manager, how each event of the service run changes it, its final state, and
// the controls it accepts. The record has the layout of the Windows
// SERVICE_STATUS; the caller holds the status lock. No system call.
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
const uint32_t startPending = 2;         // SERVICE_START_PENDING
const uint32_t stopPending = 3;          // SERVICE_STOP_PENDING
const uint32_t running = 4;              // SERVICE_RUNNING
const uint32_t acceptsStopShutdown = 5;  // SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN
// The same and SERVICE_ACCEPT_PRESHUTDOWN, on Windows that sends it.
const uint32_t acceptsStopShutdownPreshutdown = 0x105;
const uint32_t serviceSpecificError = 1066;  // ERROR_SERVICE_SPECIFIC_ERROR
// An interrogation that raises the checkpoint above this ends the Java process.
const uint32_t interrogationForcedEndAbove = 120;
// After a stop request the run's one watcher raises the checkpoint once a
// cycle and ends the Java process by force after its last cycle.
// The uninstaller waits for a stop by the same bounds (product_service.h).
const uint32_t watcherCycleMs = stopWatcherCycleMs;
const uint32_t watcherCycles = stopWatcherCycles;
// While the start is pending the checkpoint rises as often.
const uint32_t startCycleMs = stopWatcherCycleMs;
// The wait hint of both pending states: a control program that sees no new
// checkpoint within it may take the service for failed. The checkpoint
// rises every cycle, so the hint, three cycles, is always met.
const uint32_t pendingWaitHintMs = 3 * stopWatcherCycleMs;
}  // namespace service_status

// Windows Vista (major version 6) and later send SERVICE_CONTROL_PRESHUTDOWN
// to a service that accepts it and then wait for its preshutdown time-out;
// SHUTDOWN alone gets a few seconds there.
bool systemKnowsPreshutdown(uint32_t majorVersion);
// The controls the service accepts on this major version of Windows.
uint32_t acceptedControls(uint32_t majorVersion);

// The connection made, the Java process not yet created: START_PENDING,
// checkpoint 1, the pending wait hint.
void setStartPending(StatusRecord& record, uint32_t controlsAccepted);
// RUNNING, checkpoint 0, no wait hint.
void setRunning(StatusRecord& record, uint32_t controlsAccepted);
// A stop or shutdown request: STOP_PENDING with the pending wait hint, the
// checkpoint raised by one during a stop and 1 otherwise.
void setStopPending(StatusRecord& record, uint32_t controlsAccepted);
// A cycle of the start or of the stop watcher: the checkpoint raised, the
// rest kept.
void raiseCheckPoint(StatusRecord& record);
// An interrogation. Outside a stop nothing changes. During a stop the
// checkpoint is raised; above the limit the result is true: the Java process
// is to be ended by force. The state stays STOP_PENDING: the one STOPPED
// report follows from the end of the Java process.
bool interrogate(StatusRecord& record);
// The final report: STOPPED, checkpoint 0, no wait hint, with the given exit
// codes.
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
  StartPending,   // serviceMain, once connected
  StartCycle,     // serviceMain, each cycle while the start is pending
  Running,        // serviceMain, once the Java process has been created
  StopControl,    // a stop, shutdown or preshutdown control
  WatcherCycle,   // the stop watcher's cycle while the Java process runs
  Interrogation,  // an interrogation
  Stopped         // the main thread, the Java process ended: the final report
};

struct StatusStep {
  bool report;                 // SetServiceStatus is to be called with the record
  bool endJavaProcessByForce;  // an interrogation past the limit
};

// Applies the event to the status; after the final STOPPED nothing is
// reported and nothing changes. START_PENDING is only the first report; a
// start cycle and RUNNING change and report only a pending start: a stop
// taken during the start stays STOP_PENDING.
// The exit codes are used by Stopped only.
StatusStep applyStatusEvent(ServiceStatus& status, StatusEvent event, uint32_t controlsAccepted,
                            uint32_t win32ExitCode = 0, uint32_t serviceSpecificExitCode = 0);
