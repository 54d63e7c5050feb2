// The one reporter of the service's status: it owns the status record, its
// final state and the status handle, under the status lock, and is the only
// caller of SetServiceStatus. Each event goes through applyStatusEvent
// (service_status.h), so once STOPPED has been reported nothing else is.
// Who reports: serviceMain (START_PENDING, its cycles, RUNNING), the control
// handler (stop controls, interrogations), the stop watcher (its cycles) and
// the main thread (the final STOPPED); all through report, under the lock.
#pragma once

#include "service_status.h"

#include <windows.h>

#include <cstdint>

class StatusReporter {
 public:
  // The status lock ready before the entry point runs: no report comes sooner.
  StatusReporter();
  StatusReporter(const StatusReporter&) = delete;
  StatusReporter& operator=(const StatusReporter&) = delete;

  // The controls the service accepts, chosen by the Windows version on the
  // main thread before the dispatcher starts, then only read; with
  // PRESHUTDOWN among them the handler is registered in its extended form.
  void setControlsAccepted(uint32_t controls);
  uint32_t controlsAccepted() const;

  // The handle that every report uses; set by serviceMain, under the lock.
  void setHandle(SERVICE_STATUS_HANDLE handle);

  // Under the status lock: applies the event and, when the status says so,
  // calls SetServiceStatus. The caller ends the Java process when the step
  // asks for it. The exit codes are used by the Stopped report only.
  StatusStep report(StatusEvent event, uint32_t win32ExitCode = 0, uint32_t serviceSpecificExitCode = 0);

  // Whether STOP_PENDING has been reported and STOPPED not yet.
  bool stopInProgress();

 private:
  CRITICAL_SECTION lock_;
  ServiceStatus status_;
  SERVICE_STATUS_HANDLE handle_;
  uint32_t controlsAccepted_;
};

extern StatusReporter statusReporter;
