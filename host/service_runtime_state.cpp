#include "service_runtime_state.h"

#include "java_process_job.h"

ServiceRuntimeState serviceRuntime;

namespace {

// The status lock. Ready before the entry point runs; no report comes sooner.
class StatusLock {
 public:
  StatusLock() { InitializeCriticalSection(&section_); }
  void lock() { EnterCriticalSection(&section_); }
  void unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

StatusLock statusLock;

class Hold {
 public:
  Hold() { statusLock.lock(); }
  ~Hold() { statusLock.unlock(); }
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
      if (interrogate(record)) endJavaProcessByForce();
      break;
    case StatusReport::Stopped:
      setStopped(record, win32ExitCode, serviceSpecificExitCode);
      break;
  }
  SERVICE_STATUS status = {record.serviceType,   record.currentState,           record.controlsAccepted,
                           record.win32ExitCode, record.serviceSpecificExitCode, record.checkPoint,
                           record.waitHint};
  SetServiceStatus(serviceRuntime.statusHandle, &status);
}

bool stopInProgress() {
  Hold hold;
  return serviceRuntime.status.checkPoint != 0;
}

void setStatusHandle(SERVICE_STATUS_HANDLE handle) {
  Hold hold;
  serviceRuntime.statusHandle = handle;
}
