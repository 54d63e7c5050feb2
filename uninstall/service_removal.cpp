// Stopping and deleting the product's service through the Service Control
// Manager, and deleting its event source. Nothing is shown: a step that
// cannot be done is skipped, like every other removal step.
#include <windows.h>

#include <cstring>

#include "host_process.h"
#include "long_path.h"
#include "path_text.h"
#include "product_service.h"
#include "registry_tree.h"
#include "removal_paths.h"
#include "service_paths.h"
#include "service_removal.h"
#include "windows_removal.h"

namespace {

const DWORD statusPollMs = 250;
// The host ends the Java process by force after its last watcher cycle and
// then reports STOPPED; the margin covers a slow machine's start of that.
const DWORD stopWaitMs = stopWatcherCycles * stopWatcherCycleMs + 20000;
// A process that has been told to end is gone in a moment.
const DWORD processEndWaitMs = 10000;

enum class Program { Inside, Elsewhere, Unknown };

// Whether the service's registered program lies inside the install
// directory; when it does, the host's name relative to it into `hostName`
// and its full path in long form into `hostImage` (servicePathSize bytes).
// Both are compared in their long forms: a registration spelt
// C:\PROGRA~1\... names the same program as one spelt out, and taking it for
// another installation's would leave an automatic LocalSystem service
// pointing at a path that a user could create later.
Program registeredProgram(SC_HANDLE service, const char* installDirectory, char* hostName, size_t size,
                          char* hostImage) {
  // The largest configuration QueryServiceConfigA gives back.
  union {
    QUERY_SERVICE_CONFIGA config;
    char bytes[8192];
  } buffer;
  DWORD needed = 0;
  if (!QueryServiceConfigA(service, &buffer.config, sizeof buffer, &needed) || !buffer.config.lpBinaryPathName)
    return Program::Unknown;
  char program[servicePathSize];
  char longProgram[servicePathSize];
  char longDirectory[servicePathSize];
  if (!registeredProgramPath(buffer.config.lpBinaryPathName, program, sizeof program) ||
      !longPathForm(program, longProgram, sizeof longProgram) ||
      !longPathForm(installDirectory, longDirectory, sizeof longDirectory))
    return Program::Elsewhere;
  const char* name = nameInsideDirectory(longProgram, longDirectory);
  if (!name || strlen(name) >= size) return Program::Elsewhere;
  strcpy(hostName, name);
  strcpy(hostImage, longProgram);
  return Program::Inside;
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

// True once the service has reported STOPPED; its host's process, when it
// still runs `hostImage`, is then ended and waited for, so that its
// executable can be deleted.
bool stopService(SC_HANDLE service, const char* hostImage) {
  SERVICE_STATUS_PROCESS status;
  if (!queryStatus(service, &status)) return false;
  if (status.dwCurrentState == SERVICE_STOPPED) return true;
  // Opened while the service still runs: once STOPPED the Service Control
  // Manager names no process, and the open handle keeps its id from naming
  // another process later. Without the right to end it, it can still be
  // waited for through its linger.
  bool mayEnd = false;
  HANDLE host = openHostProcess(status.dwProcessId, hostImage, &mayEnd);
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
  char sourceKey[servicePathSize];
  if (!eventSourceKeyPath(productEventSourceName, sourceKey, sizeof sourceKey)) return;
  HKEY source = nullptr;
  bool inside = false;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sourceKey, 0, KEY_QUERY_VALUE, &source) == ERROR_SUCCESS) {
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
  if (!inside) return;
  // Deleted as a subkey of its parent, the key the path above is made of.
  if (HKEY parent = openRegistryPath(HKEY_LOCAL_MACHINE, productEventSourceParentKey)) {
    deleteRegistryTree(parent, productEventSourceName);
    RegCloseKey(parent);
  }
}

// The host writes its log beside itself, whether the installer listed it or
// not; with the service gone nothing writes it any more, and left behind it
// would keep the installation directory.
void removeHostLogs(const char* installDirectory, const char* hostName) {
  char log[removalPathSize];
  char rotated[removalPathSize];
  if (!hostLogNames(hostName, log, rotated, sizeof log)) return;
  // Removed as if the installer had listed them, with the same link checks;
  // a log still in use stays as it is.
  RemovalOperations operations = windowsRemoval;
  operations.renameAside = nullptr;
  operations.deleteAtRestart = nullptr;
  char names[2 * removalPathSize];
  size_t logLength = strlen(log) + 1;
  size_t rotatedLength = strlen(rotated) + 1;
  memcpy(names, log, logLength);
  memcpy(names + logLength, rotated, rotatedLength);
  removeListedNames(installDirectory, UninstallNameList{names, 2}, UninstallNameList{nullptr, 0}, operations);
}

}  // namespace

bool removeProductService(const char* installDirectory, ServiceFate* how) {
  ServiceFate fate = ServiceFate::noManager;
  if (SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    SC_HANDLE service = OpenServiceA(manager, productServiceName,
                                     SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_STOP | DELETE);
    if (!service) {
      // Any other refusal (access denied) leaves a service that is there.
      fate = GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ServiceFate::notRegistered : ServiceFate::unknown;
    } else {
      // A service of that name whose program lies elsewhere belongs to
      // another installation and is left exactly as it is.
      char hostName[servicePathSize];
      char hostImage[servicePathSize];
      Program program = registeredProgram(service, installDirectory, hostName, sizeof hostName, hostImage);
      if (program == Program::Elsewhere) {
        fate = ServiceFate::another;
      } else if (program != Program::Inside) {
        fate = ServiceFate::unknown;
      } else if (!stopService(service, hostImage)) {
        fate = ServiceFate::notStopped;
      } else if (!DeleteService(service)) {
        fate = ServiceFate::notDeleted;
      } else {
        fate = ServiceFate::deleted;
        removeHostLogs(installDirectory, hostName);
      }
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  removeEventSource(installDirectory);
  if (how) *how = fate;
  return fate == ServiceFate::notRegistered || fate == ServiceFate::another || fate == ServiceFate::deleted;
}
