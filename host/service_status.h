// The service's status record as the host reports it to the Service Control
// Manager, and how each event of the service run changes it. The record has
// the layout of the Windows SERVICE_STATUS; the caller holds the status lock.
#pragma once

#include <cstdint>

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
// An interrogation that raises the checkpoint above this ends the Java process.
const uint32_t interrogationForcedEndAbove = 120;
}  // namespace service_status

// RUNNING, checkpoint 0.
void setRunning(StatusRecord& record);
// A stop or shutdown request: STOP_PENDING, checkpoint raised by one.
void setStopPending(StatusRecord& record);
// A stop watcher's cycle: the checkpoint raised, the rest kept.
void raiseCheckPoint(StatusRecord& record);
// An interrogation. While the checkpoint is 0 nothing changes. During a stop
// the checkpoint is raised; above the limit the state becomes STOPPED and the
// result is true: the Java process is to be ended by force.
bool interrogate(StatusRecord& record);
// The final report: STOPPED, checkpoint 0, with the given exit codes.
void setStopped(StatusRecord& record, uint32_t win32ExitCode, uint32_t serviceSpecificExitCode);
