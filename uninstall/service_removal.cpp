// Stopping and deleting the product's service through the Service Control
// Manager, and deleting its event source. Nothing is shown: a step that
// cannot be done is skipped, like every other removal step.
#include <windows.h>

#include <cstring>

#include "ascii_text.h"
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
// A host found after its service reported STOPPED only lingers: it is given
// this long to exit by itself, then ended.
const DWORD lingeringHostWaitMs = 5000;
// Hosts of this installation looked for at once: the service's, and a
// second one started while the first lingered.
const size_t largestHostCount = 8;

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

// The host's processes that outlived their service's STOPPED report (it was
// stopped just before the uninstaller ran): each is waited for within a
// bound, then ended when it may be; one that may not be ended is waited for
// through its whole linger.
void endLingeringHosts(const char* hostImage) {
  HANDLE hosts[largestHostCount];
  bool mayEnd[largestHostCount];
  size_t count = openProcessesRunningHost(hostImage, hosts, mayEnd, largestHostCount);
  DWORD start = GetTickCount();
  for (size_t i = 0; i < count; ++i) {
    DWORD bound = mayEnd[i] ? lingeringHostWaitMs : lingerAfterStopMs + processEndWaitMs;
    DWORD waited = GetTickCount() - start;
    if (WaitForSingleObject(hosts[i], waited < bound ? bound - waited : 0) == WAIT_TIMEOUT && mayEnd[i]) {
      TerminateProcess(hosts[i], 1);
      WaitForSingleObject(hosts[i], processEndWaitMs);
    }
    CloseHandle(hosts[i]);
  }
}

// True once the service has reported STOPPED; its host's process, when it
// still runs `hostImage`, is then ended and waited for, so that its
// executable can be deleted.
bool stopService(SC_HANDLE service, const char* hostImage) {
  SERVICE_STATUS_PROCESS status;
  if (!queryStatus(service, &status)) return false;
  if (status.dwCurrentState == SERVICE_STOPPED) {
    // The Service Control Manager names no process any more, but the host
    // may still run.
    endLingeringHosts(hostImage);
    return true;
  }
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

// Adds `host`'s two log names to `names` (`*used` bytes taken of `size`),
// unless `host` is one of the `*hosts` hosts whose logs are there already.
void addHostLogs(const char* host, char* names, size_t size, size_t* used, uint32_t* count, const char** hosts,
                 size_t* hostCount) {
  if (!*host || *hostCount == largestHostCount) return;
  for (size_t i = 0; i < *hostCount; ++i)
    if (equalsIgnoringAsciiCase(hosts[i], host)) return;
  char log[removalPathSize];
  char rotated[removalPathSize];
  if (!hostLogNames(host, log, rotated, sizeof log)) return;
  size_t logLength = strlen(log) + 1;
  size_t rotatedLength = strlen(rotated) + 1;
  if (logLength + rotatedLength > size - *used) return;
  memcpy(names + *used, log, logLength);
  memcpy(names + *used + logLength, rotated, rotatedLength);
  *used += logLength + rotatedLength;
  *count += 2;
  hosts[(*hostCount)++] = host;
}

struct HostLogSink {
  ListedNameSink sink;
  void* context;
};

// Only a log that was there is told: most hosts never had an old copy.
void tellPresentLog(const ListedNameReport& report, void* context) {
  const HostLogSink& to = *static_cast<const HostLogSink*>(context);
  if (report.fate != ListedFate::absent && report.fate != ListedFate::unsafe && to.sink) to.sink(report, to.context);
}

}  // namespace

void removeHostLogs(const char* installDirectory, const char* registeredHost, const UninstallNameList& listedFiles,
                    ListedNameSink sink, void* sinkContext) {
  char names[2 * largestHostCount * removalPathSize];
  size_t used = 0;
  uint32_t count = 0;
  const char* hosts[largestHostCount];
  size_t hostCount = 0;
  addHostLogs(registeredHost ? registeredHost : "", names, sizeof names, &used, &count, hosts, &hostCount);
  const char* name = listedFiles.first;
  for (uint32_t i = 0; i < listedFiles.count; ++i, name = nextUninstallName(name))
    if (equalsIgnoringAsciiCase(fileNameOf(name), productHostExecutableName))
      addHostLogs(name, names, sizeof names, &used, &count, hosts, &hostCount);
  if (count == 0) return;
  // Removed as if the installer had listed them, with the same link checks;
  // a log still in use stays as it is.
  RemovalOperations operations = windowsRemoval;
  operations.renameAside = nullptr;
  operations.deleteAtRestart = nullptr;
  HostLogSink to = {sink, sinkContext};
  ListedRemovalTally tally;
  tally.sink = tellPresentLog;
  tally.sinkContext = &to;
  removeListedNames(installDirectory, UninstallNameList{names, count}, UninstallNameList{nullptr, 0}, operations,
                    &tally);
}

bool removeProductService(const char* installDirectory, ServiceFate* how, char* hostName, size_t hostNameSize) {
  if (hostName && hostNameSize) hostName[0] = '\0';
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
      char registeredHost[servicePathSize];
      char hostImage[servicePathSize];
      Program program = registeredProgram(service, installDirectory, registeredHost, sizeof registeredHost, hostImage);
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
        if (hostName && strlen(registeredHost) < hostNameSize) strcpy(hostName, registeredHost);
      }
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  removeEventSource(installDirectory);
  if (how) *how = fate;
  return fate == ServiceFate::notRegistered || fate == ServiceFate::another || fate == ServiceFate::deleted;
}
