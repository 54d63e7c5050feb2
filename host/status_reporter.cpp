/*
 * Serialises status changes from several threads: report updates the shared record through
 * applyStatusEvent and passes it to Windows only when the returned step asks for that. The handle
 * starts null, so setHandle has to come before the first report that is sent. The accepted
 * controls are read and written without the lock.
 */
#include "status_reporter.h"

#include "service_control_calls.h"

StatusReporter statusReporter;

namespace {

// Leaves the lock on every return path, report's early one included.
class Hold {
 public:
  explicit Hold(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Hold() { LeaveCriticalSection(&lock_); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

StatusReporter::StatusReporter()
    : status_(), handle_(nullptr), controlsAccepted_(service_status::acceptsStopShutdown) {
  InitializeCriticalSection(&lock_);
}

void StatusReporter::setControlsAccepted(uint32_t controls) { controlsAccepted_ = controls; }

uint32_t StatusReporter::controlsAccepted() const { return controlsAccepted_; }

void StatusReporter::setHandle(SERVICE_STATUS_HANDLE handle) {
  Hold hold(lock_);
  handle_ = handle;
}

StatusStep StatusReporter::report(StatusEvent event, uint32_t win32ExitCode, uint32_t serviceSpecificExitCode) {
  Hold hold(lock_);
  StatusStep step = applyStatusEvent(status_, event, controlsAccepted_, win32ExitCode, serviceSpecificExitCode);
  if (!step.report) return step;
  const StatusRecord& r = status_.record;
  SERVICE_STATUS status = {r.serviceType,   r.currentState,           r.controlsAccepted, r.win32ExitCode,
                           r.serviceSpecificExitCode, r.checkPoint, r.waitHint};
  // Sent with the lock still held, so that reports reach Windows in the order the record changed.
  setServiceStatus(handle_, &status);
  return step;
}

bool StatusReporter::stopInProgress() {
  Hold hold(lock_);
  return !status_.final && status_.record.currentState == service_status::stopPending;
}
