// Stopping and deleting the product's service through the Service Control
// Manager, and deleting its event source. Nothing is shown: a step that
// cannot be done is skipped, like every other removal step.
#include <windows.h>

#include "product_service.h"
#include "registry_tree.h"
#include "service_paths.h"
#include "service_removal.h"

namespace {

const DWORD statusPollMs = 250;
// The host ends the Java process by force after its last watcher cycle and
// then reports STOPPED; the margin covers a slow machine's start of that.
const DWORD stopWaitMs = stopWatcherCycles * stopWatcherCycleMs + 20000;
// A process that has been told to end is gone in a moment.
const DWORD processEndWaitMs = 10000;

bool programLiesInside(SC_HANDLE service, const char* installDirectory) {
  // The largest configuration QueryServiceConfigA gives back.
  union {
    QUERY_SERVICE_CONFIGA config;
    char bytes[8192];
  } buffer;
  DWORD needed = 0;
  if (!QueryServiceConfigA(service, &buffer.config, sizeof buffer, &needed) || !buffer.config.lpBinaryPathName)
    return false;
  char program[servicePathSize];
  return registeredProgramPath(buffer.config.lpBinaryPathName, program, sizeof program) &&
         liesInsideDirectory(program, installDirectory);
}

bool queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS* status) {
  DWORD needed = 0;
  return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(status), sizeof *status,
                              &needed) != 0;
}

// Asks a running service to stop and polls until it reports STOPPED. A stop
// that is pending already is only waited for; a service seen running again
// (the stop came while it was still starting, and was refused) is asked
// again.
bool stopAndWait(SC_HANDLE service) {
  DWORD start = GetTickCount();
  for (;;) {
    SERVICE_STATUS_PROCESS status;
    if (!queryStatus(service, &status)) return false;
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    if (status.dwCurrentState == SERVICE_RUNNING) {
      SERVICE_STATUS reported;
      ControlService(service, SERVICE_CONTROL_STOP, &reported);
    }
    if (GetTickCount() - start >= stopWaitMs) return false;
    Sleep(statusPollMs);
  }
}

// The host's process, opened while the service still runs: once STOPPED the
// Service Control Manager names no process, and the open handle keeps its id
// from naming another process later. Without the right to end it, it can
// still be waited for through its linger.
HANDLE openHostProcess(DWORD processId, bool* mayEnd) {
  *mayEnd = false;
  if (processId == 0) return nullptr;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (process) {
    *mayEnd = true;
    return process;
  }
  return OpenProcess(SYNCHRONIZE, FALSE, processId);
}

// True once the service has reported STOPPED; its host's process is then
// ended and waited for, so that its executable can be deleted.
bool stopService(SC_HANDLE service) {
  SERVICE_STATUS_PROCESS status;
  if (!queryStatus(service, &status)) return false;
  if (status.dwCurrentState == SERVICE_STOPPED) return true;
  bool mayEnd = false;
  HANDLE host = openHostProcess(status.dwProcessId, &mayEnd);
  bool stopped = stopAndWait(service);
  if (stopped && host) {
    // After STOPPED the host only lingers; its Java process is gone already.
    if (mayEnd) TerminateProcess(host, 1);
    WaitForSingleObject(host, mayEnd ? processEndWaitMs : lingerAfterStopMs + processEndWaitMs);
  }
  if (host) CloseHandle(host);
  return stopped;
}

void removeEventSource(const char* installDirectory) {
  HKEY parent = openRegistryPath(HKEY_LOCAL_MACHINE, productEventSourceParentKey);
  if (!parent) return;
  HKEY source = nullptr;
  bool inside = false;
  if (RegOpenKeyExA(parent, productEventSourceName, 0, KEY_QUERY_VALUE, &source) == ERROR_SUCCESS) {
    char value[servicePathSize];
    DWORD type = 0, size = sizeof value - 1;
    if (RegQueryValueExA(source, "EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      value[size] = '\0';  // the stored text need not end in a zero
      char expanded[servicePathSize];
      if (type == REG_SZ) {
        inside = messageFilesInsideDirectory(value, installDirectory);
      } else {
        DWORD length = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
        inside = length > 0 && length <= sizeof expanded && messageFilesInsideDirectory(expanded, installDirectory);
      }
    }
    RegCloseKey(source);
  }
  if (inside) deleteRegistryTree(parent, productEventSourceName);
  RegCloseKey(parent);
}

}  // namespace

bool removeProductService(const char* installDirectory) {
  bool noneLeft = false;
  if (SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    SC_HANDLE service = OpenServiceA(manager, productServiceName,
                                     SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_STOP | DELETE);
    noneLeft = !service && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    // A service of that name whose program lies elsewhere belongs to another
    // installation and is left exactly as it is.
    if (service)
      noneLeft = !programLiesInside(service, installDirectory) || (stopService(service) && DeleteService(service));
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
  }
  removeEventSource(installDirectory);
  return noneLeft;
}
